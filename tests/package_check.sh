#!/usr/bin/env bash
# Checks the packages scripts/package.sh built, without installing them: the files they
# hold, their dependency fields, and that the unpacked command line runs.
# Usage: package_check.sh FOLDER-WITH-DEBS
set -euo pipefail
folder=$1
cli=$(ls "$folder"/bowmend-cli_*.deb)
window=$(ls "$folder"/bowmend_*.deb)
python=$(ls "$folder"/python3-bowmend_*.deb)
tools=$(ls "$folder"/bowmend-tools_*.deb)
debs=("$cli" "$window" "$python" "$tools")
fail() { echo "package check: $*" >&2; exit 1; }

expect_files() {
  local deb=$1; shift
  local listing
  listing=$(dpkg-deb -c "$deb")
  for f in "$@"; do
    grep -q " \./${f}\$" <<<"$listing" || fail "$(basename "$deb") lacks $f"
  done
}
expect_files "$cli" usr/bin/bowmend-cli usr/libexec/bowmend/bowmend-gdal-reader \
  usr/share/man/man1/bowmend-cli.1.gz \
  usr/share/bash-completion/completions/bowmend-cli
expect_files "$tools" usr/bin/bowmend-swathgen usr/bin/bowmend-l1bgen \
  usr/share/man/man1/bowmend-swathgen.1.gz usr/share/man/man1/bowmend-l1bgen.1.gz
expect_files "$python" \
  usr/lib/python3/dist-packages/bowmend/__init__.py usr/lib/python3/dist-packages/bowmend/dask.py \
  usr/lib/python3/dist-packages/bowmend/_checks.py usr/lib/python3/dist-packages/bowmend/_layout.py \
  usr/lib/python3/dist-packages/bowmend/py.typed usr/lib/python3/dist-packages/bowmend/_bowmend.pyi
expect_files "$window" usr/bin/bowmend usr/share/man/man1/bowmend.1.gz \
  usr/share/applications/bowmend.desktop usr/share/icons/hicolor/scalable/apps/bowmend.svg \
  usr/share/bowmend/sample.1km.jpg
cli_files=$(dpkg-deb -c "$cli")
grep -q "usr/bin/bowmend\$" <<<"$cli_files" && fail "bowmend-cli holds the window"
grep -q "dist-packages" <<<"$cli_files" && fail "bowmend-cli holds the Python module"
# Debian's policy: the licence and the changelog in every package's doc folder.
for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  expect_files "$deb" "usr/share/doc/$name/copyright" "usr/share/doc/$name/changelog.gz"
done

field() { dpkg-deb -f "$1" "$2"; }
for deb in "${debs[@]}"; do
  for name in Package Version Maintainer Description Depends; do
    [ -n "$(field "$deb" "$name")" ] || fail "$(basename "$deb") has no $name field"
  done
  grep -q "It reads BMP and JPEG images" <<<"$(field "$deb" Description)" &&
    fail "$(basename "$deb") describes the program of an earlier version"
done
for deb in "$cli" "$window" "$python"; do
  grep -q "libjpeg62-turbo" <<<"$(field "$deb" Depends)" ||
    fail "$(basename "$deb") does not depend on libjpeg62-turbo"
done
grep -q "python3-numpy" <<<"$(field "$python" Depends)" || fail "python3-bowmend lacks numpy"
grep -q "bowmend-cli (= " <<<"$(field "$python" Depends)" ||
  fail "python3-bowmend does not depend on bowmend-cli, whose reader it needs"
for recommended in python3-dask python3-distributed python3-xarray; do
  grep -q "$recommended" <<<"$(field "$python" Recommends)" ||
    fail "python3-bowmend does not recommend $recommended"
done
lint=$(lintian --fail-on error "${debs[@]}" 2>&1) || { echo "$lint" >&2; fail "lintian reports errors"; }
grep -q "libqt6widgets6" <<<"$(field "$window" Depends)" || fail "bowmend does not depend on Qt"
grep -q "bowmend-cli (= " <<<"$(field "$window" Depends)" ||
  fail "bowmend does not depend on bowmend-cli, whose reader it needs"
grep -q "libqt6" <<<"$(field "$cli" Depends)" && fail "bowmend-cli depends on Qt"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$unpacked"; done
grep -q "usr/lib/python3/dist-packages/bowmend/_bowmend.*\.so\$" <<<"$(dpkg-deb -c "$python")" ||
  fail "python3-bowmend lacks the Python extension"
for tool in bowmend-swathgen bowmend-l1bgen; do
  "$unpacked/usr/bin/$tool" --help 2>/dev/null | grep -q "^Usage: $tool" ||
    fail "$tool --help does not answer on standard output with success"
done
PYTHONPATH="$unpacked/usr/lib/python3/dist-packages" /usr/bin/python3 -c "import bowmend" ||
  fail "the unpacked Python module does not import"
"$unpacked/usr/bin/bowmend-cli" --version | grep -q "^bowmend-cli $(field "$cli" Version | cut -d- -f1)\$" ||
  fail "the unpacked bowmend-cli does not print its version"
# The unpacked program and module find the unpacked reader, wherever the tree lies: a
# PNG goes through it. (A small grey PNG, made here without any image tool.)
png="$unpacked/grey.png"
/usr/bin/python3 - "$png" <<'EOF'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + bytes(range(16)) for _ in range(8))
header = struct.pack(">IIBBBBB", 16, 8, 8, 0, 0, 0, 0)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                              chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
EOF
env -u BOWMEND_GDAL_READER "$unpacked/usr/bin/bowmend-cli" -q --class 4km "$png" ||
  fail "the unpacked bowmend-cli does not read a PNG through the unpacked reader"
[ -f "$unpacked/grey.bowfix.png" ] || fail "the unpacked bowmend-cli wrote no result"
env -u BOWMEND_GDAL_READER PYTHONPATH="$unpacked/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
  "import bowmend, sys; bowmend.correct_file(sys.argv[1], sys.argv[2], resolution='4km')" \
  "$png" "$unpacked/python.png" || fail "the unpacked Python module does not find the reader"
# Installed and removed for real where this runs as root with BOWMEND_INSTALL_CHECK=1 (the
# test run on its own machine): removal must leave nothing, byte code included.
if [ "${BOWMEND_INSTALL_CHECK:-0}" = 1 ] && [ "$(id -u)" = 0 ]; then
  names=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Package; done)
  # shellcheck disable=SC2086
  dpkg -r $names >/dev/null 2>&1 || true
  dpkg -i "${debs[@]}" >/dev/null || fail "the packages do not install"
  /usr/bin/bowmend-cli --version >/dev/null || fail "the installed bowmend-cli does not run"
  /usr/bin/python3 -c "import bowmend" || fail "the installed module does not import"
  /usr/bin/bowmend-cli -q --class 4km -o "$unpacked/installed.png" "$png" ||
    fail "the installed bowmend-cli does not read a PNG through its reader"
  # shellcheck disable=SC2086
  dpkg -r $names >/dev/null || fail "the packages do not remove"
  for left in /usr/share/bowmend /usr/libexec/bowmend /usr/lib/python3/dist-packages/bowmend \
    /usr/share/doc/bowmend-cli /usr/bin/bowmend-cli /usr/bin/bowmend-swathgen; do
    [ -e "$left" ] && fail "removing the packages left $left behind"
  done
  echo "installed, ran and removed without leaving anything"
fi
echo "packages look right:"
for deb in "${debs[@]}"; do
  echo "  $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; depends: $(field "$deb" Depends)"
done
