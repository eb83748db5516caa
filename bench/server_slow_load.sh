#!/usr/bin/env bash
# vexel-server's normal load (signed reward reports, and the health path) on
# loopback with wrk, first alone and then while 1,000 slow clients are held
# open: each trickles header lines in and never finishes, and is reconnected
# whenever the server cuts it off. Compares the normal requests' p99.
# Usage: bench/server_slow_load.sh [BUILD_DIR] [DURATION] [SLOW_CLIENTS]
#        (defaults build/release, 20s, 1000)
# VEXEL_SERVER_BIN=path runs that executable instead of the one built here
# (to compare with an older build).
# The server takes up to 2,000 connections from one address here (256 by
# default): wrk's 1,000 connections at once all come from 127.0.0.1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
duration="${2:-20s}"
slow="${3:-1000}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXEL_BUILD_TESTS=OFF -DVEXEL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target vexel-server slow_clients >/dev/null
server_bin="${VEXEL_SERVER_BIN:-$build/server/vexel-server}"
. "$root/bench/server_bench_common.sh"
start_server --connections-per-address 2000
token="$(guest_token bench-device)"

run() {  # name, file, wrk arguments...
  local name="$1" file="$2"
  shift 2
  echo "== $name"
  "$@" | tee "$file"
}
reports() { TOKEN="$token" KEY="$key" wrk -t4 -c64 -d"$duration" --latency -s "$root/bench/server_load.lua" "$base/api/reward/handle"; }
health() { wrk -t4 -c64 -d"$duration" --latency "$base/health"; }

run "reward reports, alone" "$work/reports-alone.txt" reports
run "health, alone" "$work/health-alone.txt" health
# Many clients at once: every one must get through the listen queue.
run "health, $slow connections at once" "$work/health-many.txt" \
  wrk -t4 -c"$slow" -d"$duration" --latency "$base/health"

secs="${duration%s}"
"$slow_bin" "$port" "$slow" "$((2 * secs + 8))" 1 > "$work/slow.txt" &
slow_pid=$!
sleep 3
run "reward reports, $slow slow clients open" "$work/reports-slow.txt" reports
run "health, $slow slow clients open" "$work/health-slow.txt" health
wait "$slow_pid" || true
slow_pid=

summary() { printf '%-40s %10s req/s   p99 %8s   max %8s\n' "$1" "$(awk '/Requests\/sec/ {print $2}' "$2")" \
  "$(awk '$1 == "99%" {print $2}' "$2")" "$(awk '$1 == "Latency" {print $4; exit}' "$2")"; }
echo "== summary"
summary "reward reports, alone" "$work/reports-alone.txt"
summary "reward reports, $slow slow clients" "$work/reports-slow.txt"
summary "health, alone" "$work/health-alone.txt"
summary "health, $slow slow clients" "$work/health-slow.txt"
summary "health, $slow connections at once" "$work/health-many.txt"
cat "$work/slow.txt"
for f in reports-alone reports-slow health-alone health-slow health-many; do
  printf '%-16s %s\n' "$f" "$(grep -h "Socket errors\|Non-2xx" "$work/$f.txt" | tr '\n' ' ' || true)"
done
