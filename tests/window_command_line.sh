#!/usr/bin/env bash
# The window's command line: --help and --version answer without a display, the
# toolkit's own options stay the toolkit's, and at most one file is named.
# Usage: window_command_line.sh PROGRAM
set -u
program=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "$1"; cat "$out"; exit 1; }

# Without any display these two must still answer.
for option in --help --version; do
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$option" >"$out" 2>&1 ||
    fail "$option failed without a display"
done
env -u DISPLAY QT_QPA_PLATFORM=xcb "$program" --help | grep -q "^Usage: bowmend \[FILE\]$" ||
  fail "--help names no FILE"

# Wrong command lines end with status 2 and the usage. -platform is taken by the
# toolkit: were it not, it would be the unknown option.
expect_usage() {
  local reason=$1
  shift
  "$program" -platform offscreen "$@" >"$out" 2>&1
  local status=$?
  [ "$status" -eq 2 ] || fail "bowmend $* ended with status $status, not 2"
  grep -q "^bowmend: $reason" "$out" || fail "bowmend $* did not say: $reason"
  grep -q "^Usage: bowmend" "$out" || fail "bowmend $* printed no usage"
}
expect_usage "one file at a time" first.bmp second.bmp
expect_usage "unknown option --bogus" --bogus
expect_usage "unknown option -x" -x first.bmp
expect_usage "one file at a time" -- -first.bmp -second.bmp
echo "the command line is answered as it should be"
