#!/usr/bin/env bash
# Prints a SHA-256 for every output of a fixed set of inputs and option sets, from the
# build in BUILD (default build/release). Refactoring must not change a line: run it on
# the build before and after and compare the two listings with diff.
#   bash scripts/output-hashes.sh build/release > before.txt
set -euo pipefail
build=${1:-build/release}
cli=$build/cli/bowmend-cli
gen=$build/tools/bowmend-swathgen
l1b=$build/tools/bowmend-l1bgen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

options=(
  ""
  "--class 1km"
  "--class 250m --phase 0"
  "--geometry"
  "--preview"
  "--nearest"
  "--class 2km --phase 7 --geometry --nearest"
  "--class 500m --phase 39 --preview --geometry"
  "--class 4km"
  "--class detect"
  "--phase detect --class 1km"
)

hash_run() {  # label input options...
  local label=$1 input=$2
  shift 2
  local out="$work/out.${input##*.}"
  case "$input" in *.hdf*|*EV_*) out="$work/out.tif" ;; esac
  rm -f "$out"
  if "$cli" -q "$@" -o "$out" "$input" 2>"$work/err"; then
    echo "$label [$*]: $(sha256sum <"$out" | cut -c1-16) $(wc -c <"$work/err")"
  else
    echo "$label [$*]: failed: $(head -c 200 "$work/err")"
  fi
}

for cls in 250m 1km 2km; do
  rows=$([ $cls = 250m ] && echo 320 || echo 200)
  for kind in bmp jpg; do
    "$gen" --resolution $cls --rows $rows --supersample 1 "$work/colour.$cls.$kind"
    "$gen" --resolution $cls --rows $rows --supersample 1 --grey --crop-left 17 \
      "$work/grey.$cls.$kind"
  done
done
for f in "$work"/colour.* "$work"/grey.*; do
  for o in "${options[@]}"; do
    # shellcheck disable=SC2086
    hash_run "$(basename "$f")" "$f" $o
  done
done
hash_run sample "$build/sample/sample.1km.jpg"

if [ -x "$l1b" ]; then
  "$l1b" --scans 12 "$work/granule.hdf"
  for field in EV_250_RefSB EV_500_RefSB EV_1KM_RefSB; do
    name="HDF4_EOS:EOS_SWATH:\"$work/granule.hdf\":MODIS_SWATH_Type_L1B:$field"
    for o in "" "--geometry" "--nearest --phase 5" "--class 2km --preview" "--class detect"; do
      # shellcheck disable=SC2086
      hash_run "$field" "$name" $o
    done
    "$cli" -q --class 4km -o "$work/$field.tif" "$name"
    for o in "--class 250m --phase 0" "--geometry --class 500m" "--class 1km --nearest"; do
      # shellcheck disable=SC2086
      hash_run "$field.tif" "$work/$field.tif" $o
    done
  done
fi

if [ -d "$build/python/bowmend" ]; then
  PYTHONPATH=$build/python /usr/bin/python3 - <<'EOF'
import hashlib, warnings
import numpy as np, bowmend
warnings.simplefilter("ignore")
rng = np.random.default_rng(7)
cases = {
    "u8": rng.integers(0, 255, (120, 300, 3), dtype=np.uint8),
    "u16": rng.integers(0, 65535, (120, 300, 2), dtype=np.uint16),
    "i16": rng.integers(-3000, 3000, (120, 300), dtype=np.int16),
    "f32": rng.normal(size=(120, 300, 2)).astype(np.float32),
}
cases["f32"][5, 7, 0] = np.nan
for name, a in cases.items():
    for kw in ({"resolution": "1km"}, {"resolution": "2km", "phase": 4, "geometry": True},
               {"resolution": "500m", "nearest": True, "fill": 0.0},
               {"resolution": "1km", "preview": True, "valid_range": (0, 40000)}):
        if name == "u8" and "fill" in kw:
            continue
        out = np.ascontiguousarray(bowmend.correct(a, **kw))
        print("python", name, sorted(kw.items()), hashlib.sha256(out.tobytes()).hexdigest()[:16])
EOF
fi
