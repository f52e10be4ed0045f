#!/usr/bin/env bash
# Checks the packages scripts/package.sh built, without installing them: the files they
# hold, their dependency fields, and that the unpacked command line runs.
# Usage: package_check.sh FOLDER-WITH-DEBS
set -euo pipefail
folder=$1
cli=$(ls "$folder"/bowmend-cli_*.deb)
window=$(ls "$folder"/bowmend_*.deb)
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
  usr/share/bash-completion/completions/bowmend-cli \
  usr/lib/python3/dist-packages/bowmend/__init__.py usr/lib/python3/dist-packages/bowmend/dask.py \
  usr/lib/python3/dist-packages/bowmend/_checks.py usr/lib/python3/dist-packages/bowmend/_layout.py \
  usr/lib/python3/dist-packages/bowmend/py.typed usr/lib/python3/dist-packages/bowmend/_bowmend.pyi
expect_files "$window" usr/bin/bowmend usr/share/man/man1/bowmend.1.gz \
  usr/share/applications/bowmend.desktop usr/share/icons/hicolor/scalable/apps/bowmend.svg \
  usr/share/bowmend/sample.1km.jpg
cli_files=$(dpkg-deb -c "$cli")
grep -q "usr/bin/bowmend\$" <<<"$cli_files" && fail "bowmend-cli holds the window"

field() { dpkg-deb -f "$1" "$2"; }
for deb in "$cli" "$window"; do
  for name in Package Version Maintainer Description Depends; do
    [ -n "$(field "$deb" "$name")" ] || fail "$(basename "$deb") has no $name field"
  done
  grep -q "libjpeg62-turbo" <<<"$(field "$deb" Depends)" ||
    fail "$(basename "$deb") does not depend on libjpeg62-turbo"
done
grep -q "libqt6widgets6" <<<"$(field "$window" Depends)" || fail "bowmend does not depend on Qt"
grep -q "bowmend-cli (= " <<<"$(field "$window" Depends)" ||
  fail "bowmend does not depend on bowmend-cli, whose reader it needs"
grep -q "libqt6" <<<"$(field "$cli" Depends)" && fail "bowmend-cli depends on Qt"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$cli" "$unpacked"
grep -q "usr/lib/python3/dist-packages/bowmend/_bowmend.*\.so\$" <<<"$cli_files" ||
  fail "bowmend-cli lacks the Python extension"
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
echo "packages look right:"
for deb in "$cli" "$window"; do
  echo "  $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; depends: $(field "$deb" Depends)"
done
