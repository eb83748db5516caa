#!/usr/bin/env bash
# Packs the browser build's sound clips as 4-bit IMA ADPCM WAVs, a quarter of
# their size (SDL reads them as it reads plain ones): what a phone downloads
# shrinks by about 1.6 MB. Only the browser build's own copies are changed.
#   pack_sounds.sh GENERATED_ASSETS_DIR
set -euo pipefail
dir="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for f in "$dir"/Audio/*.wav "$dir"/Audios/*.wav; do
  [ -f "$f" ] || continue
  if soxi -e "$f" | grep -q "IMA ADPCM"; then continue; fi
  sox -R "$f" -e ima-adpcm "$tmp/packed.wav"
  mv "$tmp/packed.wav" "$f"
done
