#!/usr/bin/env bash
# Draws docs/error-50-60mhz.png: the PLL output error across 50 to 60 MHz,
# every kilohertz, with the feedback divider beneath it.
# Usage: docs/plot-error.sh [BUILD_DIR]   (default: build; needs gnuplot)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sweep=${1:-$here/../build}/sweep/synthplan-sweep
[ -x "$sweep" ] || { echo "no $sweep: build synthplan first" >&2; exit 1; }
data=$(mktemp)
trap 'rm -f "$data"' EXIT
"$sweep" 50000000 60000000 1000 >"$data"

gnuplot <<GNUPLOT
set terminal pngcairo size 1000,640 font "DejaVu Sans,10"
set output "$here/error-50-60mhz.png"
set datafile separator ","
set key off
set multiplot layout 2,1 title "synthplan: PLL output error, 50 to 60 MHz in 1 kHz steps"
set lmargin 10
set rmargin 3
set grid
set format x ""
set ylabel "pllout - desired (Hz)"
set yrange [-0.14:0]
set key bottom left opaque
# The error never falls below -q (ndiv + 22) / 23, q being one tuning-word step.
plot "$data" every ::1 using (\$1/1e6):6 with points pointtype 7 pointsize 0.25 linecolor rgb "#1f5fa8" title "error", \
     "" every ::1 using (\$1/1e6):(-80e6/2**32*(\$2+22)/23) with steps linecolor rgb "black" title "bound"
set key off
set format x "%g"
set xlabel "desired (MHz)"
set ylabel "ndiv"
set yrange [*:*]
plot "$data" every ::1 using (\$1/1e6):2 with steps linewidth 1.5 linecolor rgb "#b8400e"
unset multiplot
GNUPLOT
echo "wrote $here/error-50-60mhz.png"
