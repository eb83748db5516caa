#!/usr/bin/env bash
# The game in a real 540 x 960 window under a virtual X server, playing a
# scripted offline game (a shot every 1.2 s), with its CPU per frame taken
# from the engine's own per-frame timing (`--stats`). With --compare, the
# Debian game frozen-bubble plays at the same time under the same X server,
# driven by key presses, as a yardstick measured over the same span (so a
# busy machine slows both alike): its CPU time comes from /proc and its
# frames are counted as the X requests it flushes (one write to the X
# connection per drawn frame).
#
# Beside the figures it prints the shots settled in the measured span (the
# game's "shot settled" log lines), what opened there (the lucky wheel is
# closed by its close button, as a player closes it) and the load average.
# The starting balls last about 85 s of this script: a longer run goes on
# over a board with no balls left (the ball panel, then notices).
#
#   bench/window_play.sh [--game PATH] [--seconds N] [--runs N] [--window WxH]
#                        [--renderer software|accelerated|default] [--compare] [--out DIR]
#
# --window plays in a window of another size (default 540x960); one of
# another shape than 9:16 shows the game letterboxed, with bars beside it.
#
# Needs xvfb-run and xauth (Debian: xvfb, xauth); --compare also needs
# xdotool, strace and frozen-bubble. Run as root it installs what is missing
# (apt-get); otherwise it names the packages and stops. Not part of the tests.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

game="$root/build/release/src/app/vexel-bubbles"
seconds=180
runs=1
renderer=software
compare=0
window=540x960
out=""
inner=0

usage() { sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; }

while [ $# -gt 0 ]; do
  case "$1" in
    --game) game=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --renderer) renderer=$2; shift 2 ;;
    --window) window=$2; shift 2 ;;
    --compare) compare=1; shift ;;
    --out) out=$2; shift 2 ;;
    --inner) inner=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "window_play.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

case "$seconds" in ''|*[!0-9]*) echo "window_play.sh: --seconds needs a whole number" >&2; exit 2 ;; esac
case "$window" in [0-9]*x[0-9]*) ;; *) echo "window_play.sh: --window needs WIDTHxHEIGHT" >&2; exit 2 ;; esac
case "$runs" in ''|*[!0-9]*|0) echo "window_play.sh: --runs needs a whole number above 0" >&2; exit 2 ;; esac
case "$renderer" in software|accelerated|default) ;; *) echo "window_play.sh: --renderer is software, accelerated or default" >&2; exit 2 ;; esac
if [ "$seconds" -lt 60 ]; then echo "window_play.sh: play at least 60 seconds" >&2; exit 2; fi
if [ ! -x "$game" ]; then
  echo "window_play.sh: no game at $game; build it first:" >&2
  echo "  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/release" >&2
  exit 2
fi
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")

fb=/usr/games/frozen-bubble

# --- the extra packages this bench needs (not the project's own list)
need_packages() {
  local missing=()
  command -v xvfb-run >/dev/null || missing+=(xvfb)
  command -v xauth >/dev/null || missing+=(xauth)
  if [ "$compare" = 1 ]; then
    command -v xdotool >/dev/null || missing+=(xdotool)
    command -v strace >/dev/null || missing+=(strace)
    [ -x "$fb" ] || missing+=(frozen-bubble)
  fi
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  echo "window_play.sh: missing Debian packages: ${missing[*]}"
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "window_play.sh: installing them"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "  install them with: sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 2
  fi
}

if [ "$inner" = 0 ]; then
  need_packages
  [ -n "$out" ] || out=$(mktemp -d /tmp/window_play.XXXXXX)
  mkdir -p "$out"
  args=(--inner --game "$game" --seconds "$seconds" --runs "$runs" --renderer "$renderer" --window "$window" --out "$out")
  [ "$compare" = 1 ] && args+=(--compare)
  # One X server for every run, so the two games see the same display; a
  # window larger than 1080 x 1920 (the phone's own pixels) gets a screen
  # it fits on.
  ww=${window%x*} wh=${window#*x}
  exec xvfb-run -a -s "-screen 0 $(( ww > 1080 ? ww : 1080 ))x$(( wh > 1920 ? wh : 1920 ))x24 -nolisten tcp" "$0" "${args[@]}"
fi

# --- inside the virtual X server
frames=$(( (seconds + 1) * 60 ))   # the first second (start-up) is not counted

# A shot every 72 frames (1.2 s) from frame 90: press below the aim point,
# move onto it, release; the aim points sweep both walls and the middle.
#
# The lucky wheel opens now and then after a shot (the first time often after
# the very first one: a new player's luck starts high) and stays until the
# player closes it. A player waits for its close button, taps it and plays on;
# a script that shot blindly into the open wheel would measure a panel
# standing still, one settled shot in a minute. The touch times are fixed in
# advance, so the script is rehearsed headless first (same seed, same data
# folder, frame for frame what the window replays with --fixed-step): where
# the wheel opens, no shot is aimed, and a tap on its close button comes
# `hold` frames later (its fade, the close button's delay, a margin); when the
# tap was early the rehearsal taps again later. Taps on the close button only
# ever go to an open wheel: on the board that spot would fire a shot.
hold=150
wheel_opens=""   # frame where each wheel opened ...
wheel_closes=""  # ... and the frame of the tap that closed it
script="$out/touch.json"
write_script() {
  awk -v frames="$frames" -v opens="$wheel_opens" -v closes="$wheel_closes" 'BEGIN {
    n = split("95,1285 772,956 217,974 95,662 596,988 75,957 751,748 162,1140 622,1100 66,957 911,721 316,773 406,1083 249,1031 624,687 79,632 714,826 969,821 409,650 132,1136 492,701 756,710 569,904 399,837 446,709 709,1078 239,1048 528,1176 439,840 52,908 40,1036 671,689 907,782 866,989 293,849 730,872 762,679 745,865 505,1156 159,856", p, " ")
    w = split(opens, o, " "); split(closes, c, " ")
    printf "["; sep = ""; k = 0; j = 1
    for (f = 90; f + 12 < frames; f += 72) {
      split(p[k % n + 1], xy, ","); k++
      # the close taps that fall before this shot, in frame order
      while (j <= w && c[j] < f) { tap(c[j]); j++ }
      wheel = 0
      for (i = 1; i <= w; i++) if (f + 12 >= o[i] && f <= c[i] + 3) wheel = 1
      if (wheel) continue
      printf "%s\n{\"frame\": %d, \"touch\": \"down\", \"x\": %d, \"y\": %d}", sep, f, xy[1], xy[2] + 20; sep = ","
      printf ",\n{\"frame\": %d, \"touch\": \"move\", \"x\": %d, \"y\": %d}", f + 6, xy[1], xy[2]
      printf ",\n{\"frame\": %d, \"touch\": \"up\", \"x\": %d, \"y\": %d}", f + 12, xy[1], xy[2]
    }
    while (j <= w) { tap(c[j]); j++ }
    print "\n]"
  }
  function tap(t) {
    printf "%s\n{\"frame\": %d, \"touch\": \"down\", \"x\": 990, \"y\": 238}", sep, t; sep = ","
    printf ",\n{\"frame\": %d, \"touch\": \"up\", \"x\": 990, \"y\": 238}", t + 3
  }' > "$script"
}

# The frame of every UI command NAME in a trace, from frame 60 on (the span
# --stats measures).
ui_frames() { awk -v name="$1" 'index($0, "\"name\":\"" name "\"") { sub(/^\{"frame":/, ""); sub(/,.*/, ""); if ($0 + 0 >= 60) print $0 + 0 }' "$2"; }

rehearse() {
  local trace="$out/rehearsal.trace" tries=0 last open closed
  while :; do
    write_script
    rm -rf "$out/rehearsal-data"
    "$game" --headless --offline --seed 7 --frames "$frames" --input "$script" --data-dir "$out/rehearsal-data" \
      --trace "$trace" --log-level info > "$out/rehearsal.log" 2>&1 ||
      { echo "window_play.sh: the headless rehearsal failed (see $out/rehearsal.log)" >&2; exit 1; }
    last=${wheel_closes##* }
    if [ -n "$last" ]; then
      # did the last tap close the wheel? If the button was not up yet, tap later
      closed=$(ui_frames CloseTurntablePanel "$trace" | awk -v t="$last" '$1 >= t && $1 <= t + 10' | head -1)
      if [ -z "$closed" ]; then
        tries=$((tries + 1))
        [ "$tries" -le 10 ] || { echo "window_play.sh: the wheel did not close by its close button (see $trace)" >&2; exit 1; }
        case "$wheel_closes" in *" "*) wheel_closes="${wheel_closes% *} $((last + 30))" ;; *) wheel_closes=$((last + 30)) ;; esac
        continue
      fi
    fi
    tries=0
    open=$(ui_frames OpenTurnTable "$trace" | awk -v t="${last:--1}" '$1 > t' | head -1)
    [ -n "$open" ] || break
    if [ $((open + hold)) -ge $((frames - 4)) ]; then break; fi   # opened at the very end: nothing to close
    wheel_opens="$wheel_opens $open"; wheel_opens=${wheel_opens# }
    wheel_closes="$wheel_closes $((open + hold))"; wheel_closes=${wheel_closes# }
  done
  # Every tap of the final script must have closed a wheel: one that found
  # the board would have fired a shot no player aimed.
  local t
  for t in $wheel_closes; do
    if [ -z "$(ui_frames CloseTurntablePanel "$trace" | awk -v t="$t" '$1 >= t && $1 <= t + 10' | head -1)" ]; then
      echo "window_play.sh: the close tap at frame $t found no wheel in the final rehearsal (see $trace)" >&2
      exit 1
    fi
  done
}
rehearse
rehearsed_shots=$(grep -c '^.*\] shot settled' "$out/rehearsal.log" || true)

# What opened in the measured span, from the rehearsal's trace: the panels
# (their open commands) and the notices.
panel_report() {
  local trace="$out/rehearsal.trace"
  awk '{
      if (!match($0, /"name":"[A-Za-z_]*"/)) next
      name = substr($0, RSTART + 8, RLENGTH - 9)
      f = $0; sub(/^\{"frame":/, "", f); sub(/,.*/, "", f)
      if (f + 0 < 60) next
      if (name ~ /^Open/ || name == "GetBallPanelOpen" || name == "ShowFeverPanel" || name == "ShowEvaluate") { n++; what[name]++; if (!(name in first)) first[name] = f }
      if (name == "ShowNotice") notices++
    }
    END {
      line = sprintf("%d panels opened", n); sep = ": "
      for (k in what) { line = line sep sprintf("%s %d (first at %.1f s)", k, what[k], first[k] / 60); sep = ", " }
      printf "%s; %d notices\n", line, notices
    }' "$trace"
}

value() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

run_vexel() {
  local r=$1 stats="$out/vexel-$r.txt"
  local extra=()
  [ "$renderer" != default ] && extra=(--renderer "$renderer")
  rm -rf "$out/data-$r"
  "$game" --offline --seed 7 --fixed-step --window "$window" --frames "$frames" --input "$script" --stats "$stats" \
    --data-dir "$out/data-$r" --log-level info "${extra[@]}" > "$out/vexel-$r.log" 2>&1
}

# frozen-bubble for `seconds` after a 5 s start, its X writes traced (only
# those: the trace stops it on nothing else).
run_frozen() {
  local r=$1 trace="$out/fb-$r.trace"
  strace -f -qq --seccomp-bpf -e trace=writev -e signal=none -ttt -o "$trace" \
    "$fb" --no-sound --no-fullscreen --level 1 > "$out/fb-$r.log" 2>&1 &
  local tracer=$! pid="" win=""
  for _ in $(seq 50); do pid=$(pgrep -P "$tracer" | head -1 || true); [ -n "$pid" ] && break; sleep 0.1; done
  [ -n "$pid" ] || { echo "window_play.sh: frozen-bubble did not start (see $out/fb-$r.log)" >&2; return 1; }
  win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
  [ -n "$win" ] || { echo "window_play.sh: frozen-bubble opened no window (see $out/fb-$r.log)" >&2; kill "$pid"; return 1; }
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  local aim=(Left Right Left Left Right Right Left Right)
  shoot() {
    xdotool windowfocus "$win" 2>/dev/null || true
    xdotool key --delay 40 "${aim[$(( $1 % 8 ))]}" "${aim[$(( $1 % 8 ))]}" Up 2>/dev/null || true
  }
  local i=0
  for _ in 1 2 3 4; do shoot $i; i=$((i + 1)); sleep 1.2; done
  local t0 t1 c0 c1
  t0=$(date +%s.%N); c0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  local end=$(( $(date +%s) + seconds ))
  while [ "$(date +%s)" -lt "$end" ]; do shoot $i; i=$((i + 1)); sleep 1.2; done
  t1=$(date +%s.%N); c1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  local hwm
  hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true
  wait "$tracer" 2>/dev/null || true
  local tick
  tick=$(getconf CLK_TCK)
  awk -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v tick="$tick" -v hwm="$hwm" '
    { t = ($1 ~ /^[0-9]+$/) ? $2 : $1; if (t >= t0 && t <= t1) n++ }
    END {
      cpu = (c1 - c0) / tick
      printf "frames %d\nseconds %.3f\nfps %.2f\ncpu_per_frame_ms %.3f\npeak_resident_mb %.1f\n",
             n, t1 - t0, n / (t1 - t0), n ? cpu / n * 1000 : 0, hwm / 1024
    }' "$trace" > "$out/fb-$r.txt"
  rm -f "$trace"
}

shot_counts=()
echo "the rehearsal: wheel opened at frames ${wheel_opens:-(none)}, closed by its button at ${wheel_closes:-(none)}"
echo "in the measured span: $(panel_report)"
printf '%-4s %-16s %8s %8s %8s %8s %8s %7s %8s %7s %9s\n' run game median p90 p99 max mean fps resident over4 shots
for r in $(seq "$runs"); do
  # frozen-bubble first: its 5 s start ends as the game's first second does.
  fbjob=""
  if [ "$compare" = 1 ]; then run_frozen "$r" & fbjob=$!; sleep 4; fi
  load0=$(cut -d' ' -f1-3 /proc/loadavg)
  run_vexel "$r" || { echo "window_play.sh: the game failed (see $out/vexel-$r.log)" >&2; exit 1; }
  load1=$(cut -d' ' -f1-3 /proc/loadavg)
  s="$out/vexel-$r.txt"
  # Every settled shot logs one line; the first shot is aimed at frame 90,
  # after the uncounted first second, so each of them falls in the span.
  shots=$(grep -c '^.*\] shot settled' "$out/vexel-$r.log" || true)
  shot_counts+=("$shots")
  printf '%-4s %-16s %8s %8s %8s %8s %8s %7s %8s %7s %9s\n' "$r" "vexel ($(value renderer "$s"))" \
    "$(value cpu_median_ms "$s")" "$(value cpu_p90_ms "$s")" "$(value cpu_p99_ms "$s")" \
    "$(value cpu_max_ms "$s")" "$(value cpu_mean_ms "$s")" "$(value fps "$s")" \
    "$(value peak_resident_mb "$s")MB" "$(value frames_over_4ms "$s")" "$shots shots"
  echo "     load average before / after: $load0 / $load1"
  if [ "$shots" != "$rehearsed_shots" ]; then
    echo "     the window settled $shots shots where the headless rehearsal settled $rehearsed_shots: it did not replay the same game"
  fi
  if [ -n "$(value redrawn_px_p99 "$s")" ]; then
    echo "     pixels redrawn per frame: median $(value redrawn_px_median "$s"), p99 $(value redrawn_px_p99 "$s"), max $(value redrawn_px_max "$s")"
  fi
  if [ "$compare" = 1 ]; then
    wait "$fbjob" || exit 1
    s="$out/fb-$r.txt"
    printf '%-4s %-16s %8s %8s %8s %8s %8s %7s %8s %7s %9s\n' "$r" frozen-bubble - - - - \
      "$(value cpu_per_frame_ms "$s")" "$(value fps "$s")" "$(value peak_resident_mb "$s")MB" - -
  fi
done

median_of() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ours=$(for r in $(seq "$runs"); do value cpu_median_ms "$out/vexel-$r.txt"; done | median_of)
echo "CPU per frame in ms (process CPU, all threads; $seconds s of play per run; figures in $out)"
echo "vexel median of the runs' medians: $ours ms (shots settled in the measured span, per run: ${shot_counts[*]})"
if [ "$compare" = 1 ]; then
  theirs=$(for r in $(seq "$runs"); do value cpu_per_frame_ms "$out/fb-$r.txt"; done | median_of)
  echo "frozen-bubble median of the runs: $theirs ms per frame"
  awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0) printf "ratio vexel / frozen-bubble: %.2f\n", a / b }'
fi
