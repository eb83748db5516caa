#!/usr/bin/env bash
# Renders every example scene headless, with no display at all, twice with the
# same seed and touch script, and checks that each run exits 0, writes a
# 1080 x 1920 PNG and that both runs give the same bytes.
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY

cat > "$work/input.json" <<'JSON'
[{"frame":5,"touch":"down","x":540,"y":1230},{"frame":8,"touch":"up","x":540,"y":1230},
 {"frame":10,"touch":"down","x":300,"y":1530},{"frame":12,"touch":"move","x":700,"y":1530},
 {"frame":14,"touch":"up","x":700,"y":1530}]
JSON

for scene in TweenDemo RaycastDemo UiDemo EffectsDemo ScrollDemo; do
  for run in 1 2; do
    "$bin" --headless --scene "$scene" --seed 42 --frames 90 --data-dir "$work/data$run" \
      --input "$work/input.json" --screenshot "89:$work/$scene-$run.png" --screenshot "30:$work/$scene-early-$run.png" \
      --log-level warning 2> "$work/log$run.txt" || { cat "$work/log$run.txt"; echo "$scene run $run failed"; exit 1; }
  done
  for shot in "$scene" "$scene-early"; do
    test -s "$work/$shot-1.png" || { echo "no screenshot $shot"; exit 1; }
    cmp "$work/$shot-1.png" "$work/$shot-2.png" || { echo "$shot differs between runs"; exit 1; }
  done
  # PNG header: width and height are big-endian at bytes 16..23.
  size="$(od -An -tx1 -j16 -N8 "$work/$scene-1.png" | tr -d ' \n')"
  [ "$size" = "0000043800000780" ] || { echo "$scene screenshot is not 1080 x 1920 ($size)"; exit 1; }
done

# A bad touch script is refused with a clear message and a failure status.
echo '{"frame":1}' > "$work/bad.json"
if "$bin" --headless --scene UiDemo --seed 1 --frames 2 --data-dir "$work/data" --input "$work/bad.json" 2> "$work/bad.txt"; then
  echo "a bad input script was accepted"; exit 1
fi
grep -q "JSON array" "$work/bad.txt" || { cat "$work/bad.txt"; exit 1; }
echo ok
