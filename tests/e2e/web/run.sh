#!/usr/bin/env bash
# The browser game's tests, on a build/web/ made by scripts/web:
#  1. the page in headless Chromium as a phone, against vexel-server --web
#     (page_test.mjs; screenshots in OUT_DIR/page);
#  2. the web build under node replays the native build's scripted game to
#     the same trace and screenshots (trace_test.sh; OUT_DIR/trace).
# The pinned browser driver is installed into WORK_DIR once per lock file.
#   run.sh GAME SERVER WEB_DIR WORK_DIR OUT_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
game="$1"; server="$2"; web="$3"; work="$4"; out="$5"
mkdir -p "$work" "$out"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
echo "== the page in a phone's browser"
node "$here/page_test.mjs" "$server" "$web" "$root/server/default_config.json" \
  "$root/assets/config/checkpoint.json" "$work" "$out/page"
echo "== the web build's headless trace"
bash "$here/trace_test.sh" "$game" "$web" "$root/tests/e2e/data/play_41_shots.json" "$out/trace"
