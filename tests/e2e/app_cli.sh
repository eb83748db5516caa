#!/usr/bin/env bash
# Whole-process checks of the game's command line and settings file.
set -u
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

"$bin" --help >"$work/out" 2>&1 || fail "--help exited non-zero"
grep -q -- "--settings FILE" "$work/out" || fail "--help does not list --settings"
"$bin" --version | grep -Eq '^vexel-bubbles [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version text"

# Wrong type: the message names the file, the key and the expected type.
printf '{"game_backend_url": 42}\n' >"$work/bad.json"
if "$bin" --settings "$work/bad.json" --headless --frames 1 2>"$work/err"; then fail "bad type accepted"; fi
grep -q 'bad.json: key "game_backend_url" must be a string' "$work/err" || { cat "$work/err"; fail "bad type message"; }

printf '{"mystery": "x"}\n' >"$work/unknown.json"
if "$bin" --settings "$work/unknown.json" --headless --frames 1 2>"$work/err"; then fail "unknown key accepted"; fi
grep -q 'unknown key "mystery"' "$work/err" || fail "unknown key message"

if "$bin" --settings "$work/none.json" 2>/dev/null; then fail "missing settings file accepted"; fi
if "$bin" --frobnicate 2>/dev/null; then fail "unknown flag accepted"; fi

# The signing key never reaches the log, only the fact that it is set.
key="Ab3dEf6hIj9kLm2nOp5qRs8tUv1wXy4z"
printf '%s\n' "$key" >"$work/key"
printf '{"signing_key_file": "%s", "support_mail": "help@example.org"}\n' "$work/key" >"$work/good.json"
"$bin" --settings "$work/good.json" --data-dir "$work/d" --headless --frames 1 >"$work/out" 2>&1 || { cat "$work/out"; fail "good settings refused"; }
grep -q "signing key: set" "$work/out" || fail "settings summary missing"
if grep -rq "$key" "$work/out" "$work/d"; then fail "the signing key was written out"; fi

printf 'short\n' >"$work/key"
if "$bin" --settings "$work/good.json" --headless --frames 1 2>"$work/err"; then fail "short key accepted"; fi
if grep -q short "$work/err"; then fail "bad key echoed"; fi
# Run files that cannot be read or written stop the run with a clear message.
printf '[{"frame":1,"touch":"down","x":5' >"$work/cut.json"
if "$bin" --headless --offline --frames 3 --data-dir "$work/d" --input "$work/cut.json" 2>"$work/err"; then fail "cut input accepted"; fi
grep -q "input script is not valid JSON" "$work/err" || { cat "$work/err"; fail "cut input message"; }
if "$bin" --headless --offline --frames 3 --data-dir "$work/d" --trace "$work/no/such/dir/t.txt" 2>"$work/err"; then fail "unwritable trace accepted"; fi
grep -q "cannot write the trace file" "$work/err" || { cat "$work/err"; fail "trace message"; }
# --stats writes the per-frame figures at exit; the first second is not counted.
"$bin" --headless --offline --frames 90 --data-dir "$work/d" --stats "$work/stats.txt" >/dev/null 2>&1 || fail "--stats run failed"
grep -qx "frames 30" "$work/stats.txt" || { cat "$work/stats.txt"; fail "--stats frame count"; }
for key in fps cpu_median_ms cpu_p90_ms cpu_p99_ms cpu_max_ms peak_resident_mb; do
  grep -Eq "^$key [0-9]+\.[0-9]+$" "$work/stats.txt" || { cat "$work/stats.txt"; fail "--stats has no $key"; }
done
if "$bin" --headless --frames 3 --data-dir "$work/d" --stats "$work/no/such/dir/s.txt" 2>"$work/err"; then fail "unwritable stats accepted"; fi
grep -q "cannot write the frame statistics" "$work/err" || { cat "$work/err"; fail "stats message"; }
# The bundled backend's configuration file: one that cannot be used stops the start, naming it.
printf '{"cash": 3}\n' >"$work/backend.json"
if "$bin" --headless --frames 1 --data-dir "$work/d" --backend-config "$work/backend.json" 2>"$work/err"; then fail "bad backend configuration accepted"; fi
grep -q "backend_config.*$work/backend.json" "$work/err" || { cat "$work/err"; fail "backend configuration message"; }
if "$bin" --headless --frames 1 --data-dir "$work/d" --backend-config "$work/none.json" 2>"$work/err"; then fail "missing backend configuration accepted"; fi
grep -q "$work/none.json: cannot be read" "$work/err" || { cat "$work/err"; fail "missing backend configuration message"; }
# --keep-serving: headless only, whole seconds; the backend stops when the time is up.
for bad in 0 -1 1.5 x 3601; do
  if "$bin" --headless --frames 1 --keep-serving "$bad" 2>"$work/err"; then fail "--keep-serving $bad accepted"; fi
  grep -q -- "--keep-serving needs" "$work/err" || { cat "$work/err"; fail "--keep-serving $bad message"; }
done
if "$bin" --frames 1 --keep-serving 5 2>"$work/err"; then fail "--keep-serving without --headless accepted"; fi
grep -q -- "--keep-serving is for headless runs" "$work/err" || { cat "$work/err"; fail "--keep-serving window message"; }
"$bin" --headless --frames 2 --data-dir "$work/d" --keep-serving 1 >/dev/null 2>"$work/err" || { cat "$work/err"; fail "--keep-serving run failed"; }
grep -q "keeps serving on http://127.0.0.1:" "$work/err" && grep -q "time is up" "$work/err" || { cat "$work/err"; fail "--keep-serving log"; }
echo "ok"
