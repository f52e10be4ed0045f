#!/usr/bin/env bash
# Science rasters streamed by rows, each figure beside its reference measured in the same
# run, taking turns, so that a machine busy with other work weighs on both alike:
# - the 2-band 16-bit 250 m GeoTIFF (5416 x 8120, tiled, DEFLATE): bowmend-cli against
#   gdal_translate writing the same file with the same creation options;
# - the MODIS L1B-like HDF4 field of four granules' height against one granule's;
# - the 16-bit band pass against a memcpy of the band, two threads.
# Peak memory is what /usr/bin/time reports: the larger of bowmend-cli and its GDAL
# reader's process. Usage: bench/science-stream.sh [BUILD] (default build/bench, built
# by run-benchmarks.sh); RUNS=N turns (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
runs=${RUNS:-3}
source scripts/packages.sh
command -v /usr/bin/time >/dev/null || install_packages time
# gdal_translate, for the comparison only.
command -v gdal_translate >/dev/null || install_packages gdal-bin
[ -x "$build/tools/bowmend-l1bgen" ] || { echo "no bowmend-l1bgen in $build (HDF-EOS2?)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli=$build/cli/bowmend-cli
field() { echo "HDF4_EOS:EOS_SWATH:\"$1\":MODIS_SWATH_Type_L1B:EV_250_RefSB"; }
"$build/tools/bowmend-l1bgen" --scans 203 "$work/granule.hdf"
"$build/tools/bowmend-l1bgen" --scans 812 "$work/pass.hdf"
# The field as a plain tiled DEFLATE GeoTIFF: class 4km has no bands, so it is copied.
"$cli" -q --class 4km -o "$work/science.tif" "$(field "$work/granule.hdf")"

# measure LABEL COMMAND...: one line "LABEL seconds KiB".
measure() {
  local label=$1
  shift
  /usr/bin/time -o "$work/time" -f "%e %M" "$@" >/dev/null
  echo "$label $(cat "$work/time")" >>"$work/figures"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for ((run = 1; run <= runs; run++)); do
  measure gdal_translate gdal_translate -q -co TILED=YES -co COMPRESS=DEFLATE -co PREDICTOR=2 \
    -co BIGTIFF=IF_SAFER -co INTERLEAVE=BAND "$work/science.tif" "$work/copy.tif"
  # bowmend-cli lets GDAL compress on the file's threads (GDAL_NUM_THREADS; the same
  # bytes): gdal_translate allowed as much, beside the plain one.
  measure gdal_translate-2t gdal_translate -q --config GDAL_NUM_THREADS 2 -co TILED=YES \
    -co COMPRESS=DEFLATE -co PREDICTOR=2 -co BIGTIFF=IF_SAFER -co INTERLEAVE=BAND \
    "$work/science.tif" "$work/copy.tif"
  measure bowmend-geotiff "$cli" -q --class 250m --phase 0 -o "$work/fixed.tif" "$work/science.tif"
  measure bowmend-granule "$cli" -q -o "$work/granule.tif" "$(field "$work/granule.hdf")"
  measure bowmend-pass "$cli" -q -o "$work/pass.tif" "$(field "$work/pass.hdf")"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# The median of each, and the ratios the issue asks for.
awk '
  { t[$1] = t[$1] " " $2; m[$1] = m[$1] " " $3 }
  function median(list,   a, n, i, j, x) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    for (k in t) { T[k] = median(t[k]); M[k] = median(m[k]) }
    for (k in t) printf "%-16s %7.2f s wall, %7.0f KiB peak (median of %d)\n", k, T[k], M[k], split(t[k], x, " ")
    printf "bowmend-cli / gdal_translate, 2-band 16-bit GeoTIFF: %.2fx the time (%.2fx against GDAL on two threads), %.0f MB peak\n", T["bowmend-geotiff"] / T["gdal_translate"], T["bowmend-geotiff"] / T["gdal_translate-2t"], M["bowmend-geotiff"] / 1024
    printf "L1B field, four granules / one: %.2fx the time, %.2fx the peak memory\n", T["bowmend-pass"] / T["bowmend-granule"], M["bowmend-pass"] / M["bowmend-granule"]
  }' "$work/figures"

# The band pass against memcpy, the least of ten repetitions each.
"$build/bench/bowmend_bench" --benchmark_filter='BM_MemcpySampleGranule|BM_SampleBandPass/2' \
  --benchmark_repetitions=10 --benchmark_format=csv 2>/dev/null |
  awk -F, 'NR > 1 && $1 !~ /_(mean|median|stddev|cv)"?$/ {
      gsub(/"/, "", $1); if (!($1 in r) || $3 < r[$1]) r[$1] = $3 }
    END {
      for (k in r) printf "%-40s %7.2f ms (least of 10)\n", k, r[k]
      printf "16-bit band pass, 2 threads / memcpy of the band: %.2fx\n",
        r["BM_SampleBandPass/2/real_time"] / r["BM_MemcpySampleGranule/real_time"] }'
