#!/usr/bin/env bash
# Measures synthplan against the floor of a process, synthplan-sweep on one
# thread against a plain printf loop, and synthplan-sweep on its threads
# against writing the same bytes from memory, into a file and a pipe; prints
# each figure as a ratio.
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
cc -O2 -o "$work/write_only" "$here/baseline_write.c"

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
"$sweep" -j 1 $from $to >"$work/sweep.csv"
"$work/printf_sweep" $from $to >"$work/printf.csv"
cmp -s "$work/sweep.csv" "$work/printf.csv" || { echo "the sweep and the printf loop differ" >&2; exit 1; }
rm -f "$work/sweep.csv" "$work/printf.csv"
hyperfine -N --warmup 1 --runs 10 --export-csv "$work/sweep_times.csv" "$sweep -j 1 $from $to" >/dev/null
hyperfine -N --runs 3 --export-csv "$work/printf_times.csv" "$work/printf_sweep $from $to" >/dev/null
# Columns: command,mean,stddev,median,user,system,min,max.
sweep_time=$(awk -F, 'NR == 2 { print $4 }' "$work/sweep_times.csv")
printf_time=$(awk -F, 'NR == 2 { print $4 }' "$work/printf_times.csv")
sweep_min=$(awk -F, 'NR == 2 { print $7 }' "$work/sweep_times.csv")
printf_min=$(awk -F, 'NR == 2 { print $7 }' "$work/printf_times.csv")

peak_kib=$(/usr/bin/time -f %M "$sweep" 462813 20462812 2>&1 >/dev/null)

# Into a file on the temporary directory and into a pipe, against writing
# the same bytes from memory with large write() calls: medians of seven
# runs each, the two taken in turn so that both meet the same machine.
"$sweep" $from $to >"$work/rows.csv"
median() { sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
elapsed() { # COMMAND...: its seconds, from the shell's clock
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
# The file is removed first, so that neither run is timed cutting it short.
into_file() { "$@" >"$work/out.csv"; }
into_pipe() { "$@" | wc -c >/dev/null; }
into_null() { "$@" >/dev/null; }
# The nearest rule over the top 10,000,000 desired values, where 48
# dividers are in band, against the ordinary rule over the same band: one
# thread each, into /dev/null, medians of five runs taken in turn.
top_from=2137483647 top_to=2147483646
# And the spur columns of a 14-bit sine table and a 20 kHz loop, against
# the same band without them; the search of r1 1 to 32 over it; and the
# alias columns of 16 harmonics, alone and with the nearest rule kept 20
# kHz clear of them. Each run on the last CPU, where taskset is at hand: on
# a shared machine a thread moved between CPUs moves these figures by a
# tenth from run to run.
one_cpu=()
if command -v taskset >/dev/null; then
  one_cpu=(taskset -c "$(($(nproc) - 1))")
fi
for i in 1 2 3 4 5; do
  echo "ordinary $(elapsed into_null "${one_cpu[@]}" "$sweep" -j 1 $top_from $top_to)"
  echo "nearest $(elapsed into_null "${one_cpu[@]}" "$sweep" -j 1 --nearest $top_from $top_to)"
  echo "spurs $(elapsed into_null "${one_cpu[@]}" "$sweep" -j 1 --phase-bits 14 --loop-bw 20000 $top_from $top_to)"
  echo "searched $(elapsed into_null "${one_cpu[@]}" "$sweep" -j 1 --nearest --r1-range 1:32 $top_from $top_to)"
  echo "aliases $(elapsed into_null "${one_cpu[@]}" "$sweep" -j 1 --harmonics 16 $top_from $top_to)"
  echo "alias_limited $(elapsed into_null "${one_cpu[@]}" "$sweep" -j 1 --nearest --harmonics 16 --min-alias-offset 20000 $top_from $top_to)"
  echo "loaded $(elapsed into_null "${one_cpu[@]}" "$sweep" -j 1 --layout "$here/../docs/board-layout.json" $top_from $top_to)"
done >"$work/rules.times"
ordinary_time=$(awk '$1 == "ordinary" { print $2 }' "$work/rules.times" | median)
nearest_time=$(awk '$1 == "nearest" { print $2 }' "$work/rules.times" | median)
spurs_time=$(awk '$1 == "spurs" { print $2 }' "$work/rules.times" | median)
searched_time=$(awk '$1 == "searched" { print $2 }' "$work/rules.times" | median)
aliases_time=$(awk '$1 == "aliases" { print $2 }' "$work/rules.times" | median)
alias_limited_time=$(awk '$1 == "alias_limited" { print $2 }' "$work/rules.times" | median)
loaded_time=$(awk '$1 == "loaded" { print $2 }' "$work/rules.times" | median)

# A list of 1,000,000 seeded desired values from 462,813 Hz to 2^31 - 1, by
# the nearest rule with and without the search of r1 1 to 32: medians of
# three runs taken in turn.
awk 'BEGIN { srand(36); for (i = 0; i < 1000000; i++) printf "%d\n", 462813 + int(rand() * (2147483647 - 462813)) }' \
  >"$work/seeded.txt"
for i in 1 2 3; do
  echo "nearest $(elapsed into_null "$sweep" --nearest --list "$work/seeded.txt")"
  echo "searched $(elapsed into_null "$sweep" --nearest --r1-range 1:32 --list "$work/seeded.txt")"
done 2>/dev/null >"$work/list.times"
list_nearest_time=$(awk '$1 == "nearest" { print $2 }' "$work/list.times" | median)
list_searched_time=$(awk '$1 == "searched" { print $2 }' "$work/list.times" | median)

# A hop table of 100,000 seeded values within 100 kHz of 2,000,000,000 Hz,
# one divider for all, against the same list by the nearest rule: medians
# of five runs taken in turn.
awk 'BEGIN { srand(38); for (i = 0; i < 100000; i++) printf "%d\n", 1999950000 + int(rand() * 100000) }' \
  >"$work/hop.txt"
for i in 1 2 3 4 5; do
  echo "nearest $(elapsed into_null "$sweep" --nearest --list "$work/hop.txt")"
  echo "hop $(elapsed into_null "$sweep" --hop --list "$work/hop.txt")"
done 2>/dev/null >"$work/hop.times"
hop_nearest_time=$(awk '$1 == "nearest" { print $2 }' "$work/hop.times" | median)
hop_time=$(awk '$1 == "hop" { print $2 }' "$work/hop.times" | median)

# A table of 100,000 tones with the settling of each step and without:
# medians of five runs taken in turn.
tones=144489000:1.464844:100000
for i in 1 2 3 4 5; do
  echo "plain $(elapsed into_null "$sweep" --hop --tones $tones)"
  echo "settled $(elapsed into_null "$sweep" --hop --loop-bw 10000 --settle 0.01 --tones $tones)"
done 2>/dev/null >"$work/settle.times"
tones_time=$(awk '$1 == "plain" { print $2 }' "$work/settle.times" | median)
settled_time=$(awk '$1 == "settled" { print $2 }' "$work/settle.times" | median)

for sink in into_file into_pipe; do
  for i in 1 2 3 4 5 6 7; do
    rm -f "$work/out.csv"
    echo "sweep $(elapsed "$sink" "$sweep" $from $to)"
    [ "$sink" != into_file ] || cmp -s "$work/out.csv" "$work/rows.csv" || { echo "the sweep wrote other bytes" >&2; exit 1; }
    rm -f "$work/out.csv"
    # The write-only program times its writing alone, not its reading.
    echo "write $("$sink" "$work/write_only" "$work/rows.csv" 2>&1)"
  done >"$work/$sink.times"
done
sink_ratio() { ratio "$(awk '$1 == "sweep" { print $2 }' "$work/$1.times" | median)" \
  "$(awk '$1 == "write" { print $2 }' "$work/$1.times" | median)"; }
# And into /dev/null by the number of threads.
rates=""
for jobs in 1 2 4 8; do
  t=$(for i in 1 2 3; do elapsed into_null "$sweep" -j $jobs $from $to; done | median)
  rates="$rates  -j $jobs: $(awk -v t="$t" 'BEGIN { printf "%.1f", 10 / t }') M rows/s"
done

# One search over the whole reference counter and over a quarter of it,
# near 2^31, against the same build's walk over every setting, where the
# build has the benchmarks (-DSYNTHPLAN_BENCH=ON): the same three desired
# values each way.
search_wide_lines="search over r1 1:65535 / the walk: not built (configure with -DSYNTHPLAN_BENCH=ON)"
if [ -x "$build/bench/bench_plan" ]; then
  "$build/bench/bench_plan" --benchmark_filter='^search_wide/' --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"search_wide/ { gsub(/"/, "", $1); print $1, $4 }' >"$work/wide.times"
  wide() { awk -v name="search_wide/$1/$2" '$1 ~ "^" name "(/|$)" { print $2 }' "$work/wide.times"; }
  search_wide_lines=""
  for top in 65535 16383; do
    bounded=$(wide bounded $top) walked=$(wide walk $top)
    search_wide_lines="${search_wide_lines}search_plan over r1 1:$top / the walk, near 2^31, one thread: $(ratio "$bounded" "$walked")  ($(awk -v t="$bounded" 'BEGIN { printf "%.1f ms", t }') / $(awk -v t="$walked" 'BEGIN { printf "%.0f ms", t }'), goal <= 0.125)
"
  done
  search_wide_lines=${search_wide_lines%$'\n'}
fi

# The Python package's sweep of the same 10,000,000 desired values, one
# thread, where the build has it (-DSYNTHPLAN_PYTHON=ON): a fresh process's
# first call, which also makes the kernel give 410 MB of new pages, and the
# median of five more in the same process.
python_line="synthplan.sweep: not built (configure with -DSYNTHPLAN_PYTHON=ON)"
if [ -d "$build/python/synthplan" ]; then
  read -r python_first python_median < <(PYTHONPATH="$build/python" /usr/bin/python3 -c '
import time, numpy, synthplan
values = numpy.arange(462813, 10462813, dtype=numpy.int32)
times = []
for _ in range(6):
    start = time.perf_counter()
    rows = synthplan.sweep(values, threads=1)
    times.append(time.perf_counter() - start)
    del rows
print(times[0], sorted(times[1:])[2])')
  python_line="synthplan.sweep(10,000,000 values, threads=1) / synthplan-sweep -j 1, median: $(ratio "$python_median" "$sweep_time")  ($(seconds "$python_median") / $(seconds "$sweep_time"), goal <= 0.5; a fresh process's first call $(seconds "$python_first"))"
fi

echo "synthplan (no argument) / static C 'return 0', instructions: $(ratio "$run_cost" "$empty_cost")  ($run_cost / $empty_cost, goal <= 1.25)"
echo "synthplan-sweep / printf loop, 10,000,000 rows, median time: $(ratio "$sweep_time" "$printf_time")  ($(seconds "$sweep_time") / $(seconds "$printf_time"), same bytes, goal <= 0.04)"
echo "  the same, fastest runs:                                      $(ratio "$sweep_min" "$printf_min")  ($(seconds "$sweep_min") / $(seconds "$printf_min"))"
echo "synthplan-sweep peak memory / 16 MiB, 20,000,000 rows:        $(ratio "$peak_kib" 16384)  (${peak_kib} KiB, default threads)"
echo "synthplan-sweep into a file / write() from memory, median:    $(sink_ratio into_file)  (goal <= 1.3, $(nproc) CPUs)"
echo "synthplan-sweep into a pipe to wc -c / the same:              $(sink_ratio into_pipe)  (goal <= 1.3)"
echo "synthplan-sweep into /dev/null, 10,000,000 rows:$rates"
echo "synthplan-sweep --nearest / without it, top 10,000,000 rows:  $(ratio "$nearest_time" "$ordinary_time")  ($(seconds "$nearest_time") / $(seconds "$ordinary_time"), -j 1, goal <= 2)"
echo "synthplan-sweep --phase-bits 14 --loop-bw 20000 / without, same band: $(ratio "$spurs_time" "$ordinary_time")  ($(seconds "$spurs_time") / $(seconds "$ordinary_time"), -j 1, goal <= 3)"
echo "synthplan-sweep --nearest --r1-range 1:32 / ordinary, same band:  $(ratio "$searched_time" "$ordinary_time")  ($(seconds "$searched_time") / $(seconds "$ordinary_time"), -j 1, goal <= 30)"
echo "synthplan-sweep --harmonics 16 / without, same band:          $(ratio "$aliases_time" "$ordinary_time")  ($(seconds "$aliases_time") / $(seconds "$ordinary_time"), -j 1, goal <= 1.5)"
echo "synthplan-sweep --layout (three registers) / without, same band: $(ratio "$loaded_time" "$ordinary_time")  ($(seconds "$loaded_time") / $(seconds "$ordinary_time"), -j 1, goal <= 1.5)"
echo "--nearest --harmonics 16 --min-alias-offset 20000 / --nearest: $(ratio "$alias_limited_time" "$nearest_time")  ($(seconds "$alias_limited_time") / $(seconds "$nearest_time"), -j 1, goal <= 1.5)"
echo "--hop / --nearest, a list of 100,000 values near 2 GHz:       $(ratio "$hop_time" "$hop_nearest_time")  ($(seconds "$hop_time") / $(seconds "$hop_nearest_time"), goal <= 2)"
echo "--hop --settle 0.01 / --hop, 100,000 tones:                  $(ratio "$settled_time" "$tones_time")  ($(seconds "$settled_time") / $(seconds "$tones_time"), goal <= 1.5)"
echo "--nearest --r1-range 1:32 / --nearest, 1,000,000 seeded values: $(ratio "$list_searched_time" "$list_nearest_time")  ($(seconds "$list_searched_time") / $(seconds "$list_nearest_time"), a list, goal <= 10)"
echo "$python_line"
echo "$search_wide_lines"
