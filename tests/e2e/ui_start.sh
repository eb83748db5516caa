#!/usr/bin/env bash
# The game's start without --scene reaches the loading panel, and the notice
# showcase writes the same 1080 x 1920 screenshot of the loading screen with
# two toasts on every run.
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$game" --headless --seed 1 --frames 30 --data-dir "$work/data" >"$work/start.log" 2>&1
grep -q 'scene "BubbleGame" loaded' "$work/start.log" || { echo "the game scene was not loaded"; cat "$work/start.log"; exit 1; }
grep -q 'LoadingPanel init' "$work/start.log" || { echo "the loading panel was not built"; exit 1; }
if grep -q 'AddressSanitizer\|runtime error' "$work/start.log"; then cat "$work/start.log"; exit 1; fi

# The trace names every UI command; the plain start opens the loading panel
# before anything else, then asks the backend for its version.
"$game" --headless --seed 1 --frames 5 --data-dir "$work/data" --trace "$work/trace.jsonl" >/dev/null 2>&1
[ "$(head -n 2 "$work/trace.jsonl")" = '{"frame":0,"uicmd":10015,"name":"LoadingPanelOpen"}
{"frame":0,"request":{"kind":1,"path":"/api/upgrade/check"}}' ] || { echo "unexpected trace:"; cat "$work/trace.jsonl"; exit 1; }

for run in 1 2; do
  "$game" --headless --seed 1 --frames 160 --scene UiShowcase --data-dir "$work/data$run" \
    --screenshot "150:$work/shot$run.png" >"$work/showcase$run.log" 2>&1
  [ -s "$work/shot$run.png" ] || { echo "no screenshot written"; cat "$work/showcase$run.log"; exit 1; }
done
# PNG signature, then the IHDR width and height.
[ "$(head -c 8 "$work/shot1.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "not a PNG"; exit 1; }
[ "$(head -c 24 "$work/shot1.png" | tail -c 8 | od -An -tx1 | tr -d ' \n')" = "0000043800000780" ] || { echo "not 1080 x 1920"; exit 1; }
cmp -s "$work/shot1.png" "$work/shot2.png" || { echo "the same seed gave different screenshots"; exit 1; }
echo ok
