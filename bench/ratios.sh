#!/usr/bin/env bash
# Measures synthplan against the floor of a process and synthplan-sweep
# against a plain printf loop, and prints each figure as a ratio.
# Usage: bench/ratios.sh [BUILD_DIR]   (default: build; needs valgrind, hyperfine, cc)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
synthplan=$build/cli/synthplan
sweep=$build/sweep/synthplan-sweep
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -static -o "$work/empty" "$here/baseline_empty.c"
cc -O2 -static -o "$work/printf_sweep" "$here/baseline_printf_sweep.c"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
seconds() { awk -v s="$1" 'BEGIN { printf "%.2f s", s }'; }

run_cost=$(instructions "$synthplan")
empty_cost=$(instructions "$work/empty")

# 10,000,000 rows, the same bytes from both (checked once through files),
# then timed writing to /dev/null, so that the figure is the programs' own
# work rather than the file system's.
from=462813 to=10462812
"$sweep" $from $to >"$work/sweep.csv"
"$work/printf_sweep" $from $to >"$work/printf.csv"
cmp -s "$work/sweep.csv" "$work/printf.csv" || { echo "the sweep and the printf loop differ" >&2; exit 1; }
rm -f "$work/sweep.csv" "$work/printf.csv"
hyperfine -N --warmup 1 --runs 10 --export-csv "$work/sweep_times.csv" "$sweep $from $to" >/dev/null
hyperfine -N --runs 3 --export-csv "$work/printf_times.csv" "$work/printf_sweep $from $to" >/dev/null
# Columns: command,mean,stddev,median,user,system,min,max.
sweep_time=$(awk -F, 'NR == 2 { print $4 }' "$work/sweep_times.csv")
printf_time=$(awk -F, 'NR == 2 { print $4 }' "$work/printf_times.csv")
sweep_min=$(awk -F, 'NR == 2 { print $7 }' "$work/sweep_times.csv")
printf_min=$(awk -F, 'NR == 2 { print $7 }' "$work/printf_times.csv")

peak_kib=$(/usr/bin/time -f %M "$sweep" 462813 20462812 2>&1 >/dev/null)

echo "synthplan (no argument) / static C 'return 0', instructions: $(ratio "$run_cost" "$empty_cost")  ($run_cost / $empty_cost, goal <= 1.25)"
echo "synthplan-sweep / printf loop, 10,000,000 rows, median time: $(ratio "$sweep_time" "$printf_time")  ($(seconds "$sweep_time") / $(seconds "$printf_time"), same bytes, goal <= 0.04)"
echo "  the same, fastest runs:                                      $(ratio "$sweep_min" "$printf_min")  ($(seconds "$sweep_min") / $(seconds "$printf_min"))"
echo "synthplan-sweep peak memory / 16 MiB, 20,000,000 rows:        $(ratio "$peak_kib" 16384)  (${peak_kib} KiB)"
