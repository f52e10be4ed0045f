#!/usr/bin/env bash
# Builds the Debian packages from a clean, optimised build: bowmend (the window) and
# bowmend-cli (the command line). They land in build/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages

build=${BOWMEND_PACKAGE_BUILD:-build/package}
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build"
(cd "$build" && cpack -G DEB)
ls -l "$build"/*.deb
