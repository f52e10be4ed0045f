#!/usr/bin/env bash
# Usage: man_page_check.sh PROGRAM PAGE. Fails when an option that PROGRAM --help
# prints is missing from the manual page, or when the page does not render cleanly.
set -euo pipefail
program=$1 page=$2
# The page as a reader sees it, with groff's hyphen escapes resolved.
text=$(sed -e 's/\\-/-/g' "$page")
missing=0
for option in $("$program" --help | grep -oE '(^|[[ |])--?[a-z][a-z-]*' | tr -d '[ |' | sort -u); do
  if ! grep -qE -- "(^|[^a-z-])${option}([^a-z-]|$)" <<<"$text"; then
    echo "$page: option $option from --help is not described" >&2
    missing=1
  fi
done
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 || true)
if [ -n "$warnings" ]; then
  echo "$page: groff warns:" >&2
  echo "$warnings" >&2
  exit 1
fi
exit $missing
