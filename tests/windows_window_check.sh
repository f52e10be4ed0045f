#!/usr/bin/env bash
# bowmend.exe under Wine on a virtual X server, in a scripted session (its --script
# mode: commands given as clicks, drops and menu commands, dialogs answered from the
# script, messages written to a log), against the Linux build's bowmend-cli:
#   - the sample opens at start; Preview; Process writes the same bytes as the Linux
#     command line with the class and phase the window shows;
#   - a BMP dropped, the class, phase and Geometry set, Process and Save As to BMP: the
#     Linux bytes;
#   - a file in a read-only folder: Process says why and offers Save As, whose file has
#     the Linux bytes;
#   - a damaged JPEG and a science file opened: each said, the file shown kept; the
#     science file with the sentence the Windows command line says;
#   - a name outside the ANSI code page opened through the dialog and processed;
#   - a screenshot of the window after Process.
#   windows_window_check.sh LINUX_BUILD WINDOW_EXE CLI_EXE WINE_RUN [SCREENSHOT]
# WINEPREFIX names the prefix to run in (scripts/package-windows.sh makes one).
# Exit 77: no virtual X server here, skipped.
set -uo pipefail
linux=$(realpath "$1")
linux_cli=$linux/cli/bowmend-cli
gen=$linux/tools/bowmend-swathgen
exe=$(realpath "$2")
cli_exe=$(realpath "$3")
wine_run=$(realpath "$4")
screenshot=${5:-}
export LC_ALL=C.UTF-8

for tool in Xvfb import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
source "$(dirname "$0")/wine_checks.sh"
xvfb="" app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  unmount_read_only
  rm -rf "$work"
}
trap cleanup EXIT

# The Unix path of a path the program printed.
upath() { "$wine_run" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
log=$work/session.log
# The log's lines holding TEXT; the lines that begin with it.
logged() { tr -d '\r' <"$log" | grep -F -- "$1"; }
begins() { tr -d '\r' <"$log" | awk -v p="$1" 'index($0, p) == 1'; }
within() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}

# --- Inputs ----------------------------------------------------------------------------
in=$work/in
mkdir -p "$in" "$work/saved" "$work/ro"
"$gen" --resolution 2km --rows 200 --supersample 1 "$in/pass.bmp"
"$gen" --resolution 1km --rows 200 --supersample 1 "$work/ro/swath.1km.jpg"
unicode="Nuit d'été 雪.1km.jpg"
"$gen" --resolution 1km --rows 150 --supersample 1 --grey "$in/$unicode"
printf '\xff\xd8\xff\xdb\x00\x02not a JPEG' >"$in/damaged.jpg"
printf 'II*\x00\x08\x00\x00\x00' >"$in/scene.tif"

make_read_only "$work/ro"

# --- The session -----------------------------------------------------------------------
# The window's settings start from nothing, as on a first start; Wine draws the frame
# itself, since no window manager runs here.
"$wine_run" reg delete 'HKCU\Software\Ardenvale\bowmend' /f >/dev/null 2>&1
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
cat >"$work/script.txt" <<SCRIPT
expect-file sample.1km.jpg
state
click preview
click process
state
signal $(zpath "$work/processed")
waitfor $(zpath "$work/go")
drop $(zpath "$in/pass.bmp")
expect-file pass.bmp
class 2km
phase 7
geometry on
click process
answer $(zpath "$work/saved/pass.bmp")
menu saveas
state
geometry off
class 1km
phase 3
open $(zpath "$work/ro/swath.1km.jpg")
expect-file swath.1km.jpg
answer $(zpath "$work/saved/swath.jpg")
answer 88
click process
state
open $(zpath "$in/damaged.jpg")
state
open $(zpath "$in/scene.tif")
state
open $(zpath "$in/$unicode")
expect-file 雪.1km.jpg
menu process
state
quit
SCRIPT

Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb=$!
within 300 test -s "$work/display" || { echo "skipped: Xvfb gave no display"; exit 77; }
export DISPLAY=":$(head -1 "$work/display")"
# The prefix's desktop process started with the build, on no display; a window asks it
# for its desktop and would wait on it forever. Ended here, it starts again on this one.
"$wine_run" taskkill /f /im explorer.exe >/dev/null 2>&1

start=$(date +%s%N)
"$wine_run" "$exe" --script "$(zpath "$work/script.txt")" --log "$(zpath "$log")" \
  >"$work/app.log" 2>&1 &
app=$!
if within 1200 test -e "$work/processed"; then
  echo "  the window opened the sample in $(( ($(date +%s%N) - start) / 1000000 )) ms" \
       "($(begins started | head -1 | cut -d' ' -f2-) from its own start)"
  if [ -n "$screenshot" ]; then
    read -r left top width height < <(begins "window " | head -1 | cut -d' ' -f2-)
    mkdir -p "$(dirname "$screenshot")"
    import -window root -crop "${width}x${height}+${left}+${top}" +repage "$screenshot" &&
      ok "a screenshot of the window after Process: $screenshot"
  fi
else
  fail "the session did not reach Process of the sample"
fi
touch "$work/go"
closed() { [ -n "$(begins closed)" ]; }
within 1200 closed || fail "the window did not close"
app=""
echo "---- session log"
tr -d '\r' <"$log" | sed 's/^/  /'

# --- What it wrote and said --------------------------------------------------------
# settings N: the class, phase and Geometry of the Nth "class" line as bowmend-cli options.
settings() {
  begins "class " | sed -n "${1}p" | awk '{
    split("250m 500m 1km 2km 4km", names, " ");
    printf "--class %s --phase %s%s", names[$2 + 1], $4, ($6 == "on" ? " --geometry" : "") }'
}
saved() { logged "message information: File saved to: " | sed -n "${1}p" | sed 's/.*File saved to: //'; }
same_as_linux() {  # NAME WINDOW_FILE INPUT OPTIONS OUTPUT_EXTENSION
  local name=$1 file=$2 input=$3 options=$4 ext=$5
  # shellcheck disable=SC2086
  "$linux_cli" -q $options -o "$work/linux.$ext" "$input" 2>"$work/linux.err"
  if [ -f "$file" ] && cmp -s "$file" "$work/linux.$ext"; then
    ok "$name: the Linux command line's bytes ($options)"
  else
    cat "$work/linux.err"
    fail "$name: not the Linux command line's bytes ($options; $file)"
  fi
}

sample_result=$(upath "$(saved 1)")
sample=$(dirname "$exe")/sample.1km.jpg
same_as_linux "the sample's Process" "$sample_result" "$sample" "$(settings 2)" jpg
same_as_linux "a dropped BMP's Process" "$in/pass.bowfix.bmp" "$in/pass.bmp" "$(settings 3)" bmp
same_as_linux "Save As to BMP" "$work/saved/pass.bmp" "$in/pass.bmp" "$(settings 3)" bmp

if [ -n "$how" ]; then
  if logged "Cannot write " | grep -q "swath.1km.bowfix.jpg" &&
     [ "$(ls -A "$work/ro")" = swath.1km.jpg ]; then
    ok "a read-only folder ($how): said, Save As offered, nothing written there"
  else
    fail "a read-only folder ($how)"
  fi
  same_as_linux "Save As from a read-only folder" "$work/saved/swath.jpg" \
    "$work/ro/swath.1km.jpg" "$(settings 4)" jpg
fi

if logged "message error: " | grep -q "damaged.jpg" &&
   [ "$(begins "file " | sed -n 5p)" = "file $(zpath "$work/ro/swath.1km.jpg")" ]; then
  ok "a damaged JPEG: said as an error, the file shown kept"
else
  fail "a damaged JPEG"
fi

"$wine_run" "$cli_exe" "$(zpath "$in/scene.tif")" >/dev/null 2>"$work/science.err"
sentence=$(tr -d '\r' <"$work/science.err" | grep -F scene.tif | sed 's/.*scene\.tif: //' | head -1)
if [ -n "$sentence" ] && logged "message error: " | grep -F scene.tif | grep -qF -- "$sentence" &&
   [ "$(begins "file " | sed -n 6p)" = "file $(zpath "$work/ro/swath.1km.jpg")" ]; then
  ok "a science file: refused with the command line's sentence ($sentence)"
else
  fail "a science file: not refused with the command line's sentence ($sentence)"
fi

same_as_linux "a name outside the ANSI code page" "$in/Nuit d'été 雪.1km.bowfix.jpg" \
  "$in/$unicode" "$(settings 7)" jpg

# What the window keeps between runs, in the registry: its placement (as designed, since
# nothing moved it), the phase and the Geometry box as the session left them, the files
# it opened (the console's code page spoils the name's other characters).
"$wine_run" reg query 'HKCU\Software\Ardenvale\bowmend' 2>/dev/null | tr -d '\r' >"$work/registry"
if grep -qE 'FormLeft +REG_DWORD +0xc0$' "$work/registry" &&
   grep -qE 'FormClientWidth +REG_DWORD +0x2c1$' "$work/registry" &&
   grep -qE 'Phasing +REG_DWORD +0x3$' "$work/registry" &&
   grep -qE 'CorrectGeometry +REG_DWORD +0x0$' "$work/registry" &&
   LC_ALL=C grep -qE "RecentFile1 +REG_SZ +.*Nuit d'.*\.1km\.jpg$" "$work/registry"; then
  ok "the placement, the phase, Geometry and the recent files kept in the registry"
else
  cat "$work/registry"
  fail "what the window keeps in the registry"
fi

if [ -n "$(begins timeout; begins "unknown command")" ]; then fail "the session's commands"; fi

echo "windows_window_check: $passed passed, $failed failed"
[ $failed -eq 0 ]
