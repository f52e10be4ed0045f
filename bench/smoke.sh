#!/usr/bin/env bash
# Runs every benchmark case once on a granule of a few rows:
# usage smoke.sh BENCH SWATHGEN [WINDOW_BENCH WINDOW_MEMORY]
set -euo pipefail
bench=$1 swathgen=$2 window_bench=${3:-} window_memory=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$swathgen" --resolution 250m --rows 48 --supersample 1 "$work/granule.250m.jpg"
"$swathgen" --resolution 250m --rows 48 --supersample 1 "$work/granule.bmp"
BOWMEND_BENCH_ROWS=48 BOWMEND_BENCH_JPEG="$work/granule.250m.jpg" \
  BOWMEND_BENCH_BMP="$work/granule.bmp" BOWMEND_BENCH_PASS_JPEG="$work/granule.250m.jpg" \
  BOWMEND_BENCH_PASS_BMP="$work/granule.bmp" TMPDIR="$work" \
  "$bench" --benchmark_min_time=0.001 | tee "$work/log"
! grep -q "ERROR OCCURRED" "$work/log"
[ -n "$window_bench" ] || exit 0
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config
BOWMEND_BENCH_ROWS=48 "$window_bench" --benchmark_min_time=0.001 | tee "$work/log"
! grep -q "ERROR OCCURRED" "$work/log"
"$window_memory" "$work/granule.bmp" | tee "$work/log"
grep -q "^result 9320 x 48$" "$work/log"
