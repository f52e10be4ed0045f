#!/usr/bin/env bash
# Builds optimised, makes a 250 m granule (5416 x 8120) with the swath generator, runs
# the benchmark cases, then times bowmend-cli itself and reads its peak memory, and
# ends with the sweep of the scan-pattern detection over generated swaths.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages
command -v /usr/bin/time >/dev/null || apt-get install -y -qq time

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target bowmend_bench bowmend-cli bowmend-swathgen bowmend-detect-sweep

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/bowmend-swathgen" --resolution 250m --rows 8120 --supersample 1 "$work/granule.250m.jpg"
"$build/tools/bowmend-swathgen" --resolution 250m --rows 8120 --supersample 1 "$work/granule.bmp"

BOWMEND_BENCH_JPEG="$work/granule.250m.jpg" BOWMEND_BENCH_BMP="$work/granule.bmp" \
  "$build/bench/bowmend_bench" --benchmark_filter="${BENCH_FILTER:-.}" "$@"

for input in "$work/granule.250m.jpg" "$work/granule.bmp"; do
  for run in 1 2 3; do
    /usr/bin/time -f "bowmend-cli $(basename "$input"): %e s wall, %M KiB peak resident" \
      "$build/cli/bowmend-cli" -q --class 250m --phase 3 --geometry "$input"
  done
done

"$build/bench/bowmend-detect-sweep" --count "${SWEEP_COUNT:-200}"
