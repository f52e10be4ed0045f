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
expect_files "$cli" usr/bin/bowmend-cli usr/share/man/man1/bowmend-cli.1.gz \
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
echo "packages look right:"
for deb in "$cli" "$window"; do
  echo "  $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; depends: $(field "$deb" Depends)"
done
