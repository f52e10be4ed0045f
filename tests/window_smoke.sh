#!/usr/bin/env bash
# Starts the real program on a virtual X server with a copy of the sample named on its
# command line (or, with "builtin", on its built-in sample), takes the class the name or
# the pixels give, presses Process, waits for the result file, fits both views to a
# larger window and keeps a screenshot of it. All by keys, as a user without a mouse
# would.
# Usage: window_smoke.sh PROGRAM SAMPLE SCREENSHOT_FOLDER [builtin]. Exit 77: skipped.
set -u
program=$1 sample=$2 shots=$3 mode=${4:-argument}

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$sample" ] || { echo "the built-in sample $sample is missing"; exit 1; }

work=$(mktemp -d)
if [ "$mode" = builtin ]; then
  # The installed sample is the system's: its result goes to the user's pictures.
  input=$sample arguments=()
  export HOME=$work/home
  output=$HOME/Pictures/$(basename "${input%.*}").bowfix.jpg
else
  input=$work/swath.jpg arguments=("$input")
  cp "$sample" "$input"
  output="${input%.*}.bowfix.jpg"
fi
rm -f "$output"
xvfb="" app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Everything the program and the server said, so that a failure on another machine
# can be understood from the test log alone.
show_logs() {
  local log
  for log in app xvfb; do
    [ -e "$work/$log.log" ] || continue
    echo "---- $log.log"
    [ -s "$work/$log.log" ] && cat "$work/$log.log" || echo "(empty)"
  done
}
fail() { echo "$1"; show_logs; exit 1; }
skip() { echo "skipped: $1"; show_logs; exit 77; }

# Polls a command for up to $1 tenths of a second.
within() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Xvfb picks a free display itself, so runs side by side never share one, and writes
# its number only once it accepts connections. By default the server resets whenever
# its last client leaves, and refuses whoever connects during the reset: between two
# xdotool calls, or between the readiness check and the program. -noreset keeps it up.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb=$!
server_up() { kill -0 "$xvfb" 2>/dev/null || skip "Xvfb ended at start"; test -s "$work/display"; }
within 300 server_up || skip "Xvfb gave no display"
export DISPLAY=":$(head -1 "$work/display")"
within 300 xdotool getmouselocation >/dev/null 2>&1 || skip "Xvfb did not answer on $DISPLAY"

export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
"$program" "${arguments[@]}" >"$work/app.log" 2>&1 &
app=$!

window=""
find_window() {
  kill -0 "$app" 2>/dev/null || fail "the program ended before its window appeared"
  window=$(xdotool search --name "MODIS bow-tie remover" 2>/dev/null | head -1)
  [ -n "$window" ]
}
within 600 find_window || fail "the window did not appear"

pixel() { import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 | awk '{print $3}'; }
# The sample has shown once the source view no longer has the window's own colour.
sample_shown() { [ "$(pixel 120 140)" != "$(pixel 2 2)" ]; }
within 300 sample_shown || fail "the sample did not show"

# Without a window manager nobody hands the window the keyboard; take it.
keys() { xdotool windowfocus "$window" 2>/dev/null; sleep 0.2; xdotool key --clearmodifiers "$@"; }

# The built-in sample names its class; a copy without the tag is classified by the
# pixels, whose answer Ctrl+D takes. Then F9 is Process.
[ "$mode" = builtin ] || keys ctrl+d
sleep 0.3
keys F9
within 1200 test -s "$output" || fail "Process wrote no $output"

box=""
find_box() { box=$(xdotool search --name "^Bowmend - Quorvane Software$" 2>/dev/null | head -1); [ -n "$box" ]; }
within 100 find_box || fail "no message box after Process"
xdotool windowfocus "$box" 2>/dev/null
xdotool key --clearmodifiers Return
within 50 bash -c "! xdotool search --name '^Bowmend - Quorvane Software$' >/dev/null 2>&1"

# A window large enough to show the swath, fitted whole into both views (Ctrl+0); the
# views' shape is about the sample's.
xdotool mousemove 0 0
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1000 480
sleep 0.5
import -window "$window" "$work/full-size.png"
keys ctrl+0
sleep 0.5
mkdir -p "$shots"
import -window "$window" "$shots/bowmend-window.png"
echo "screenshot: $shots/bowmend-window.png"
cmp -s "$work/full-size.png" "$shots/bowmend-window.png" && fail "Ctrl+0 changed nothing"

keys ctrl+q   # Close
within 200 bash -c "! kill -0 $app 2>/dev/null" || fail "the window did not close"
wait "$app"
status=$?
app=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ "$(head -c 2 "$output" | od -An -tx1 | tr -d ' ')" = ffd8 ] || fail "$output is no JPEG file"
[ "$mode" != builtin ] || [ ! -e "${input%.*}.bowfix.jpg" ] || fail "a result beside the installed sample"
echo "result: $output"
