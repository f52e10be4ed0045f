#!/usr/bin/env bash
# Starts the real program on a virtual X server, waits for the built-in sample to show,
# presses Process, waits for the result file and keeps a screenshot of the window.
# Usage: window_smoke.sh PROGRAM SAMPLE SCREENSHOT_FOLDER. Exit 77: skipped.
set -u
program=$1 sample=$2 shots=$3

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$sample" ] || { echo "the built-in sample $sample is missing"; exit 1; }

output="${sample%.*}.bowfix.bmp"
rm -f "$output"
work=$(mktemp -d)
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
"$program" >"$work/app.log" 2>&1 &
app=$!

window=""
find_window() {
  kill -0 "$app" 2>/dev/null || fail "the program ended before its window appeared"
  window=$(xdotool search --name "^MODIS bow-tie remover" 2>/dev/null | head -1)
  [ -n "$window" ]
}
within 600 find_window || fail "the window did not appear"

pixel() { import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 | awk '{print $3}'; }
# The sample has shown once the source view no longer has the window's own colour.
sample_shown() { [ "$(pixel 120 140)" != "$(pixel 2 2)" ]; }
within 300 sample_shown || fail "the built-in sample did not show"

# The sample is a 1 km swath: pick "1km" from the list so that the screenshot shows a
# fitting correction.
xdotool mousemove --window "$window" 44 312 click 1
sleep 0.5
xdotool key Down Down Return
sleep 0.3
xdotool mousemove --window "$window" 432 312 click 1   # Process
within 1200 test -s "$output" || fail "Process wrote no $output"

box=""
find_box() { box=$(xdotool search --name "^Bowmend - Quorvane Software$" 2>/dev/null | head -1); [ -n "$box" ]; }
within 100 find_box || fail "no message box after Process"
xdotool windowfocus "$box" 2>/dev/null
xdotool key --clearmodifiers Return
within 50 bash -c "! xdotool search --name '^Bowmend - Quorvane Software$' >/dev/null 2>&1"

mkdir -p "$shots"
xdotool mousemove 0 0
sleep 0.5
import -window "$window" "$shots/bowmend-window.png"
echo "screenshot: $shots/bowmend-window.png"

xdotool mousemove --window "$window" 656 312 click 1   # Close
within 200 bash -c "! kill -0 $app 2>/dev/null" || fail "the window did not close"
wait "$app"
status=$?
app=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
head -c 2 "$output" | grep -q BM || fail "$output is no BMP file"
echo "result: $output"
