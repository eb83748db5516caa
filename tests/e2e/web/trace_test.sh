#!/usr/bin/env bash
# The browser build, run under node headless, plays the scripted offline game
# of the native tests with the same seed and touch script: its trace must be
# byte for byte the native build's, and its screenshots the same pictures (to
# one level of 255 in a few pixels: see png_compare.cjs).
#   trace_test.sh NATIVE_GAME WEB_DIR INPUT OUT_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
game="$1"; web="$(cd "$2" && pwd)"; input="$(realpath "$3")"; out="$4"
rm -rf "$out" && mkdir -p "$out"
out="$(cd "$out" && pwd)"
frames=2400
shots=(90 1682)

run() {  # run TAG COMMAND...: the game with this test's arguments
  local tag="$1"; shift
  local args=(--headless --offline --seed 7 --frames "$frames" --input "$input"
              --data-dir "$out/data-$tag" --trace "$out/trace-$tag.jsonl")
  for f in "${shots[@]}"; do args+=(--screenshot "$f:$out/shot-$tag-$f.png"); done
  if ! "$@" "${args[@]}" > "$out/log-$tag.txt" 2>&1; then
    echo "FAIL: the $tag run exited with an error; see $out/log-$tag.txt" >&2
    tail -n 20 "$out/log-$tag.txt" >&2
    exit 1
  fi
}
run native "$game"
run web node "$here/run_headless.cjs" "$web" --

lines="$(wc -l < "$out/trace-native.jsonl")"
shots_landed="$(grep -c '"shot":' "$out/trace-native.jsonl" || true)"
if [ "$shots_landed" -lt 5 ]; then
  echo "FAIL: the native run landed only $shots_landed shots: the script no longer plays" >&2
  exit 1
fi
if ! cmp -s "$out/trace-native.jsonl" "$out/trace-web.jsonl"; then
  echo "FAIL: the traces differ (native $lines lines, web $(wc -l < "$out/trace-web.jsonl")):" >&2
  diff "$out/trace-native.jsonl" "$out/trace-web.jsonl" | head -n 20 >&2
  exit 1
fi
echo "ok - the web build's trace is the native build's ($lines lines, $shots_landed shots landed)"
for f in "${shots[@]}"; do
  if ! found="$(node "$here/png_compare.cjs" "$out/shot-native-$f.png" "$out/shot-web-$f.png")"; then
    echo "FAIL: the screenshots of frame $f differ: $found ($out/shot-native-$f.png, $out/shot-web-$f.png)" >&2
    exit 1
  fi
  echo "ok - the web build's screenshot of frame $f is the native build's ($found)"
done
