# Sourced by bench/server_slow_load.sh and bench/server_abuse.sh: one
# vexel-server on a SQLite file of a fresh work folder, and a guest login.
# Needs root, build and server_bin set; sets slow_bin, work, key, server_pid,
# port and base, and removes the work folder (and stops the server and the
# slow clients, slow_pid) on exit.
slow_bin="$build/bench/slow_clients"
ulimit -n "$(ulimit -Hn)"
work="$(mktemp -d "${VEXEL_BENCH_TMP:-/tmp}/vexel-server-bench.XXXXXX")"
trap 'kill "${server_pid:-}" ${slow_pid:-} 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
key="BenchKey0123456789abcdefghijklmn"
printf '%s\n' "$key" > "$work/key"
chmod 600 "$work/key"

# start_server [OPTION...]: the server on the load tests' configuration, with
# the options given; its stdout in $work/out, its log in $work/server.log.
start_server() {
  "$server_bin" --config "$root/bench/server_load_config.json" --db "$work/bench.db" "$@" \
    --listen 127.0.0.1:0 --general-listen 127.0.0.1:0 --signing-key-file "$work/key" \
    > "$work/out" 2> "$work/server.log" &
  server_pid=$!
  for _ in $(seq 100); do grep -q '^general listening' "$work/out" 2>/dev/null && break; sleep 0.05; done
  port="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/out")"
  base="http://127.0.0.1:$port"
}

# guest_token UDID [ADDRESS]: a guest login from loopback ADDRESS (default
# 127.0.0.1); prints the token, or fails.
guest_token() {
  local ts sig token
  ts="$(date +%s)"
  sig="$(printf '%s' "bundle_id=bench&timestamp=$ts&udid=$1&version=3$key" | sha1sum | cut -d' ' -f1)"
  token="$(curl -sf --interface "${2:-127.0.0.1}" -X POST "$base/api/user/guest" -H 'Authorization:' \
    --data "bundle_id=bench&timestamp=$ts&udid=$1&version=3&signature=$sig" |
    sed -n 's/.*"authorization":"\([0-9a-f]*\)".*/\1/p')"
  [ -n "$token" ] || { echo "guest login failed" >&2; return 1; }
  printf '%s' "$token"
}
