#!/usr/bin/env bash
# bowmend-cli.exe under Wine against the Linux build's bowmend-cli:
#   - the same bytes, lines and exit status for BMP and JPEG swaths of three classes,
#     colour and grey, with every option set scripts/output-hashes.sh uses, and the same
#     --detect lines;
#   - names outside the ANSI code page: arguments, -o, --files-from, wildcards the
#     program expands itself, and Windows paths with a drive and backslashes;
#   - the atomic replacement of an existing output, which a failed run leaves alone, and
#     a read-only output file, which Windows keeps; device names (NUL.bmp) as outputs;
#   - a read-only output folder: a read-only bind mount where this runs as root (which
#     POSIX permissions do not stop), else a folder without write permission.
# Wine cannot model Windows' access control lists: a folder a Windows ACL denies reaches
# the program as the same "cannot create" failure, but here it is the Unix refusal
# under Wine that says so. Nor a folder's read-only attribute, which Windows itself
# ignores for folders.
#   windows_cli_check.sh LINUX_BUILD WINDOWS_CLI WINE_RUN
# WINEPREFIX names the prefix to run in (scripts/package-windows.sh makes one).
set -uo pipefail
linux=$(realpath "$1")
linux_cli=$linux/cli/bowmend-cli
gen=$linux/tools/bowmend-swathgen
exe=$(realpath "$2")
wine_run=$(realpath "$3")
export LC_ALL=C.UTF-8

work=$(mktemp -d)
source "$(dirname "$0")/wine_checks.sh"
cleanup() {
  unmount_read_only
  rm -rf "$work"
}
trap cleanup EXIT

win() { "$wine_run" "$exe" "$@"; }
same_files() {  # a b: the same bytes
  cmp -s "$1" "$2"
}
# The folder's names, one a line.
names() { (cd "$1" && ls -A); }

# --- Inputs ----------------------------------------------------------------------------
mkdir -p "$work/in"
for cls in 250m 1km 2km; do
  rows=$([ $cls = 250m ] && echo 320 || echo 200)
  for kind in bmp jpg; do
    "$gen" --resolution $cls --rows "$rows" --supersample 1 "$work/in/colour.$cls.$kind"
    "$gen" --resolution $cls --rows "$rows" --supersample 1 --grey --crop-left 17 \
      "$work/in/grey.$cls.$kind"
  done
done

# --- The same results ------------------------------------------------------------------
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
  "-j 2 --geometry"
)
for i in "${!options[@]}"; do
  o=${options[$i]}
  for side in lin win; do
    mkdir -p "$work/$side/$i"
    cp "$work"/in/* "$work/$side/$i/"
  done
  # shellcheck disable=SC2086
  (cd "$work/lin/$i" && "$linux_cli" $o *.bmp *.jpg >"$work/lin.$i.out" 2>"$work/lin.$i.err")
  echo $? >"$work/lin.$i.status"
  # shellcheck disable=SC2086
  (cd "$work/win/$i" && win $o *.bmp *.jpg >"$work/win.$i.out" 2>"$work/win.$i.err")
  echo $? >"$work/win.$i.status"
  # Lines end in CR LF on Windows; with -j they come in any order.
  for side in lin win; do
    for s in out err; do tr -d '\r' <"$work/$side.$i.$s" | sort >"$work/$side.$i.$s.sorted"; done
  done
  what="[${o:-no options}]"
  if ! cmp -s "$work/lin.$i.status" "$work/win.$i.status"; then
    fail "$what exit status $(cat "$work/lin.$i.status") on Linux, $(cat "$work/win.$i.status") on Windows"
  elif ! diff -u "$work/lin.$i.out.sorted" "$work/win.$i.out.sorted" ||
       ! diff -u "$work/lin.$i.err.sorted" "$work/win.$i.err.sorted"; then
    fail "$what the lines differ"
  elif ! diff -r "$work/lin/$i" "$work/win/$i" >"$work/diff.$i"; then
    cat "$work/diff.$i"
    fail "$what the results differ"
  else
    ok "$what the same $(ls "$work/win/$i" | grep -c bowfix) results, lines and exit status"
  fi
done

(cd "$work/in" && "$linux_cli" --detect *.bmp *.jpg >"$work/lin.detect")
(cd "$work/in" && win --detect *.bmp *.jpg | tr -d '\r' >"$work/win.detect")
if diff -u "$work/lin.detect" "$work/win.detect"; then
  ok "--detect: the same $(wc -l <"$work/win.detect") lines"
else
  fail "--detect: the lines differ"
fi

# The Linux results to hold the rest against, from the runs above.
geometry=3  # "--geometry"
plain=0     # no options
[ "${options[$geometry]}" = "--geometry" ] && [ -z "${options[$plain]}" ] || fail "option indexes"

# --- Names outside the ANSI code page --------------------------------------------------
u="$work/Ünïcødé 雪"
mkdir -p "$u"
cp "$work/in/colour.1km.jpg" "$u/swath é 東京 🛰.1km.jpg"
cp "$work/in/colour.250m.bmp" "$u/ø 北.250m.bmp"
(cd "$work" && win --geometry "Ünïcødé 雪/swath é 東京 🛰.1km.jpg" "Ünïcødé 雪/ø 北.250m.bmp" \
  >"$work/unicode.out" 2>&1)
status=$?
if [ $status -eq 0 ] &&
   same_files "$u/swath é 東京 🛰.1km.bowfix.jpg" "$work/lin/$geometry/colour.1km.bowfix.jpg" &&
   same_files "$u/ø 北.250m.bowfix.bmp" "$work/lin/$geometry/colour.250m.bowfix.bmp" &&
   tr -d '\r' <"$work/unicode.out" | grep -qxF "File saved to: Ünïcødé 雪/swath é 東京 🛰.1km.bowfix.jpg"; then
  ok "non-ASCII names: results beside the inputs, the Linux bytes, the names in the lines"
else
  cat "$work/unicode.out"; ls -la "$u"
  fail "non-ASCII names (status $status)"
fi

(cd "$work/lin/$plain" && "$linux_cli" -q -o "$work/lin.as.bmp" colour.1km.jpg)
win -q -o "$(zpath "$u/résultat 雪.bmp")" "$(zpath "$u/swath é 東京 🛰.1km.jpg")"
status=$?
if [ $status -eq 0 ] && same_files "$u/résultat 雪.bmp" "$work/lin.as.bmp"; then
  ok "-o with a non-ASCII name and drive-and-backslash paths: the Linux bytes"
else
  fail "-o with a non-ASCII name (status $status)"
fi

rm -f "$u"/*.bowfix.*
printf 'Ünïcødé 雪/swath é 東京 🛰.1km.jpg\r\nÜnïcødé 雪/ø 北.250m.bmp\r\n' >"$u/liste ü.txt"
(cd "$work" && win -q --geometry --files-from "Ünïcødé 雪/liste ü.txt")
status=$?
if [ $status -eq 0 ] &&
   same_files "$u/swath é 東京 🛰.1km.bowfix.jpg" "$work/lin/$geometry/colour.1km.bowfix.jpg" &&
   same_files "$u/ø 北.250m.bowfix.bmp" "$work/lin/$geometry/colour.250m.bowfix.bmp"; then
  ok "--files-from: a list with a non-ASCII name, of non-ASCII names with CR LF line ends"
else
  fail "--files-from with non-ASCII names (status $status)"
fi

# Quoted, so that the program itself expands them, as under cmd.exe and PowerShell.
rm -f "$u"/*.bowfix.*
(cd "$work" && win --detect "Ünïcødé 雪/*.jpg" "Ünïcødé 雪/? 北*" "Ünïcødé 雪/none*.jpg" \
  >"$work/wild.out" 2>"$work/wild.err")
status=$?
(cd "$work/in" && "$linux_cli" --detect colour.1km.jpg colour.250m.bmp) |
  sed -e 's|^colour.1km.jpg|Ünïcødé 雪/swath é 東京 🛰.1km.jpg|' \
      -e 's|^colour.250m.bmp|Ünïcødé 雪/ø 北.250m.bmp|' >"$work/wild.expected"
if [ $status -eq 1 ] && tr -d '\r' <"$work/wild.out" | diff -u "$work/wild.expected" - &&
   tr -d '\r' <"$work/wild.err" | grep -qxF "bowmend-cli: Ünïcødé 雪/none*.jpg: no such file"; then
  ok "wildcards: expanded by the program, a pattern matching nothing named as it is"
else
  cat "$work/wild.out" "$work/wild.err"
  fail "wildcards (status $status)"
fi

# --- Atomic replacement ----------------------------------------------------------------
a="$work/atomic"
mkdir -p "$a"
cp "$work/in/colour.1km.jpg" "$a/in.jpg"
printf 'old result' >"$a/out.jpg"
win -q -o "$a/out.jpg" "$a/in.jpg"
status=$?
if [ $status -eq 0 ] && same_files "$a/out.jpg" "$work/lin/$plain/colour.1km.bowfix.jpg" &&
   [ "$(names "$a" | tr '\n' ' ')" = "in.jpg out.jpg " ]; then
  ok "an existing output is replaced by the Linux bytes, nothing else left in the folder"
else
  names "$a"
  fail "replacing an existing output (status $status)"
fi

printf '\xff\xd8\xff\xdb\x00\x02not a JPEG' >"$a/broken.jpg"
cp "$a/out.jpg" "$work/before.jpg"
win -q -o "$a/out.jpg" "$a/broken.jpg" 2>"$work/broken.err"
status=$?
if [ $status -eq 1 ] && same_files "$a/out.jpg" "$work/before.jpg" &&
   [ "$(names "$a" | tr '\n' ' ')" = "broken.jpg in.jpg out.jpg " ]; then
  ok "a run that fails leaves the existing output as it was, and no temporary file"
else
  cat "$work/broken.err"; names "$a"
  fail "a failed run and the existing output (status $status)"
fi

printf 'kept' >"$a/kept.jpg"
chmod a-w "$a/kept.jpg"  # Wine shows it to Windows as a read-only file
win -q -o "$a/kept.jpg" "$a/in.jpg" 2>"$work/kept.err"
status=$?
if [ $status -eq 1 ] && [ "$(cat "$a/kept.jpg")" = kept ] &&
   tr -d '\r' <"$work/kept.err" | grep -qF "kept.jpg\". Permission denied"; then
  ok "a read-only output file is refused as a matter of permission and kept"
else
  cat "$work/kept.err"
  fail "a read-only output file (status $status)"
fi

# Windows keeps device names in every folder: refused before the input is read, so a
# missing input is not what the run speaks of.
for device in NUL.bmp con.jpg Lpt1.jpg; do
  win -q -o "$a/$device" "$a/missing.jpg" 2>"$work/device.err"
  status=$?
  if [ $status -eq 1 ] && tr -d '\r' <"$work/device.err" | grep -qF "is a device, not a file" &&
     ! grep -q "no such file" "$work/device.err"; then
    ok "-o $device: refused as a device before the input is read"
  else
    cat "$work/device.err"
    fail "-o $device (status $status)"
  fi
done

# --- A read-only output folder ---------------------------------------------------------
ro="$work/read-only"
mkdir -p "$ro"
cp "$work/in/colour.1km.jpg" "$ro/in.1km.jpg"
make_read_only "$ro"
if [ -z "$how" ]; then
  echo "skipped - a read-only output folder: as root, and no read-only mount could be made"
else
  before=$(names "$ro")
  win "$ro/in.1km.jpg" >"$work/ro.out" 2>"$work/ro.err"
  status=$?
  "$linux_cli" "$ro/in.1km.jpg" >/dev/null 2>"$work/ro.linux.err"
  linux_status=$?
  win -o "$(zpath "$ro/named.jpg")" "$(zpath "$work/in/colour.1km.jpg")" >/dev/null 2>>"$work/ro.err"
  named_status=$?
  if [ $status -eq 1 ] && [ $linux_status -eq 1 ] && [ $named_status -eq 1 ] &&
     [ "$(names "$ro")" = "$before" ] && grep -q "Cannot create file" "$work/ro.err"; then
    ok "a read-only output folder ($how): refused as on Linux, nothing written"
  else
    cat "$work/ro.out" "$work/ro.err" "$work/ro.linux.err"; names "$ro"
    fail "a read-only output folder ($how; status $status, $named_status, Linux $linux_status)"
  fi
  tr -d '\r' <"$work/ro.err" | sed 's/^/  Windows says: /'
fi

echo "windows_cli_check: $passed passed, $failed failed"
[ $failed -eq 0 ]
