#!/usr/bin/env bash
# Usage: completion_check.sh PROGRAM COMPLETION. Every option PROGRAM --help prints is
# completed, class names follow --class, and image files are offered.
set -euo pipefail
program=$1
source "$2"
complete_line() {  # words of the line; the last one is completed
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _bowmend_cli
  printf '%s\n' "${COMPREPLY[@]}"
}
fail() { echo "completion: $*" >&2; exit 1; }
options=$(complete_line bowmend-cli -)
for option in $("$program" --help | grep -oE '(^|[[ |])--?[a-z][a-z-]*' | tr -d '[ |' | sort -u); do
  grep -qx -- "$option" <<<"$options" || fail "option $option is not completed"
done
[ "$(complete_line bowmend-cli --class 1 | tr '\n' ' ')" = "1km " ] || fail "--class 1 does not give 1km"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/a.jpg" "$work/b.BMP" "$work/c.txt" "$work/d.hdf"
mkdir "$work/sub"
got=$(complete_line bowmend-cli "$work/" | sort | tr '\n' ' ')
[ "$got" = "$work/a.jpg $work/b.BMP $work/d.hdf $work/sub " ] || fail "files offered: $got"
