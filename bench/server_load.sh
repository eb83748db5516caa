#!/usr/bin/env bash
# Load test of vexel-server on loopback with wrk: signed reward reports (each
# a new report that is checked, credited and committed) against the trivial
# health path, 64 connections for 20 s each, on each store:
#   sqlite        one process on a SQLite file (WAL, synchronous=NORMAL)
#   postgres      one process on a PostgreSQL cluster of the script's own
#   postgres x2   two processes on that cluster, 32 connections each
# The reports come from one player (every request waits for that player's
# row, as one device's reports must) and from 64 players in turn (a crowd of
# devices, the load that more processes are for).
# Usage: bench/server_load.sh [BUILD_DIR] [DURATION]   (default build/release, 20s)
# VEXEL_SERVER_BIN=path runs that executable instead of building one (to
# compare two builds back to back on a machine whose load keeps changing).
# VEXEL_BENCH_STORES picks the stores ("sqlite postgres postgres2", the default).
# VEXEL_BENCH_PG_SYNC=off runs PostgreSQL with synchronous_commit off (commits
# reach the OS, not the disk, before the answer: SQLite's NORMAL, roughly);
# the default is on, every answer after its commit is on disk.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
duration="${2:-20s}"
stores="${VEXEL_BENCH_STORES:-sqlite postgres postgres2}"
server_bin="${VEXEL_SERVER_BIN:-}"
if [ -z "$server_bin" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXEL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target vexel-server >/dev/null
  server_bin="$build/server/vexel-server"
fi

work="$(mktemp -d "${VEXEL_BENCH_TMP:-/tmp}/vexel-bench.XXXXXX")"
server_pids=()
pg_bin=""
as_pg=()
cleanup() {
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$pg_bin" ] && [ -f "$work/pg/data/postmaster.pid" ]; then
    "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
key="BenchKey0123456789abcdefghijklmn"
printf '%s\n' "$key" > "$work/key"
chmod 600 "$work/key"
summaries=()

# Starts one server on --db $1; logs to $2; sets $port.
start_server() {
  local out="$2.out"
  "$server_bin" --config "$root/bench/server_load_config.json" --db "$1" \
    --token-secret-file "$work/secret" --listen 127.0.0.1:0 --general-listen 127.0.0.1:0 \
    --signing-key-file "$work/key" > "$out" 2> "$2" &
  server_pids+=($!)
  for _ in $(seq 200); do grep -q '^general listening' "$out" 2>/dev/null && break; sleep 0.05; done
  port="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$out")"
  [ -n "$port" ] || { echo "vexel-server did not start:" >&2; cat "$2" >&2; exit 1; }
}

stop_servers() {
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  server_pids=()
}

# Guest login of device $2 on the server at $1; prints the token.
login() {
  local ts sig
  ts="$(date +%s)"
  sig="$(printf '%s' "bundle_id=bench&timestamp=$ts&udid=$2&version=3$key" | sha1sum | cut -d' ' -f1)"
  curl -sf -X POST "$1/api/user/guest" -H 'Authorization:' \
    --data "bundle_id=bench&timestamp=$ts&udid=$2&version=3&signature=$sig" |
    sed -n 's/.*"authorization":"\([0-9a-f]*\)".*/\1/p'
}

# Reward reports from $2 (comma-separated tokens) against every base URL in
# $3..., the 64 connections shared out among them; records a summary line $1.
load() {
  local label="$1" tokens="$2"
  shift 2
  local n=$# i=0 pids=()
  for base in "$@"; do
    i=$((i + 1))
    TOKENS="$tokens" KEY="$key" wrk -t$(( ${WRK_THREADS:-8} / n )) -c$((64 / n)) -d"$duration" --latency \
      -s "$root/bench/server_load.lua" "$base/api/reward/handle" > "$work/wrk-$i.txt" &
    pids+=($!)
  done
  wait "${pids[@]}"
  echo "== $label"
  cat "$work"/wrk-*.txt
  local rate p99
  rate="$(awk '/Requests\/sec/ {s += $2} END {printf "%.0f", s}' "$work"/wrk-*.txt)"
  # The slower process's tail stands for both.
  p99="$(awk '$1 == "99%" {v = $2; ms = v ~ /ms$/ ? v + 0 : (v ~ /us$/ ? v / 1000 : v * 1000);
          if (ms > m) m = ms} END {printf "%.2fms", m}' "$work"/wrk-*.txt)"
  summaries+=("$(printf '%-40s %10s req/s   p99 %s' "$label" "$rate" "$p99")")
  rm -f "$work"/wrk-*.txt
}

players() {
  local tokens="" t
  for i in $(seq "$2"); do
    t="$(login "$1" "bench-$3-$i")"
    [ -n "$t" ] || { echo "guest login failed" >&2; exit 1; }
    tokens="$tokens${tokens:+,}$t"
  done
  printf '%s' "$tokens"
}

start_postgres() {
  for dir in "${VEXEL_PG_BINDIR:-}" $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -t/ -k4 -n -r); do
    [ -n "$dir" ] && [ -x "$dir/initdb" ] && { pg_bin="$dir"; break; }
  done
  [ -n "$pg_bin" ] || { echo "PostgreSQL (package postgresql) is not installed" >&2; exit 1; }
  mkdir -p "$work/pg"
  if [ "$(id -u)" = 0 ]; then
    chown postgres "$work" "$work/pg"
    as_pg=(runuser -u postgres --)
  fi
  "${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg/data" -U vexel --auth=trust -E UTF8 --locale=C \
    --no-instructions > "$work/pg/initdb.log"
  "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w start -o \
    "-k $work/pg -c listen_addresses= -c max_connections=400 -c shared_buffers=256MB \
     -c synchronous_commit=${VEXEL_BENCH_PG_SYNC:-on}" > /dev/null
  "$pg_bin/psql" -q "postgresql://vexel@/postgres?host=$work/pg" -c "CREATE DATABASE bench"
  pg_uri="postgresql://vexel@/bench?host=$work/pg"
}

for store in $stores; do
  case "$store" in
    sqlite)
      start_server "$work/bench.db" "$work/sqlite.log"
      base="http://127.0.0.1:$port"
      load "sqlite: reports, 1 player" "$(players "$base" 1 s1)" "$base"
      load "sqlite: reports, 64 players" "$(players "$base" 64 s64)" "$base"
      echo "== health path ($duration, 64 connections)"
      wrk -t4 -c64 -d"$duration" --latency "$base/health" | tee "$work/health.txt"
      summaries+=("$(printf '%-40s %10s req/s   p99 %s' "sqlite: health" \
        "$(awk '/Requests\/sec/ {printf "%.0f", $2}' "$work/health.txt")" \
        "$(awk '$1 == "99%" {print $2}' "$work/health.txt")")")
      stop_servers
      ;;
    postgres | postgres2)
      [ -n "$pg_bin" ] || start_postgres
      start_server "$pg_uri" "$work/$store-1.log"
      bases=("http://127.0.0.1:$port")
      if [ "$store" = postgres2 ]; then
        start_server "$pg_uri" "$work/$store-2.log"
        bases+=("http://127.0.0.1:$port")
      fi
      label="postgres, 1 process"
      [ "${#bases[@]}" = 1 ] || label="postgres, ${#bases[@]} processes"
      load "$label: reports, 1 player" "$(players "${bases[0]}" 1 "$store-1")" "${bases[@]}"
      load "$label: reports, 64 players" "$(players "${bases[0]}" 64 "$store-64")" "${bases[@]}"
      stop_servers
      ;;
    *) echo "unknown store $store" >&2; exit 2 ;;
  esac
done

echo "== summary ($duration each, 64 connections, synchronous_commit ${VEXEL_BENCH_PG_SYNC:-on} on PostgreSQL)"
printf '%s\n' "${summaries[@]}"
