#!/usr/bin/env bash
# Builds the window bowmend.exe and the command line bowmend-cli.exe for Windows with
# Debian's mingw-w64 and packs them with the guides as text:
#   build/windows/bowmend-VERSION-windows-ARCH.zip
#     bowmend-VERSION-windows-ARCH/bowmend.exe       (the window; static: no DLL needed)
#     bowmend-VERSION-windows-ARCH/bowmend-cli.exe   (the command line; static)
#     bowmend-VERSION-windows-ARCH/sample.1km.jpg    (the sample the window opens at start)
#     bowmend-VERSION-windows-ARCH/README.txt        (docs/windows.md, docs/command-line.md)
#     bowmend-VERSION-windows-ARCH/LICENSE.txt
# The programs read and write BMP and JPEG (no GDAL, no Qt). libjpeg-turbo for Windows
# is built here from Debian's own source package of the version the Linux build uses.
# The sample is made by the swath generator built for Windows, run under Wine.
#
#   bash scripts/package-windows.sh                 # x86_64, the programs and the zip
#   bash scripts/package-windows.sh --test [LINUX]  # the same build with the unit tests,
#       run under Wine with the command line's and the window's checks against the Linux
#       build in LINUX (default build/package, which scripts/package.sh makes), then the zip
#   --arch i686                                     # the 32-bit programs and their zip,
#       untested: their tests would need Wine's 32-bit loader. Its sample is the x86_64
#       build's, so that build comes first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

arch=x86_64
test=false
linux=build/package
while (($# > 0)); do
  case "$1" in
    --test) test=true; shift; if (($# > 0)) && [[ $1 != --* ]]; then linux=$1; shift; fi ;;
    --arch) arch=${2:-}; shift 2 || true ;;
    *) echo "usage: $0 [--arch x86_64|i686] [--test [LINUX_BUILD]]" >&2; exit 2 ;;
  esac
done
case $arch in
  x86_64) install_packages "${BOWMEND_WINDOWS_PACKAGES[@]}" ;;
  i686)
    if $test; then
      echo "$0: the 32-bit programs are built untested: their tests need Wine's 32-bit loader" >&2
      exit 2
    fi
    if [ ! -f build/windows/x86_64/win32/sample.1km.jpg ]; then
      echo "$0: the 32-bit zip takes the x86_64 build's sample: run $0 first" >&2
      exit 2
    fi
    install_packages "${BOWMEND_WINDOWS_PACKAGES[@]}" "${BOWMEND_WINDOWS_I686_PACKAGES[@]}" ;;
  *) echo "$0: no such architecture: $arch (x86_64 or i686)" >&2; exit 2 ;;
esac
if $test && [ ! -x "$linux/cli/bowmend-cli" ]; then
  echo "No Linux build in $linux to compare with: run scripts/package.sh first" >&2
  exit 2
fi

top=$(pwd)
out=build/windows
toolchain=$top/cmake/mingw-w64-$arch.cmake
mkdir -p "$out"
stamp() { printf '[windows %s] %s\n' "$(date +%T)" "$*"; }

# --- libjpeg-turbo from Debian's source package --------------------------------------
# The version of the Linux build's libjpeg, fetched as Debian's signed source through
# apt, with lists of its own (the machine's deb lines as deb-src) so that the machine's
# apt configuration stays as it was. Built once per version and target, then kept.
jpeg_version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev)
jpeg=$top/$out/libjpeg-turbo-${jpeg_version#*:}-$arch
if [ ! -f "$jpeg/lib/libjpeg.a" ]; then
  stamp "libjpeg-turbo $jpeg_version from Debian's source package"
  src=$top/$out/jpeg-source
  rm -rf "$src" "$jpeg"
  mkdir -p "$src/apt/parts" "$src/apt/lists/partial" "$src/apt/cache/archives/partial"
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # deb822 stanzas of Debian's archive, as deb-src.
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /debian-archive-keyring/ && /(^|\n)Types:([^\n]* )?deb([ \n]|$)/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done
  } >"$src/apt/parts/debian-src.sources"
  {
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
    done
  } >"$src/apt/parts/debian-src.list"
  apt_private=(-o "Dir::Etc::SourceParts=$src/apt/parts" -o Dir::Etc::SourceList=/dev/null
               -o "Dir::State::Lists=$src/apt/lists" -o "Dir::Cache=$src/apt/cache" -qq)
  [ "$(id -u)" -ne 0 ] || apt_private+=(-o APT::Sandbox::User=root)
  apt-get "${apt_private[@]}" update
  (cd "$src" && apt-get "${apt_private[@]}" source "libjpeg-turbo=$jpeg_version" >/dev/null)
  # SIMD as in Debian's amd64 and i386 builds, so the Windows program's JPEG bytes are
  # the Linux build's.
  cmake -S "$src"/libjpeg-turbo-*/ -B "$src/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON -DCMAKE_INSTALL_PREFIX="$jpeg" \
    >"$src/build.log" 2>&1 &&
    cmake --build "$src/build" --target jpeg-static >>"$src/build.log" 2>&1 ||
    { cat "$src/build.log"; exit 1; }
  mkdir -p "$jpeg/include" "$jpeg/lib"
  cp "$src"/libjpeg-turbo-*/{jpeglib.h,jerror.h,jmorecfg.h} "$src/build/jconfig.h" "$jpeg/include/"
  cp "$src/build/libjpeg.a" "$jpeg/lib/"
  rm -rf "$src"
fi

# --- A Wine prefix ------------------------------------------------------------------
# One for the run, made here and removed at the end, with its server kept up between
# the programs so that each start costs a fraction of a second: the build runs the
# swath generator in it for the sample, the tests run everything else.
export WINEPREFIX=$top/$out/wine-$arch
export LC_ALL=C.UTF-8  # Wine turns arguments and file names into UTF-16 by the locale
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
stamp "a Wine prefix"
wineserver --persistent  # started first: wineboot and every program then use it
stop_wine() { wineserver --kill || true; rm -rf "$WINEPREFIX"; }
trap stop_wine EXIT
WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1

# --- The programs (and with --test, the unit tests) ---------------------------------
build=$out/$arch
stamp "bowmend.exe and bowmend-cli.exe for $arch"
# The swath generator makes the sample where Wine runs the build's programs.
tools=$([ "$arch" = x86_64 ] && echo ON || echo OFF)
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=$($test && echo ON || echo OFF) \
  -DBOWMEND_WINDOW=OFF -DBOWMEND_GDAL=OFF -DBOWMEND_PYTHON=OFF -DBOWMEND_TOOLS=$tools \
  -DJPEG_INCLUDE_DIR="$jpeg/include" -DJPEG_LIBRARY="$jpeg/lib/libjpeg.a" \
  -DBOWMEND_LINUX_BUILD="$($test && realpath "$linux" || true)" >/dev/null
cmake --build "$build"
for program in cli/bowmend-cli.exe win32/bowmend.exe; do
  "${BOWMEND_MINGW_STRIP:-$arch-w64-mingw32-strip}" "$build/$program"
done

# --- Under Wine ----------------------------------------------------------------------
if $test; then
  stamp "the unit tests, the command line's and the window's checks under Wine"
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi

# --- The zip -------------------------------------------------------------------------
version=$(sed -n 's/^project(Bowmend VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=bowmend-$version-windows-$arch
rm -rf "${out:?}/$name" "$out/$name.zip"
mkdir -p "$out/$name"
cp "$build/win32/bowmend.exe" "$build/cli/bowmend-cli.exe" "$out/x86_64/win32/sample.1km.jpg" \
  "$out/$name/"
# The Windows guide, then the command line's, with Windows line ends; the licence.
cat docs/windows.md docs/command-line.md | sed 's/$/\r/' >"$out/$name/README.txt"
sed 's/$/\r/' LICENSE >"$out/$name/LICENSE.txt"
(cd "$out" && zip -q -X -r "$name.zip" "$name")
stamp "$out/$name.zip"
unzip -l "$out/$name.zip"
