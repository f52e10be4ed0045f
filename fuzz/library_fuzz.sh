#!/usr/bin/env bash
# Fuzzes a target whose inputs also reach third-party parsers (GDAL's drivers, HDF5):
# their crashes are what the program isolates in the reader's process, so they are
# noted and fuzzing goes on; a crash whose innermost frame is our own code fails the run.
# Usage: library_fuzz.sh SOURCE-TREE ARTIFACT-FOLDER FUZZER LIBFUZZER-ARGUMENTS...
set -uo pipefail
tree=$1 artifacts=$2 fuzzer=$3
shift 3
rm -rf "$artifacts"
mkdir -p "$artifacts"
"$fuzzer" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
  -artifact_prefix="$artifacts/" "$@"
fuzzed=$?
# Whether a frame's source file is one of ours, known by its place in the tree: objects
# from the compiler cache may name the folder of another checkout.
in_tree() {
  local path=$1
  while :; do
    if [[ $path =~ ^(app|cli|controls|engine|fuzz|platform|python|raster|settings|tools)/ &&
      $path != *../* && -f $tree/$path ]]; then return 0; fi
    [[ $path == */* ]] || return 1
    path=${path#*/}
  done
}

# Whose a crash is: the innermost frame in a shared library or in a source file of
# ours; the sanitizers' and libFuzzer's own frames come before either.
owner() {
  local line
  while read -r line; do
    if [[ $line =~ \(/[^\)]*\.so ]]; then echo library; return; fi
    if [[ $line =~ ([^[:space:]]+\.(cpp|h)):[0-9]+ ]] && in_tree "${BASH_REMATCH[1]}"; then
      echo ours
      return
    fi
  done < <(grep -E '^ +#[0-9]+ ')
  echo library
}

status=0
found=0
for artifact in "$artifacts"/crash-* "$artifacts"/leak-*; do
  [ -e "$artifact" ] || continue
  found=1
  if [ "$("$fuzzer" "$artifact" 2>&1 | owner)" = ours ]; then
    echo "library_fuzz: $artifact fails in our own code" >&2
    status=1
  else
    echo "library_fuzz: $artifact fails inside a library" >&2
  fi
done
# A job that crashed as the run wrapped up makes libFuzzer fail with it; anything else
# that fails it (a wrong argument, a fuzzer that cannot start) fails the run.
if [ "$fuzzed" -ne 0 ] && [ "$found" -eq 0 ]; then status=$fuzzed; fi
exit $status
