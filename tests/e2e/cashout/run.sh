#!/usr/bin/env bash
# Installs the pinned browser driver into WORK_DIR (once per lock file) and
# runs the cash-out page test, against SERVER_BINARY or (--game) against the
# game's bundled backend.
# Usage: run.sh SERVER_BINARY CONFIG_FILE WORK_DIR
#        run.sh --game WORK_DIR OUT_DIR DATA_DIR OFFER_ID PRICE ADDRESS -- GAME [ARGS...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ "$1" = --game ]; then work_dir="$2"; else work_dir="$3"; fi
mkdir -p "$work_dir"
if ! cmp -s "$here/package-lock.json" "$work_dir/package-lock.json" || [ ! -d "$work_dir/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work_dir/"
  (cd "$work_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$here/cashout_test.mjs" "$@"
