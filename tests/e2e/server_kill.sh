#!/usr/bin/env bash
# vexel-server killed with SIGKILL while eight clients send reward reports:
# after a restart on the same database every report that was answered with
# code 0 is credited, and sending them all again credits none twice.
# Usage: server_kill.sh VEXEL_SERVER CONFIG_JSON
set -euo pipefail
server_bin="$1"
config="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/vexel-kill.XXXXXX")"
pids=()
cleanup() { kill -9 "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
key="KillKey0123456789abcdefghijklmno"
printf '%s\n' "$key" > "$work/key"
chmod 600 "$work/key"

start_server() {
  : > "$work/out"
  "$server_bin" --config "$config" --db "$work/kill.db" --listen 127.0.0.1:0 --general-listen 127.0.0.1:0 \
    --signing-key-file "$work/key" > "$work/out" 2>> "$work/server.log" &
  server_pid=$!
  pids+=("$server_pid")
  for _ in $(seq 200); do grep -q '^general listening' "$work/out" 2>/dev/null && break; sleep 0.05; done
  port="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/out")"
  [ -n "$port" ] || { echo "the server did not start"; cat "$work/server.log"; exit 1; }
}

sign() { printf '%s' "$1" | sha1sum | cut -d' ' -f1; }
shot() { printf '{"guid":%d,"origin":1,"bubble_num":3,"free_turntable":0,"rewards":[{"type":2,"amount":"90","fixed_num":0,"level":0}]}' "$1"; }

# Sends one request of reward reports; prints the reply.
report() {  # rewards-json
  curl -s -m 5 -X POST "http://127.0.0.1:$port/api/reward/handle" -H "Authorization: $token" \
    --data-urlencode "rewards=$1" --data "signature=$(sign "${token}rewards=$1$key")" || true
}

chips() {
  local ts sig
  ts="$(date +%s)"
  sig="$(sign "${token}timestamp=$ts&udid=kill-device&version=3$key")"
  curl -sf -X POST "http://127.0.0.1:$port/api/user/auto_login" -H "Authorization: $token" \
    --data "timestamp=$ts&udid=kill-device&version=3&signature=$sig" |
    sed -n 's/.*"chips":\([0-9.e+]*\).*/\1/p'
}

start_server
ts="$(date +%s)"
token="$(curl -sf -X POST "http://127.0.0.1:$port/api/user/guest" -H 'Authorization:' \
  --data "timestamp=$ts&udid=kill-device&version=3&signature=$(sign "timestamp=$ts&udid=kill-device&version=3$key")" |
  sed -n 's/.*"authorization":"\([0-9a-f]*\)".*/\1/p')"
[ -n "$token" ] || { echo "guest login failed"; exit 1; }

# Eight clients, each with guids of its own; a guid is noted once its reply confirmed it.
for client in $(seq 1 8); do
  (
    guid=$((client * 1000000))
    while :; do
      guid=$((guid + 1))
      reply="$(report "[$(shot "$guid")]")"
      [ -n "$reply" ] || exit 0
      case "$reply" in *'"code":0'*"$guid"*) echo "$guid" >> "$work/confirmed.$client" ;; esac
    done
  ) &
  pids+=("$!")
done
sleep 2
kill -9 "$server_pid"
wait "$server_pid" 2>/dev/null || true
sleep 0.5
cat "$work"/confirmed.* > "$work/confirmed" 2>/dev/null || true
confirmed="$(wc -l < "$work/confirmed")"
[ "$confirmed" -ge 50 ] || { echo "only $confirmed reports confirmed before the kill"; exit 1; }

start_server
before="$(chips)"
# Every confirmed report must be in the restarted store: sent again, none credits anything.
mapfile -t guids < "$work/confirmed"
for ((i = 0; i < ${#guids[@]}; i += 100)); do
  batch=""
  for guid in "${guids[@]:i:100}"; do batch="${batch:+$batch,}$(shot "$guid")"; done
  reply="$(report "[$batch]")"
  case "$reply" in *'"code":0'*) ;; *) echo "resend refused: $reply"; exit 1 ;; esac
done
after="$(chips)"
echo "confirmed before the kill: $confirmed; chips after the restart: $before; after resending: $after"
awk -v b="$before" -v a="$after" -v n="$confirmed" 'BEGIN {
  if (a != b) { print "resending confirmed reports credited " (a - b) " more chips: a confirmed report was lost"; exit 1 }
  if (b < 90 * n) { print "fewer chips than the confirmed reports pay"; exit 1 }
  if (b % 90 != 0) { print "a report was credited in part"; exit 1 }
}'
