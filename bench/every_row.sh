#!/bin/sh
# A histogram of every row of a 10-million-row file (about 80 MB of decimal
# numbers, one a line) against the same job done with fast_float
# (bench/fast_float_histogram) and against gnuplot's histogram (smooth freq),
# each pair run in turn by farm-bench; peak memory is farm-bench's. Then the
# same bins as a table (--table) against the histogram written as text, with
# hyperfine when it is installed.
#   bench/every_row.sh BUILD_DIR [WORK_DIR]
set -eu
build=${1:?usage: every_row.sh BUILD_DIR [WORK_DIR]}
work=${2:-/tmp/hiscat-every-row}
mkdir -p "$work"
data=$work/ten_million.txt
if [ ! -s "$data" ]; then
  awk 'BEGIN { srand(1); for (i = 0; i < 10000000; i++) printf "%.2f\n", rand() * 10000 }' >"$data"
fi
# Enter: histogram; the minimum is 0, so no transform menu; a key ends the panel.
printf '\r\rx' >"$work/keys"
farm-bench -n 21 --timeout 600 --vs "$build/bench/fast_float_histogram $data" -- \
  sh -c "exec $build/hiscat --rows=all $data < $work/keys > /dev/null"
if command -v gnuplot >/dev/null; then
  cat >"$work/hist.gp" <<GP
set terminal dumb 80 25
binwidth = 1000
bin(x) = binwidth * floor(x / binwidth)
plot '$data' using (bin(\$1)):(1.0) smooth freq with boxes notitle
GP
  farm-bench -n 3 --timeout 600 --vs "sh -c 'exec gnuplot $work/hist.gp > /dev/null'" -- \
    sh -c "exec $build/hiscat --rows=all $data < $work/keys > /dev/null"
fi
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 1 --runs 11 --output=null \
    "$build/hiscat --table --rows=all $data" "$build/hiscat -p h --rows=all $data"
fi
