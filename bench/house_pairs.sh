#!/usr/bin/env bash
# The sweep against an older commit's, side by side: the older commit built
# in a worktree beside this one, then four one-thread runs taken in turn on
# one CPU (the ordinary band of 10,000,000 rows, the top band, the nearest
# rule over it, and its spur columns), the fastest and the median of each.
# Usage: bench/house_pairs.sh [BUILD_DIR] [COMMIT]   (default: build, 2a58430,
# the main before rows/; needs git with history, cmake, taskset)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
commit=${2:-2a58430}
sweep=$build/sweep/synthplan-sweep
runs=${RUNS:-15}
work=$(mktemp -d)
cleanup() {
  git -C "$here/.." worktree remove --force "$work/older" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if ! git -C "$here/.." cat-file -e "$commit^{commit}" 2>/dev/null; then
  echo "house_pairs: $commit is not in this clone's history (a shallow clone?): nothing measured" >&2
  exit 0
fi
git -C "$here/.." worktree add --detach "$work/older" "$commit" >/dev/null 2>&1
cmake -S "$work/older" -B "$work/older-build" -DCMAKE_BUILD_TYPE=Release -DSYNTHPLAN_TESTS=OFF \
  -DSYNTHPLAN_FIRMWARE=OFF >/dev/null
cmake --build "$work/older-build" -j "$(nproc)" --target synthplan-sweep >/dev/null
older=$work/older-build/sweep/synthplan-sweep

cpu=$(($(nproc) - 1))
# The same bytes from both first.
cmp -s <("$older" -j 1 462813 1462812) <("$sweep" -j 1 462813 1462812) ||
  { echo "house_pairs: $commit's sweep writes other bytes" >&2; exit 1; }

elapsed() { # COMMAND...: its seconds, from the shell's clock
  local start end
  start=$(date +%s.%N)
  taskset -c "$cpu" "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
pair() { # NAME ARGS...: both sweeps in turn, runs times
  local name=$1
  shift
  for _ in $(seq "$runs"); do
    echo "older $(elapsed "$older" "$@")"
    echo "newer $(elapsed "$sweep" "$@")"
  done >"$work/times"
  local older_sorted newer_sorted
  older_sorted=$(awk '$1 == "older" { print $2 }' "$work/times" | sort -n)
  newer_sorted=$(awk '$1 == "newer" { print $2 }' "$work/times" | sort -n)
  printf '%s\n%s\n' "$older_sorted" "$newer_sorted" | awk -v name="$name" -v n="$runs" '
    { t[NR] = $1 }
    END {
      o = t[1]; w = t[n + 1]; m = int((n + 1) / 2); om = t[m]; wm = t[n + m]
      printf "%-22s fastest %.1f / %.1f ms = %.3f   median %.1f / %.1f ms = %.3f\n",
        name, w * 1000, o * 1000, w / o, wm * 1000, om * 1000, wm / om
    }'
}

echo "synthplan-sweep -j 1 at $(git -C "$here/.." rev-parse --short HEAD) / at $commit (goal <= 1.02), CPU $cpu:"
pair "ordinary band" -j 1 462813 10462812
pair "top band" -j 1 2137483647 2147483646
pair "--nearest, top band" -j 1 --nearest 2137483647 2147483646
pair "spur columns" -j 1 --phase-bits 14 --loop-bw 20000 2137483647 2147483646
