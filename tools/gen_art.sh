#!/usr/bin/env bash
# Rasterises the game's art at build time: every SVG under art/ (hand-written
# sources, laid out like the resource paths) becomes a PNG at the same path
# under OUT_DIR, and the bubble set is drawn from the parameters below.
#   gen_art.sh ART_DIR OUT_DIR
set -euo pipefail
art="$1"
out="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# --- bubbles: one glossy ball per colour, each with its own symbol so that
# colour-blind players can tell them apart.
#   type  light     mid       dark      symbol
bubbles=(
  "1 #8fd3ff #2f8fe8 #1b4fa8 drop"
  "2 #b6f29a #4cc23a #23781d leaf"
  "3 #fff2a0 #f7c928 #c78a0c star"
  "4 #ff9b9b #ee3b3b #a51a2a heart"
  "5 #ffd0a0 #ff8a1f #c4520a diamond"
  "6 #e3b4ff #a052e6 #5c2596 moon"
)
symbol_path() {
  case "$1" in
    drop) echo 'M64 30 C64 30 44 56 44 70 A20 20 0 0 0 84 70 C84 56 64 30 64 30 Z' ;;
    leaf) echo 'M40 86 C40 56 58 40 90 38 C90 70 72 88 40 86 Z M44 82 L78 48' ;;
    star) echo 'M64 34 L72.9 52.3 L93 55.3 L78.5 69.4 L81.9 89.5 L64 80 L46.1 89.5 L49.5 69.4 L35 55.3 L55.1 52.3 Z' ;;
    heart) echo 'M64 90 C40 74 36 60 40 50 C45 38 60 38 64 50 C68 38 83 38 88 50 C92 60 88 74 64 90 Z' ;;
    diamond) echo 'M64 34 L90 64 L64 94 L38 64 Z' ;;
    moon) echo 'M74 36 A30 30 0 1 0 92 78 A24 24 0 1 1 74 36 Z' ;;
  esac
}
ball_svg() {  # type light mid dark symbol
  local d
  d="$(symbol_path "$5")"
  cat <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <defs>
    <radialGradient id="body" cx="0.38" cy="0.32" r="0.75">
      <stop offset="0" stop-color="$2"/>
      <stop offset="0.55" stop-color="$3"/>
      <stop offset="1" stop-color="$4"/>
    </radialGradient>
    <linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.9"/>
      <stop offset="1" stop-color="#ffffff" stop-opacity="0"/>
    </linearGradient>
  </defs>
  <circle cx="64" cy="64" r="60" fill="url(#body)" stroke="$4" stroke-width="4"/>
  <path d="$d" fill="$4" fill-opacity="0.35" stroke="$4" stroke-opacity="0.35" stroke-width="4" stroke-linejoin="round" transform="translate(2 3)"/>
  <path d="$d" fill="#ffffff" fill-opacity="0.92" stroke="#ffffff" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"/>
  <ellipse cx="48" cy="30" rx="30" ry="16" fill="url(#gloss)" transform="rotate(-25 48 30)"/>
  <circle cx="92" cy="96" r="6" fill="#ffffff" fill-opacity="0.35"/>
</svg>
SVG
}
mkdir -p "$tmp/DynamicSprites/home"
for row in "${bubbles[@]}"; do
  read -r type light mid dark sym <<<"$row"
  ball_svg "$type" "$light" "$mid" "$dark" "$sym" >"$tmp/DynamicSprites/home/bubble_$type.svg"
done

# --- every SVG: hand-written ones and the generated set.
count=0
for root in "$art" "$tmp"; do
  while IFS= read -r -d '' svg; do
    rel="${svg#"$root"/}"
    png="$out/${rel%.svg}.png"
    mkdir -p "$(dirname "$png")"
    rsvg-convert --format=png --output="$png" "$svg"
    count=$((count + 1))
  done < <(find "$root" -name '*.svg' -print0 | sort -z)
done
echo "art: $count images written to $out"
