#!/usr/bin/env bash
# Load test of vexel-server on loopback with wrk: signed reward reports (each
# a new report that is checked, credited and committed) against the trivial
# health path, 64 connections for 20 s each.
# Usage: bench/server_load.sh [BUILD_DIR] [DURATION]   (default build/release, 20s)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
duration="${2:-20s}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target vexel-server >/dev/null

work="$(mktemp -d "${VEXEL_BENCH_TMP:-/tmp}/vexel-bench.XXXXXX")"
trap 'kill "$server_pid" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
key="BenchKey0123456789abcdefghijklmn"
printf '%s\n' "$key" > "$work/key"
chmod 600 "$work/key"
"$build/server/vexel-server" --config "$root/bench/server_load_config.json" --db "$work/bench.db" \
  --listen 127.0.0.1:0 --general-listen 127.0.0.1:0 --signing-key-file "$work/key" \
  > "$work/out" 2> "$work/server.log" &
server_pid=$!
for _ in $(seq 100); do grep -q '^general listening' "$work/out" 2>/dev/null && break; sleep 0.05; done
port="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/out")"
base="http://127.0.0.1:$port"

ts="$(date +%s)"
sig="$(printf '%s' "bundle_id=bench&timestamp=$ts&udid=bench-device&version=3$key" | sha1sum | cut -d' ' -f1)"
token="$(curl -sf -X POST "$base/api/user/guest" -H 'Authorization:' \
  --data "bundle_id=bench&timestamp=$ts&udid=bench-device&version=3&signature=$sig" |
  sed -n 's/.*"authorization":"\([0-9a-f]*\)".*/\1/p')"
[ -n "$token" ] || { echo "guest login failed" >&2; exit 1; }

echo "== reward reports ($duration, 64 connections)"
TOKEN="$token" KEY="$key" wrk -t"${WRK_THREADS:-8}" -c64 -d"$duration" --latency -s "$root/bench/server_load.lua" \
  "$base/api/reward/handle" | tee "$work/reports.txt"
echo "== health path ($duration, 64 connections)"
wrk -t4 -c64 -d"$duration" --latency "$base/health" | tee "$work/health.txt"

summary() { printf '%-16s %12s req/s   p99 %s\n' "$1" "$(awk '/Requests\/sec/ {print $2}' "$2")" "$(awk '$1 == "99%" {print $2}' "$2")"; }
echo "== summary"
summary "reward reports" "$work/reports.txt"
summary "health" "$work/health.txt"
echo "credited reports: $(grep -c 'code 0' "$work/server.log" || true) log lines with code 0"
