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

from=462813 to=5462813
"$sweep" $from $to >"$work/sweep.csv"
"$work/printf_sweep" $from $to >"$work/printf.csv"
cmp -s "$work/sweep.csv" "$work/printf.csv" || { echo "the sweep and the printf loop differ" >&2; exit 1; }
hyperfine --warmup 1 --runs 5 --export-csv "$work/times.csv" \
  "$sweep $from $to >$work/sweep.csv" "$work/printf_sweep $from $to >$work/printf.csv" >/dev/null
# Columns: command,mean,stddev,median,...; one row per command, in order.
read -r sweep_time printf_time < <(awk -F, 'NR > 1 { printf "%s ", $4 } END { print "" }' "$work/times.csv")

peak_kib=$(/usr/bin/time -f %M "$sweep" 462813 20462812 2>&1 >/dev/null)

echo "synthplan (no argument) / static C 'return 0', instructions: $(ratio "$run_cost" "$empty_cost")  ($run_cost / $empty_cost, goal <= 1.25)"
echo "synthplan-sweep / printf loop, 5,000,001 rows, median time:  $(ratio "$sweep_time" "$printf_time")  ($(seconds "$sweep_time") / $(seconds "$printf_time"), same bytes, goal <= 0.3)"
echo "synthplan-sweep peak memory / 16 MiB, 20,000,000 rows:        $(ratio "$peak_kib" 16384)  (${peak_kib} KiB)"
