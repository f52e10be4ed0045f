#!/usr/bin/env bash
# Compares the kernel cases of two revisions, so that a change that slows them is seen:
#   bash bench/compare.sh BASE HEAD
# Each revision (anything git names, or "." for the checkout as it is) is checked out
# into a temporary folder under build/ and built optimised with the compiler cache;
# then the two benchmark binaries take turns, ROUNDS times (default 7), one repetition
# of every case each, each first every other round, so that a machine busy with other
# work weighs on both alike.
# Prints, per case, the least time of each, HEAD / BASE of those, and the spread of the
# ratios round by round (lowest .. highest); then the same ratio of the least processor
# times of the benchmark's thread, steadier on a busy machine (for cases of one thread
# only the whole work). CASES=REGEX picks other cases.
set -euo pipefail
cd "$(dirname "$0")/.."
(($# == 2)) || { echo "usage: bench/compare.sh BASE HEAD" >&2; exit 2; }
rounds=${ROUNDS:-7}
cases=${CASES:-'^BM_(Memcpy(Granule|GeometryOutput|SampleGranule)|RemapPass|GeometryResample|SampleBandPass)/'}
source scripts/packages.sh
use_compiler_cache

mkdir -p build
work=$(mktemp -d "$PWD/build/compare.XXXXXX")
# The checkouts go with the folder; git forgets them once they are gone.
cleanup() {
  rm -rf "$work"
  git worktree prune
}
trap cleanup EXIT

# build_revision NAME REV: prints the path of its bowmend_bench.
build_revision() {
  local name=$1 rev=$2 source=.
  if [ "$rev" != . ]; then
    source=$work/$name-src
    git worktree add --quiet --detach "$source" "$(git rev-parse --verify "$rev^{commit}")" >&2
  fi
  cmake -S "$source" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DBOWMEND_WINDOW=OFF -DBOWMEND_PYTHON=OFF -DBOWMEND_TOOLS=OFF >/dev/null
  cmake --build "$work/$name" --target bowmend_bench >/dev/null
  echo "$work/$name/bench/bowmend_bench"
}

base=$(build_revision base "$1")
head=$(build_revision head "$2")

# One line "REVISION CASE ROUND MILLISECONDS CPU_MILLISECONDS" per case and round.
run() {
  "$1" --benchmark_filter="$cases" --benchmark_format=csv 2>/dev/null |
    awk -F, -v who="$2" -v round="$3" 'NR > 1 { gsub(/"/, "", $1); print who, $1, round, $3, $4 }'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
# Each goes first every other round: a run right after the other's pays for the memory
# the system has yet to set in order again (huge pages for a result, first touches).
for ((round = 1; round <= rounds; round++)); do
  if ((round % 2)); then
    run "$base" base "$round" >>"$work/times"
    run "$head" head "$round" >>"$work/times"
  else
    run "$head" head "$round" >>"$work/times"
    run "$base" base "$round" >>"$work/times"
  fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

awk -v base="$1" -v head="$2" '
  { t[$1, $2, $3] = $4; cpu[$1, $2, $3] = $5; if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 } rounds[$3] = 1 }
  function least(a, who, c,   r, m) {
    m = -1
    for (r in rounds) if ((who, c, r) in a && (m < 0 || a[who, c, r] < m)) m = a[who, c, r]
    return m
  }
  END {
    printf "%-36s %10s %10s %7s  %-16s %s\n", "case (ms, least)", base, head, "ratio", "spread by round", "cpu ratio"
    for (i = 1; i <= n; i++) {
      c = order[i]; b = least(t, "base", c); h = least(t, "head", c)
      if (b <= 0 || h <= 0) { printf "%-36s missing in one revision\n", c; continue }
      lo = hi = -1
      for (r in rounds)
        if (("base", c, r) in t && ("head", c, r) in t) {
          q = t["head", c, r] / t["base", c, r]
          if (lo < 0 || q < lo) lo = q
          if (hi < 0 || q > hi) hi = q
        }
      bc = least(cpu, "base", c); hc = least(cpu, "head", c)
      printf "%-36s %10.2f %10.2f %6.2fx  %.2f .. %-8.2f %6.2fx\n", c, b, h, h / b, lo, hi, (bc > 0 ? hc / bc : 0)
    }
  }' "$work/times"
