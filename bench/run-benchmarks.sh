#!/usr/bin/env bash
# Builds optimised, makes a 250 m granule (5416 x 8120) and a pass four granules long
# with the swath generator, runs the benchmark cases, then times bowmend-cli itself on
# each and reads its peak memory. With Qt, also the window's figures: painting a view
# of a 9320 x 8120 result, and the window's memory with that result loaded;
# and ends with the sweep of the scan-pattern detection over generated swaths and over
# pictures that must give none.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages
command -v /usr/bin/time >/dev/null || install_packages time

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build"
window=false
[ -x "$build/bench/bowmend_window_bench" ] && window=true

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/bowmend-swathgen" --resolution 250m --rows 8120 --supersample 1 "$work/granule.250m.jpg"
"$build/tools/bowmend-swathgen" --resolution 250m --rows 8120 --supersample 1 "$work/granule.bmp"
# A full pass, four granules long: streamed, its memory should stay the granule's.
"$build/tools/bowmend-swathgen" --resolution 250m --rows 32480 --supersample 1 "$work/pass.250m.jpg"
"$build/tools/bowmend-swathgen" --resolution 250m --rows 32480 --supersample 1 "$work/pass.bmp"

BOWMEND_BENCH_JPEG="$work/granule.250m.jpg" BOWMEND_BENCH_BMP="$work/granule.bmp" \
  BOWMEND_BENCH_PASS_JPEG="$work/pass.250m.jpg" BOWMEND_BENCH_PASS_BMP="$work/pass.bmp" \
  "$build/bench/bowmend_bench" --benchmark_filter="${BENCH_FILTER:-.}" "$@"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for input in "$work/granule.250m.jpg" "$work/granule.bmp" "$work/pass.250m.jpg" "$work/pass.bmp"; do
  for run in 1 2 3; do
    /usr/bin/time -f "bowmend-cli $(basename "$input"): %e s wall, %M KiB peak resident" \
      "$build/cli/bowmend-cli" -q --class 250m --phase 3 --geometry "$input"
  done
done

# Finding the scan pattern against correcting the same file.
for run in 1 2 3; do
  /usr/bin/time -f "bowmend-cli --detect granule.250m.jpg: %e s wall, %M KiB peak resident" \
    "$build/cli/bowmend-cli" --detect "$work/granule.250m.jpg"
  /usr/bin/time -f "bowmend-cli granule.250m.jpg (no Geometry): %e s wall, %M KiB peak resident" \
    "$build/cli/bowmend-cli" -q --class 250m --phase 3 "$work/granule.250m.jpg"
done

if $window; then
  (export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config
   "$build/bench/bowmend_window_bench" --benchmark_filter="${BENCH_FILTER:-.}" "$@"
   "$build/bench/bowmend_window_memory" "$work/granule.bmp")
fi

# Science rasters: a whole run on a 2-band 16-bit 250 m GeoTIFF against GDAL reading and
# writing the same file with the same options, a Level 1B field four granules tall
# against one, the 16-bit band pass against memcpy (bench/science-stream.sh).
if [ -x "$build/tools/bowmend-l1bgen" ]; then
  bash bench/science-stream.sh "$build"
fi

# The Python module: the GIL released, and Dask's overhead against bowmend-cli -j 2;
# a lazy array of a four-granule pass on a local cluster against the whole array.
if [ -d "$build/python/bowmend" ]; then
  /usr/bin/python3 bench/python_bench.py "$build" 20
  /usr/bin/python3 bench/dask_array_bench.py "$build" 4
fi

"$build/bench/bowmend-detect-sweep" --count "${SWEEP_COUNT:-200}"
