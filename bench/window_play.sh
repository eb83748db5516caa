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
# The script deals with every panel the game opens by itself, as a player
# does (see the rehearsal below). Beside the figures it prints, for the
# measured span, the presses for a shot, the shots landed and those refused
# with the ball panel or a notice, the bubbles popped and fallen, the panels
# and notices, each run's settled shots (the game's "shot settled" log
# lines) and the load average; the resident figure is the process's own
# VmHWM. It fails (exit 1, "FAILED:") when fewer shots land than it pressed
# for by more than the ball panel and the notices explain. The starting 50
# balls last about 100 s; offline there is no advert to refill them, so a
# longer run goes on with a timed ball every 5 minutes and the wheel's ball
# prizes, the ball panel opening at each look in between.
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

usage() { sed -n '2,31p' "$0" | sed 's/^# \{0,1\}//'; }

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
# The game opens panels of its own over the board, and a player deals with
# each before shooting on: the lucky wheel after some shots (the first time
# often after the very first one: a new player's luck starts high), which
# stays until its close button is tapped; the rating dialog at the wheel's
# fifth and tenth close ("later"); the fever summary after a prop-time round
# (it closes itself); the ball panel when the balls run out, where the player
# asks for the advert's balls and, when none is ready (offline there is no
# advert network), says "no, thanks" and comes back a minute later to see
# whether a ball has refilled. A script that shot blindly into an open panel
# would measure a panel standing still. The touch times are fixed in advance,
# so the script is rehearsed headless first (same seed, same data folder,
# frame for frame what the window replays with --fixed-step): each pass finds
# the next panel the game opened, the plan gets the taps that deal with it and
# no shot is aimed while it is up, and the next pass replays the new script.
# A tap on a panel's button only ever goes to an open panel: on the board the
# same spot would fire a shot, so the wheel's close taps are checked in the
# final rehearsal, and the shot accounting below catches the rest.
wheel_hold=150      # the wheel's fade, its close button's delay, a margin
wheel_close="990 238"
rating_later="340 1283"
rating_hold=90
fever_hold=210      # its 2.5 s on screen and the fade out
ball_watch="540 1142"
ball_no_thanks="540 1307"
ball_retry=3600     # a minute between looks at an empty ball count
script="$out/touch.json"
plan="$out/plan.txt"   # "block FROM TO" (no shot touches those frames), "tap FRAME X Y"
write_script() {
  sort -k2,2n "$plan" | awk -v frames="$frames" '
    $1 == "block" { nb++; bf[nb] = $2; bt[nb] = $3 }
    $1 == "tap" { nt++; tf[nt] = $2; tx[nt] = $3; ty[nt] = $4 }
    $1 == "late" { late[$2] = $3 }
    END {
      n = split("95,1285 772,956 217,974 95,662 596,988 75,957 751,748 162,1140 622,1100 66,957 911,721 316,773 406,1083 249,1031 624,687 79,632 714,826 969,821 409,650 132,1136 492,701 756,710 569,904 399,837 446,709 709,1078 239,1048 528,1176 439,840 52,908 40,1036 671,689 907,782 866,989 293,849 730,872 762,679 745,865 505,1156 159,856", p, " ")
      printf "["; sep = ""; k = 0; j = 1
      for (f = 90; f + 12 < frames; f += 72) {
        split(p[k % n + 1], xy, ","); k++
        while (j <= nt && tf[j] < f) { tap(j); j++ }
        if (late[f] > 48) continue   # the board was busy all this turn: the player waits for the next
        d = f + late[f]; blocked = 0
        if (d + 60 >= frames) continue   # no press in the last second: its shot could not land before the run ends
        for (i = 1; i <= nb; i++) if (d + 12 >= bf[i] && d <= bt[i] + 3) blocked = 1
        if (blocked) continue
        printf "%s\n{\"frame\": %d, \"touch\": \"down\", \"x\": %d, \"y\": %d}", sep, d, xy[1], xy[2] + 20; sep = ","
        printf ",\n{\"frame\": %d, \"touch\": \"move\", \"x\": %d, \"y\": %d}", d + 6, xy[1], xy[2]
        printf ",\n{\"frame\": %d, \"touch\": \"up\", \"x\": %d, \"y\": %d}", d + 12, xy[1], xy[2]
      }
      while (j <= nt) { tap(j); j++ }
      print "\n]"
    }
    function tap(i) {
      printf "%s\n{\"frame\": %d, \"touch\": \"down\", \"x\": %d, \"y\": %d}", sep, tf[i], tx[i], ty[i]; sep = ","
      printf ",\n{\"frame\": %d, \"touch\": \"up\", \"x\": %d, \"y\": %d}", tf[i] + 3, tx[i], ty[i]
    }' > "$script"
}

# The frames at which the script presses for a shot.
shot_frames() { awk '/"touch": "down"/ { d = $0; getline; if ($0 ~ /"move"/) { sub(/^\{"frame": /, "", d); sub(/,.*/, "", d); print d + 0 } }' "$script"; }

# "FRAME NAME" of every UI command in a trace from frame FROM on.
ui_commands() {
  awk -v from="$2" 'match($0, /"name":"[A-Za-z_]*"/) {
      name = substr($0, RSTART + 8, RLENGTH - 9)
      f = $0; sub(/^\{"frame":/, "", f); sub(/,.*/, "", f)
      if (f + 0 >= from) print f + 0, name
    }' "$1"
}

# The panels the game opens by itself, by their opening commands.
panel_pattern='^(OpenTurnTable|ShowEvaluate|ShowFeverPanel|GetBallPanelOpen|Open[A-Za-z_]*)$'

rehearse_pass() {   # runs the script headless for $1 frames
  write_script
  rm -rf "$out/rehearsal-data"
  "$game" --headless --offline --seed 7 --frames "$1" --input "$script" --data-dir "$out/rehearsal-data" \
    --trace "$out/rehearsal.trace" --log-level info > "$out/rehearsal.log" 2>&1 ||
    { echo "window_play.sh: the headless rehearsal failed (see $out/rehearsal.log)" >&2; exit 1; }
}

closed_at() {   # the frame the wheel closed after a tap at $1, if it did
  ui_commands "$out/rehearsal.trace" "$1" | awk -v t="$1" '$2 == "CloseTurntablePanel" && $1 <= t + 10 { print $1; exit }'
}

# The presses for a shot in frames (FROM, TO) that did nothing: no shot
# landed from them (each landing belongs to the last press before it) and no
# ball panel or notice answered them.
swallowed_presses() {
  awk -v from="$1" -v to="$2" '
    NR == FNR { press[++np] = $1; next }
    /"shot":/ { f = $0; sub(/^\{"frame":/, "", f); sub(/,.*/, "", f); landing[++nl] = f + 0; next }
    /"name":"(GetBallPanelOpen|ShowNotice)"/ { f = $0; sub(/^\{"frame":/, "", f); sub(/,.*/, "", f); answered[f + 0] = 1 }
    END {
      j = 1
      for (i = 1; i <= nl; i++) {
        while (j < np && press[j + 1] < landing[i]) j++
        if (press[j] < landing[i]) landed[press[j]] = 1
      }
      for (i = 1; i <= np; i++)
        if (press[i] > from && press[i] < to && !(press[i] in landed) && !(press[i] in answered)) print press[i]
    }' <(shot_frames) "$out/rehearsal.trace"
}

rehearse() {
  local cursor=59 passes=0 limit tries=0 f name t last_tap=""
  : > "$plan"
  while :; do
    passes=$((passes + 1))
    [ "$passes" -le 2000 ] || { echo "window_play.sh: the rehearsal did not settle in 2000 passes" >&2; exit 1; }
    # A pass need not go far past the last panel dealt with: what comes after
    # it is replayed again in the next pass anyway.
    limit=$(( cursor + 12000 < frames ? cursor + 12000 : frames ))
    rehearse_pass "$limit"
    if [ -n "$last_tap" ] && [ -z "$(closed_at "$last_tap")" ]; then
      # The wheel's close button was not up yet: tap later.
      tries=$((tries + 1))
      [ "$tries" -le 10 ] || { echo "window_play.sh: the wheel did not close by its close button (see $out/rehearsal.trace)" >&2; exit 1; }
      sed -i "s/^tap $last_tap $wheel_close\$/tap $((last_tap + 30)) $wheel_close/; s/^block \([0-9]*\) $last_tap\$/block \1 $((last_tap + 30))/" "$plan"
      last_tap=$((last_tap + 30))
      continue
    fi
    tries=0; last_tap=""
    f=""; name=""
    read -r f name < <(ui_commands "$out/rehearsal.trace" $((cursor + 1)) | awk -v p="$panel_pattern" '$2 ~ p' | head -1) || true
    # A press while the board is still busy with the last shot (bubbles
    # falling, the board scrolling, the next bubble not yet served) does
    # nothing; a player presses again a moment later, and sits the turn out
    # if the board is still busy.
    local early
    local to=$((limit - 600))
    [ "$limit" = "$frames" ] && to=$frames
    early=$(swallowed_presses "$cursor" "${f:-$to}")
    if [ -n "$early" ]; then
      local p slot
      for p in $early; do
        slot=$(( 90 + (p - 90) / 72 * 72 ))
        if grep -q "^late $slot " "$plan"; then
          awk -v s="$slot" '$1 == "late" && $2 == s { $3 += 24 } 1' "$plan" > "$plan.new" && mv "$plan.new" "$plan"
        else
          echo "late $slot 24" >> "$plan"
        fi
        # Turn after turn sat out is no busy board but a panel left open.
        if [ "$(awk -v s="$slot" '$1 == "late" && $3 > 48 && $2 > s - 300 && $2 <= s' "$plan" | wc -l)" -ge 4 ]; then
          echo "window_play.sh: FAILED: from frame $((slot - 216)) on, four turns' presses did nothing: something the script does not close is open (see $out/rehearsal.trace)" >&2
          exit 1
        fi
      done
      continue
    fi
    if [ -z "${f:-}" ]; then
      [ "$limit" -lt "$frames" ] || break
      cursor=$((limit - 600)); continue   # nothing opened so far: look further on
    fi
    cursor=$f
    case "$name" in
      OpenTurnTable)
        t=$((f + wheel_hold))
        [ "$t" -lt $((frames - 4)) ] || break   # opened at the very end: nothing to close
        echo "block $f $t" >> "$plan"; echo "tap $t $wheel_close" >> "$plan"
        last_tap=$t ;;
      ShowEvaluate)
        t=$((f + rating_hold))
        echo "block $f $t" >> "$plan"; echo "tap $t $rating_later" >> "$plan" ;;
      ShowFeverPanel)
        echo "block $f $((f + fever_hold))" >> "$plan" ;;
      GetBallPanelOpen)
        # The press at $f was the try that found no ball; it stays in the script.
        echo "block $((f + 13)) $((f + ball_retry - 1))" >> "$plan"
        echo "tap $((f + 40)) $ball_watch" >> "$plan"; echo "tap $((f + 100)) $ball_no_thanks" >> "$plan" ;;
      *)
        echo "window_play.sh: the game opened $name at frame $f (see $out/rehearsal.trace), a panel this script does not know how to close" >&2
        exit 1 ;;
    esac
    f=""
  done
  [ "$limit" = "$frames" ] || rehearse_pass "$frames"
  # Every wheel tap of the final script must have closed a wheel: one that
  # found the board would have fired a shot no player aimed.
  while read -r t; do
    if [ -z "$(closed_at "$t")" ]; then
      echo "window_play.sh: the close tap at frame $t found no wheel in the final rehearsal (see $out/rehearsal.trace)" >&2
      exit 1
    fi
  done < <(awk -v xy="$wheel_close" '$1 == "tap" && $3 " " $4 == xy { print $2 }' "$plan")
  rehearsal_passes=$passes
}
rehearse
rehearsed_shots=$(grep -c '^.*\] shot settled' "$out/rehearsal.log" || true)

# What the measured span (frame 60 on) went through, from the final
# rehearsal: the script's presses for a shot, the shots that landed, those
# refused with a reason on screen (the ball panel or a notice opened at the
# press), the bubbles popped and fallen, and every panel that opened.
fired=$(shot_frames | awk '$1 >= 60' | wc -l)
refused=$(ui_commands "$out/rehearsal.trace" 60 |
  awk 'NR == FNR { press[$1] = 1; next } ($2 == "GetBallPanelOpen" || $2 == "ShowNotice") && ($1 in press) && !($1 in seen) { seen[$1] = 1; n++ } END { print n + 0 }' \
    <(shot_frames) -)
span_report() {
  awk -v fired="$fired" -v refused="$refused" '
    /^\{"frame":/ { f = $0; sub(/^\{"frame":/, "", f); sub(/,.*/, "", f); if (f + 0 < 60) next }
    /"shot":/ { shots++ }
    /"event":"matched"/ || /"event":"fall"/ {
      ids = $0; sub(/.*"ids":\[/, "", ids); sub(/\].*/, "", ids)
      c = (ids == "") ? 0 : gsub(/,/, ",", ids) + 1
      if ($0 ~ /"matched"/) pops += c; else falls += c
    }
    match($0, /"name":"[A-Za-z_]*"/) {
      name = substr($0, RSTART + 8, RLENGTH - 9)
      if (name ~ /^(Open[A-Za-z_]*|GetBallPanelOpen|ShowFeverPanel|ShowEvaluate)$/) { panels++; what[name]++; if (!(name in first)) first[name] = f }
      if (name == "ShowNotice") notices++
    }
    END {
      printf "%d presses for a shot, %d shots landed, %d refused with the ball panel or a notice; %d bubbles popped, %d fell\n", fired, shots, refused, pops, falls
      line = sprintf("%d panels opened", panels); sep = ": "
      for (k in what) { line = line sep sprintf("%s %d (first at %.1f s)", k, what[k], first[k] / 60); sep = ", " }
      printf "%s; %d notices\n", line, notices
    }' "$out/rehearsal.trace"
}
# Fewer landed shots than presses, beyond what the panels explain, means a
# press found something the script did not expect (a panel left open): the
# run would measure that, not play.
check_shots() {   # $1 landed shots, $2 where
  if [ $((fired - $1)) -gt "$refused" ]; then
    echo "window_play.sh: FAILED: $2 landed $1 of $fired shots, and the ball panel or a notice explains only $refused of the $((fired - $1)) that did not land (see $out)" >&2
    exit 1
  fi
}
check_shots "$rehearsed_shots" "the headless rehearsal"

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
echo "the rehearsal ($rehearsal_passes passes; the script's plan in $plan), in the measured span:"
span_report | sed 's/^/  /'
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
  check_shots "$shots" "window run $r"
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
