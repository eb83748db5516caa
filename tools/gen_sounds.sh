#!/usr/bin/env bash
# Makes every sound clip of the game from code with sox: no recordings, nothing
# downloaded. Each clip is normalised to -3 dBFS, so nothing ever clips.
#   gen_sounds.sh OUT_DIR
# writes OUT_DIR/Audios/*.wav (the clips the audio manager preloads) and
# OUT_DIR/Audio/*.wav (the clips of the keyed sound table).
set -euo pipefail
out="$1"
mkdir -p "$out/Audios" "$out/Audio"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
rate=(-r 44100 -c 1 -b 16)

# mk FILE SOX-EFFECTS... : one synthesized clip, faded at both ends, normalised.
mk() {
  local file="$1"; shift
  sox -R -n -r 44100 -c 1 -e floating-point -b 32 "$tmp/raw.wav" "$@"
  sox -R "$tmp/raw.wav" "${rate[@]}" "$file" fade q 0.004 0 0.02 gain -n -3
}
# seq FILE PART... : clips played one after another.
seq_clips() {
  local file="$1"; shift
  sox -R "$@" -e floating-point -b 32 "$tmp/seq.wav"
  sox -R "$tmp/seq.wav" "${rate[@]}" "$file" gain -n -3
}
# note NAME FREQ LEN [VOICE]: a soft plucked or sine note into $tmp.
note() {
  sox -R -n -r 44100 -c 1 -e floating-point -b 32 "$tmp/$1.wav" synth "$3" "${4:-pluck}" "$2" fade q 0.003 "$3" "$(awk -v l="$3" 'BEGIN{print l*0.7}')"
}

A="$out/Audios"
mk "$A/shoot.wav" synth 0.14 sine 980-320 synth 0.14 sine mix 1960-640 fade q 0.004 0.14 0.1 vol 0.8
mk "$A/clear.wav" synth 0.09 sine 520-1500 synth 0.09 pinknoise mix fade q 0.002 0.09 0.07 highpass 300
mk "$A/bomb.wav" synth 0.75 brownnoise synth 0.75 sine mix 90-35 fade h 0.004 0.75 0.6 lowpass 900 overdrive 6 lowpass 1200
mk "$A/link.wav" synth 0.12 sine 1320 synth 0.12 sine mix 1980 fade q 0.002 0.12 0.1
note t1 C5 0.11; note t2 E5 0.11; note t3 G5 0.11; note t4 C6 0.3
seq_clips "$A/turntable.wav" "$tmp/t1.wav" "$tmp/t2.wav" "$tmp/t3.wav" "$tmp/t4.wav"

U="$out/Audio"
mk "$U/ui_page_turn.wav" synth 0.28 pinknoise fade q 0.06 0.28 0.18 highpass 1200 lowpass 6000
mk "$U/ui_button1.wav" synth 0.07 sine 1100-900 fade q 0.002 0.07 0.05
mk "$U/ui_popup.wav" synth 0.16 sine 500-1000 fade q 0.004 0.16 0.1
mk "$U/ui_close.wav" synth 0.16 sine 1000-500 fade q 0.004 0.16 0.1
for i in 1 2 3; do
  mk "$U/coin_$i.wav" synth 0.18 sine $((1800 + i * 180)) synth 0.18 sine mix $((2700 + i * 270)) fade q 0.002 0.18 0.15
done
note c1 E6 0.08 sine; note c2 B6 0.25 sine
seq_clips "$U/coin_big.wav" "$tmp/c1.wav" "$tmp/c2.wav"
mk "$U/item_get.wav" synth 0.3 sine 600-1800 fade q 0.004 0.3 0.2
mk "$U/item_use.wav" synth 0.22 square 300-150 lowpass 1500 fade q 0.004 0.22 0.15
for i in 1 2; do
  mk "$U/explode_$i.wav" synth 0.5 brownnoise lowpass $((700 + i * 300)) fade h 0.004 0.5 0.42
done
mk "$U/explode_big.wav" synth 1.0 brownnoise synth 1.0 sine mix 70-30 lowpass 800 fade h 0.004 1.0 0.85
for i in 1 2 3 4 5; do
  mk "$U/footstep_$i.wav" synth 0.07 brownnoise lowpass $((350 + i * 40)) fade q 0.002 0.07 0.06
done
for i in 1 2; do
  mk "$U/footstep_run_$i.wav" synth 0.05 brownnoise lowpass $((500 + i * 60)) fade q 0.002 0.05 0.04
done
mk "$U/hero_jump.wav" synth 0.2 square 250-600 lowpass 2000 fade q 0.004 0.2 0.1
for i in 1 2; do
  mk "$U/hero_hurt_$i.wav" synth 0.25 sawtooth $((420 - i * 40))-$((200 - i * 20)) lowpass 1800 fade q 0.004 0.25 0.15
done
note h1 G4 0.12 sine; note h2 C5 0.12 sine; note h3 E5 0.3 sine
seq_clips "$U/hero_cheer.wav" "$tmp/h1.wav" "$tmp/h2.wav" "$tmp/h3.wav"
mk "$U/hero_sigh.wav" synth 0.5 sine 500-300 tremolo 6 40 fade q 0.05 0.5 0.3
note w1 C5 0.12; note w2 E5 0.12; note w3 G5 0.12; note w4 E5 0.12; note w5 G5 0.12; note w6 C6 0.45
seq_clips "$U/win.wav" "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w3.wav" "$tmp/w6.wav"
seq_clips "$U/win_big.wav" "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w3.wav" "$tmp/w4.wav" "$tmp/w5.wav" "$tmp/w6.wav"
note l1 G4 0.2 sine; note l2 E4 0.2 sine; note l3 C4 0.45 sine
seq_clips "$U/lose.wav" "$tmp/l1.wav" "$tmp/l2.wav" "$tmp/l3.wav"

# Background loops: a gentle four-chord pad with a plucked melody, 8 s.
pad() { sox -R -n -r 44100 -c 1 -e floating-point -b 32 "$tmp/$1.wav" synth 2 sine "$2" sine "$3" sine "$4" remix - fade q 0.3 2 0.3 vol 0.5; }
pad p1 C4 E4 G4; pad p2 A3 C4 E4; pad p3 F3 A3 C4; pad p4 G3 B3 D4
seq_clips "$tmp/pads.wav" "$tmp/p1.wav" "$tmp/p2.wav" "$tmp/p3.wav" "$tmp/p4.wav"
sox -R "$tmp/pads.wav" "${rate[@]}" "$U/bgm_main.wav" gain -n -3
sox -R "$tmp/pads.wav" "${rate[@]}" "$U/bgm_fever.wav" speed 1.25 gain -n -3
echo "sounds written to $out"
