#!/usr/bin/env bash
# vexel-server with its default limits under two floods on loopback:
#   guests   wrk sends guest logins of devices never seen before, all from
#            one address, for DURATION: how many players that made and how
#            many were refused, and the size of the database after it
#   bodies   bench/slow_clients trickles request bodies (a byte every 4 s,
#            reconnecting whenever cut off) from 9 addresses into 9,216
#            connections, more than the server's 8,192 slots, while wrk
#            sends reward reports and then the health path from a tenth
#            address: requests/s, p99 and the slowest request (goal: every
#            one answered within 1 s), and how many slow connections were
#            open on average and how often the server cut one off
# The server runs on the load tests' configuration (bench/server_load_config.json),
# which leaves the new-player limit at its default.
# Usage: bench/server_abuse.sh [BUILD_DIR] [DURATION]   (defaults build/release, 10s)
# VEXEL_SERVER_BIN=path runs that executable instead of the one built here.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
duration="${2:-10s}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXEL_BUILD_TESTS=OFF -DVEXEL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target vexel-server slow_clients >/dev/null
server_bin="${VEXEL_SERVER_BIN:-$build/server/vexel-server}"
. "$root/bench/server_bench_common.sh"
start_server

echo "== guests: logins of new devices from one address for $duration"
KEY="$key" GUESTS=1 wrk -t2 -c16 -d"$duration" --latency -s "$root/bench/server_load.lua" \
  "$base/api/user/guest" | tee "$work/guests.txt"
players="$(grep -c 'vexel-server: new player' "$work/server.log" || true)"
db_bytes="$(cat "$work"/bench.db "$work"/bench.db-wal 2>/dev/null | wc -c)"

# The reward reports' player logs in from an address the flood has not used.
token="$(guest_token bench-device 127.0.0.2)"

secs="${duration%s}"
"$slow_bin" "$port" 9216 "$((2 * secs + 8))" 4 body 9 > "$work/slow.txt" &
slow_pid=$!
sleep 3
echo "== reward reports, 9 addresses trickling bodies"
TOKEN="$token" KEY="$key" wrk -t4 -c64 -d"$duration" --latency -s "$root/bench/server_load.lua" \
  "$base/api/reward/handle" | tee "$work/reports.txt"
echo "== health, 9 addresses trickling bodies"
wrk -t4 -c64 -d"$duration" --latency "$base/health" | tee "$work/health.txt"
wait "$slow_pid" || true
slow_pid=

summary() { printf '%-34s %10s req/s   p99 %8s   max %8s   %s\n' "$1" "$(awk '/Requests\/sec/ {print $2}' "$2")" \
  "$(awk '$1 == "99%" {print $2}' "$2")" "$(awk '$1 == "Latency" {print $4; exit}' "$2")" \
  "$(grep -h "Socket errors\|Non-2xx" "$2" | tr '\n' ' ' || true)"; }
echo "== summary"
echo "guest flood, one address, $duration: $(grep -h 'guest logins:' "$work/guests.txt"); $players players in the database, $db_bytes bytes"
summary "reward reports, trickled bodies" "$work/reports.txt"
summary "health, trickled bodies" "$work/health.txt"
cat "$work/slow.txt"
grep -h "closed [0-9]* connections that" "$work/server.log" | sed 's/.*closed \([0-9]*\) connections that \(.*\)/\2 \1/' |
  awk '{n = $NF; $NF = ""; s[$0] += n} END {for (k in s) printf "server cut off %d connections that %s\n", s[k], k}'
