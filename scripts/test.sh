#!/usr/bin/env bash
# Installs what the build needs, builds everything from scratch with the sanitizers,
# runs every test, builds and tests the Windows window and command line under Wine, then fuzzes
# each file reader for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages
use_compiler_cache

# Formatting is settled: any file clang-format would change fails the run.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

rm -rf build/test build/fuzz
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOWMEND_SANITIZE=ON
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)"

# The Debian packages, from their own clean optimised build: their contents, lintian, and
# an install and removal that must leave nothing behind.
bash scripts/package.sh >/dev/null
BOWMEND_INSTALL_CHECK=1 bash tests/package_check.sh build/package

# The Windows window and command line, cross-built with mingw-w64 in build/windows: the
# unit tests of the layers under them and their checks against the Linux packages'
# build, under Wine; then their zip.
bash scripts/package-windows.sh --test build/package

# The Python module's tests, on the optimised build (the sanitized one cannot load it
# into an uninstrumented interpreter).
# The reader with faults made on purpose is a program of its own, so the sanitized
# build's serves the tests of a crashing reader.
PYTHONPATH=build/package/python BOWMEND_CLI=build/package/cli/bowmend-cli \
  BOWMEND_SWATHGEN=build/package/tools/bowmend-swathgen \
  BOWMEND_FAULTY_READER=build/test/tests/bowmend-gdal-reader-faults \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBOWMEND_FUZZ=ON -DBOWMEND_FUZZ_SECONDS="${BOWMEND_FUZZ_SECONDS:-30}"
cmake --build build/fuzz
ctest --test-dir build/fuzz --output-on-failure -j "$(nproc)"
