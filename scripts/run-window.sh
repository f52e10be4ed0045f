#!/usr/bin/env bash
# Builds the program and opens its window, which loads the built-in sample (a generated
# 1 km swath) by itself. Without a display it corrects the sample with bowmend-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages

build=${BOWMEND_BUILD:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target bowmend bowmend-cli bowmend_sample
sample=$build/sample/sample.1km.jpg
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/bowmend"
fi
echo "No display: correcting the built-in sample with bowmend-cli instead of opening the window."
"$build/cli/bowmend-cli" -q --class 1km --geometry "$sample"
echo "The corrected sample is $(pwd)/${sample%.jpg}.bowfix.jpg"
