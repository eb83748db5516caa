#!/usr/bin/env bash
# Load test of vexel-server on loopback with wrk: signed reward reports (each
# a new report that is checked, credited and committed) against the trivial
# health path, 64 connections for 20 s each, on each store:
#   sqlite        one process on a SQLite file (WAL, synchronous=NORMAL)
#   postgres      one process on a PostgreSQL cluster of the script's own
#   postgres x2   two processes on that cluster, 32 connections each
# The reports come from one player (every request waits for that player's
# row, as one device's reports must) and from a crowd of players (256, or
# VEXEL_BENCH_PLAYERS), the load that more processes are for: each wrk thread
# reports for players of its own in turn, so that, as with real devices, a
# player seldom has two requests under way at once. Every report has a guid
# no other thread sends, so none is a repeat.
# Usage: bench/server_load.sh [BUILD_DIR] [DURATION]   (default build/release, 20s)
# VEXEL_SERVER_BIN=path runs that executable instead of building one (to
# compare two builds back to back on a machine whose load keeps changing).
# VEXEL_BENCH_STORES picks the stores ("sqlite postgres postgres2", the default).
# VEXEL_BENCH_PG_SYNC=off runs PostgreSQL with synchronous_commit off (commits
# reach the OS, not the disk, before the answer: SQLite's NORMAL, roughly);
# the default is on, every answer after its commit is on disk.
# VEXEL_BENCH_REPORTS=N sends N reports in each request (default 1), as a
# device does with the ones it has pending; the rates are reports/s.
# Each report line also gives the CPU time the servers and PostgreSQL spent
# per report, which other work on the machine moves less than the rates.
# VEXEL_BENCH_SERVER_ARGS adds options to every vexel-server (for example
# "--db-pool 16").
# VEXEL_BENCH_ROUNDS=N runs every load N times, the stores taking turns (new
# players each round), and gives each figure's median: on a shared machine
# one run says little.
# wrk is the load generator, not part of what is measured: it runs on cores of
# its own and the servers and PostgreSQL on the others (by default the last
# eighth of the machine's cores for wrk, the rest for them; given as taskset
# lists in VEXEL_BENCH_WRK_CPUS and VEXEL_BENCH_SUT_CPUS, "none" for wrk pins
# nothing). Other work on the machine is not held off these cores. Each summary
# line ends with the machine's load average when that load started.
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

rounds="${VEXEL_BENCH_ROUNDS:-1}"
crowd="${VEXEL_BENCH_PLAYERS:-256}"
per_request="${VEXEL_BENCH_REPORTS:-1}"
cores="$(nproc)"
wrk_cpus="${VEXEL_BENCH_WRK_CPUS:-}"
sut_cpus="${VEXEL_BENCH_SUT_CPUS:-}"
if [ -z "$wrk_cpus" ] && [ "$cores" -ge 4 ]; then
  n_wrk=$(( (cores + 7) / 8 ))
  wrk_cpus="$((cores - n_wrk))-$((cores - 1))"
  sut_cpus="0-$((cores - n_wrk - 1))"
fi
[ "$wrk_cpus" != none ] || wrk_cpus=""
as_sut=()
as_load=()
[ -z "$wrk_cpus" ] || as_load=(taskset -c "$wrk_cpus")
[ -z "$sut_cpus" ] || as_sut=(taskset -c "$sut_cpus")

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
measure_pg=""

# Starts one server on --db $1; logs to $2; sets $port.
start_server() {
  local out="$2.out"
  "${as_sut[@]}" "$server_bin" --config "$root/bench/server_load_config.json" --db "$1" \
    --token-secret-file "$work/secret" --listen 127.0.0.1:0 --general-listen 127.0.0.1:0 \
    --signing-key-file "$work/key" ${VEXEL_BENCH_SERVER_ARGS:-} > "$out" 2> "$2" &
  server_pids+=($!)
  for _ in $(seq 200); do grep -q '^general listening' "$out" 2>/dev/null && break; sleep 0.05; done
  port="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$out")"
  [ -n "$port" ] || { echo "vexel-server did not start:" >&2; cat "$2" >&2; exit 1; }
}

stop_servers() {
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  server_pids=()
}

# Guest login of device $2 on the server at $1, from loopback address $3
# (127.0.0.1 unless given); prints the token.
login() {
  local ts sig
  ts="$(date +%s)"
  sig="$(printf '%s' "bundle_id=bench&timestamp=$ts&udid=$2&version=3$key" | sha1sum | cut -d' ' -f1)"
  curl -sf --interface "${3:-127.0.0.1}" -X POST "$1/api/user/guest" -H 'Authorization:' \
    --data "bundle_id=bench&timestamp=$ts&udid=$2&version=3&signature=$sig" |
    sed -n 's/.*"authorization":"\([0-9a-f]*\)".*/\1/p'
}

machine_load() { cut -d' ' -f1 /proc/loadavg; }

# "pid kind ticks" for every process of the system under test: the servers
# and, when it runs, PostgreSQL's postmaster and its children.
cpu_sample() {
  local pid pg=""
  [ -n "$measure_pg" ] && [ -f "$work/pg/data/postmaster.pid" ] && pg="$(head -n1 "$work/pg/data/postmaster.pid")"
  for pid in "${server_pids[@]}"; do
    [ -r "/proc/$pid/stat" ] && awk -v p="$pid" '{print p, "server", $14 + $15}' "/proc/$pid/stat"
  done
  if [ -n "$pg" ]; then
    for pid in "$pg" $(pgrep -P "$pg"); do
      [ -r "/proc/$pid/stat" ] && awk -v p="$pid" '{print p, "postgres", $14 + $15}' "/proc/$pid/stat"
    done
  fi
  return 0
}

# CPU time per report between samples $1 and $2 for $3 reports: less moved by
# the machine's other work than the rates are.
cpu_per_report() {
  awk -v n="$3" -v hz="$(getconf CLK_TCK)" 'NR == FNR {a[$1] = $3; next}
    {d[$2] += $3 - a[$1]}
    END {printf "cpu/report: servers %.0f us", d["server"] * 1e6 / hz / n
         if ("postgres" in d) printf ", postgres %.0f us", d["postgres"] * 1e6 / hz / n}' "$1" "$2"
}

# Records one figure: label, rate, p99 in ms, load average at the start, and
# what else is to be said.
record() {
  summaries+=("$(printf '%-40s %10s /s   p99 %8.2fms   load %-6s %s' "$1" "$2" "$3" "$4" "${5:-}")")
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >> "$work/figures.tsv"
}

# wrk's p99 in ms from its --latency output ($1...: the worst of the files).
p99_ms() {
  awk '$1 == "99%" {v = $2; ms = v ~ /ms$/ ? v + 0 : (v ~ /us$/ ? v / 1000 : v * 1000);
       if (ms > m) m = ms} END {printf "%.2f", m}' "$@"
}

# Reward reports from $2 (comma-separated tokens) against every base URL in
# $3..., the 64 connections shared out among them; records a summary line $1.
load() {
  local label="$1" tokens="$2"
  shift 2
  local n=$# i=0 pids=() started
  started="$(machine_load)"
  local threads=$(( ${WRK_THREADS:-8} / n ))
  cpu_sample > "$work/cpu-before"
  for base in "$@"; do
    REPORTS="$per_request" TOKENS="$tokens" KEY="$key" SLOTS=$((threads * n)) SLOT_BASE=$((threads * i)) \
      "${as_load[@]}" wrk -t$threads -c$((64 / n)) -d"$duration" \
      --latency -s "$root/bench/server_load.lua" "$base/api/reward/handle" > "$work/wrk-$i.txt" &
    pids+=($!)
    i=$((i + 1))
  done
  wait "${pids[@]}"
  cpu_sample > "$work/cpu-after"
  echo "== $label"
  cat "$work"/wrk-*.txt
  # Rates add up; the slower process's tail stands for both.
  local reports
  reports="$(awk -v k="$per_request" '/requests in/ {s += $1} END {print s * k}' "$work"/wrk-*.txt)"
  local credited
  credited="$(awk '/^reward requests:/ {c += $3; n += $5} END {printf "requests credited %d, not %d", c, n}' "$work"/wrk-*.txt)"
  record "$label" "$(awk -v k="$per_request" '/Requests\/sec/ {s += $2} END {printf "%.0f", s * k}' "$work"/wrk-*.txt)" \
    "$(p99_ms "$work"/wrk-*.txt)" "$started" "$(cpu_per_report "$work/cpu-before" "$work/cpu-after" "$reports"); $credited"
  rm -f "$work"/wrk-*.txt
}

players() {
  local tokens="" t
  for i in $(seq "$2"); do
    # Each device from an address of its own, as phones are: the server
    # makes at most 30 new players a minute per address.
    t="$(login "$1" "bench-$3-$i" "127.0.$((30 + i / 200)).$((1 + i % 200))")"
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
  # A server tuned for this write load as an operator would: room for the
  # write-ahead log of a whole run, so that no checkpoint is forced by its
  # size in the middle of one. Durability is the default (fsync and
  # synchronous_commit on) unless VEXEL_BENCH_PG_SYNC says otherwise.
  "${as_pg[@]}" "${as_sut[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w start -o \
    "-k $work/pg -c listen_addresses= -c max_connections=400 -c shared_buffers=256MB \
     -c wal_buffers=64MB -c max_wal_size=8GB -c min_wal_size=1GB \
     -c synchronous_commit=${VEXEL_BENCH_PG_SYNC:-on}" > /dev/null
  "$pg_bin/psql" -q "postgresql://vexel@/postgres?host=$work/pg" -c "CREATE DATABASE bench"
  pg_uri="postgresql://vexel@/bench?host=$work/pg"
}

# One turn of store $1 in round $2.
run_store() {
  local store="$1" round="$2"
  case "$store" in
    sqlite)
      measure_pg=""
      start_server "$work/bench.db" "$work/sqlite.log"
      base="http://127.0.0.1:$port"
      load "sqlite: reports, 1 player" "$(players "$base" 1 "s1-r$round")" "$base"
      load "sqlite: reports, $crowd players" "$(players "$base" "$crowd" "s$crowd-r$round")" "$base"
      echo "== health path ($duration, 64 connections)"
      local started
      started="$(machine_load)"
      "${as_load[@]}" wrk -t4 -c64 -d"$duration" --latency "$base/health" | tee "$work/health.txt"
      record "sqlite: health" "$(awk '/Requests\/sec/ {printf "%.0f", $2}' "$work/health.txt")" \
        "$(p99_ms "$work/health.txt")" "$started"
      stop_servers
      ;;
    postgres | postgres2)
      [ -n "$pg_bin" ] || start_postgres
      measure_pg=1
      start_server "$pg_uri" "$work/$store-1.log"
      bases=("http://127.0.0.1:$port")
      if [ "$store" = postgres2 ]; then
        start_server "$pg_uri" "$work/$store-2.log"
        bases+=("http://127.0.0.1:$port")
      fi
      label="postgres, 1 process"
      [ "${#bases[@]}" = 1 ] || label="postgres, ${#bases[@]} processes"
      load "$label: reports, 1 player" "$(players "${bases[0]}" 1 "$store-1-r$round")" "${bases[@]}"
      load "$label: reports, $crowd players" "$(players "${bases[0]}" "$crowd" "$store-$crowd-r$round")" \
        "${bases[@]}"
      stop_servers
      ;;
    *) echo "unknown store $store" >&2; exit 2 ;;
  esac
}

for round in $(seq "$rounds"); do
  for store in $stores; do run_store "$store" "$round"; done
done

echo "== summary ($duration each, 64 connections, $per_request reports per request, synchronous_commit ${VEXEL_BENCH_PG_SYNC:-on} on PostgreSQL;" \
  "wrk on cores ${wrk_cpus:-none}, servers and PostgreSQL on ${sut_cpus:-all}; $cores cores)"
printf '%s\n' "${summaries[@]}"
if [ "$rounds" -gt 1 ]; then
  echo "== medians of $rounds rounds"
  awk -F'\t' '{n[$1]++; r[$1, n[$1]] = $2; p[$1, n[$1]] = $3; if (!($1 in seen)) {seen[$1]; order[++k] = $1}}
    function median(a, key, m,   i, j, t, v) {
      for (i = 1; i <= m; i++) v[i] = a[key, i] + 0
      for (i = 2; i <= m; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
    }
    END {for (i = 1; i <= k; i++) { l = order[i]
      printf "%-40s %10.0f /s   p99 %8.2fms\n", l, median(r, l, n[l]), median(p, l, n[l]) }}' "$work/figures.tsv"
fi
