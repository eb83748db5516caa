#!/usr/bin/env bash
# The bundled backend answers the version check with an optional update
# (upgrade 3) and with a forced one (upgrade 2). Either way the dialog comes
# up over the loading screen and the start goes no further; "Later" on the
# optional one lets the player on to the login, the forced one has no way on.
# The two dialogs are written as 1080 x 1920 screenshots, to
# $VEXEL_GALLERY_DIR when it is set (the docs' gallery is made this way).
set -euo pipefail
game="$1"
config="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="${VEXEL_GALLERY_DIR:-$work}"
mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }

# The bundled configuration with its version-check answer changed.
backend_config() {
  sed -E 's|^  "version": \{[^}]*\},$|  "version": {"upgrade": '"$1"', "version": "2.0.0", "url": "https://store.example.org/vexel-bubbles"},|' \
    "$config" >"$work/backend-$1.json"
  grep -q '"upgrade": '"$1"', "version": "2.0.0"' "$work/backend-$1.json" || fail "the version answer of $config was not rewritten"
}

# run NAME UPGRADE FRAMES [more game options]
run() {
  local name="$1" upgrade="$2" frames="$3"
  shift 3
  backend_config "$upgrade"
  "$game" --headless --seed 1 --frames "$frames" --data-dir "$work/data-$name" \
    --backend-config "$work/backend-$upgrade.json" --trace "$work/$name.jsonl" "$@" >"$work/$name.log" 2>&1 ||
    { local rc=$?; cat "$work/$name.log"; fail "the $name run exited with $rc"; }
  if grep -q 'AddressSanitizer\|runtime error' "$work/$name.log"; then cat "$work/$name.log"; fail "$name: sanitizer report"; fi
}

# The frame of the first update dialog, and of the first login asked for
# (empty when there is none).
dialog_frame() { grep '"name":"UpdateVersion"' "$work/$1.jsonl" | head -n 1 | sed -E 's/^\{"frame":([0-9]+).*/\1/'; }
# The player's login is a guest login, or an automatic one once there is an
# account ("/api/login" is the advert backend's device login, not this).
login_frame() {
  grep -E '"request":\{[^}]*"path":"/api/user/(guest|auto_login)"' "$work/$1.jsonl" | head -n 1 | sed -E 's/^\{"frame":([0-9]+).*/\1/'
}

# The screenshot at frame 230, then a tap on "Later" (left of "Update").
printf '[{"frame":240,"touch":"down","x":340,"y":1203},{"frame":243,"touch":"up","x":340,"y":1203}]\n' >"$work/later.json"
for kind in optional:3 forced:2; do
  name="${kind%%:*}"
  run "$name" "${kind#*:}" 320 --screenshot "230:$out/update_$name.png" --input "$work/later.json"
  frame="$(dialog_frame "$name")"
  [ -n "$frame" ] || { cat "$work/$name.jsonl"; fail "$name: no update dialog"; }
  [ "$frame" -lt 200 ] || fail "$name: the dialog came only at frame $frame, after the screenshot"
  grep -q '"name":"LoadingPanelOpen"' "$work/$name.jsonl" || fail "$name: no loading screen"
  [ "$(head -c 24 "$out/update_$name.png" | tail -c 8 | od -An -tx1 | tr -d ' \n')" = "0000043800000780" ] ||
    fail "$name: the screenshot is not a 1080 x 1920 PNG"
done

# "Later" on the optional update goes on to the login; nothing before it did.
login="$(login_frame optional)"
[ -n "$login" ] && [ "$login" -ge 240 ] || { cat "$work/optional.jsonl"; fail "optional: login at frame '$login', not after Later"; }
# The forced update has no way on.
[ -z "$(login_frame forced)" ] || { cat "$work/forced.jsonl"; fail "forced: the start went on to the login"; }

# The next start remembers the skipped version: no dialog, straight to the login.
"$game" --headless --seed 1 --frames 60 --data-dir "$work/data-optional" --backend-config "$work/backend-3.json" \
  --trace "$work/again.jsonl" >"$work/again.log" 2>&1 || { rc=$?; cat "$work/again.log"; fail "the second start exited with $rc"; }
[ -z "$(dialog_frame again)" ] || fail "the skipped version was offered again"
[ -n "$(login_frame again)" ] || { cat "$work/again.jsonl"; fail "the second start did not log in"; }
echo ok
