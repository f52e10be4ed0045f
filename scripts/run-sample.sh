#!/usr/bin/env bash
# Builds the program and corrects its built-in sample, a generated 1 km swath.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --target bowmend-cli bowmend_sample
sample=build/release/sample/sample.1km.bmp
build/release/cli/bowmend-cli --class 1km --geometry "$sample"
echo "The corrected sample is $(pwd)/${sample%.bmp}.bowfix.bmp"
