#!/usr/bin/env bash
# Makes docs/real-swath-edge.png: the west edge of the real Terra granule in
# tests/data (see its README for the source) before and after the correction, at 100 %.
# Needs ImageMagick (Debian imagemagick) and a build in BUILD (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
granule=tests/data/terra_20110821_1115.png
"$build/cli/bowmend-cli" -q --class 1km --phase 0 -o "$work/fixed.png" "$granule"
font=DejaVu-Sans
crop=360x300+0+420
label() {  # picture text output
  convert "$1" -crop "$crop" +repage -gravity north -background white -splice 0x22 \
    -font "$font" -pointsize 14 -annotate +0+3 "$2" "$3"
}
label "$granule" "before (as scanned)" "$work/before.png"
label "$work/fixed.png" "after: bowmend-cli --class 1km --phase 0" "$work/after.png"
convert "$work/before.png" -background white -gravity east -splice 6x0 "$work/after.png" +append \
  +repage -gravity south -splice 0x36 -font "$font" -pointsize 11 -annotate +0+3 \
  "Terra MODIS 1 km, 2011-08-21 11:15 UTC: the west edge of the swath over the Canary Islands, at 100 %%.
Source: pytroll/python-geotiepoints, doc/source/images/terra_20110821_1115_rednsow.png (Apache License 2.0)" \
  +repage docs/real-swath-edge.png
echo "docs/real-swath-edge.png"
