#!/bin/sh
# A histogram of every row of a 10-million-row file (about 80 MB of decimal
# numbers, one a line) against the same job done with fast_float
# (bench/fast_float_histogram), from the file and from a pipe, and with a
# second build directory against that build's program too; the same bins
# as a table (--table) against the histogram written as text; timed by
# hyperfine (Debian hyperfine), each command under sh, whose start hyperfine
# takes off (a millisecond of a second's run). Then the peak memory of each
# way (the largest child's, from getrusage). gnuplot's histogram (smooth
# freq) joins when it is installed.
#   bench/every_row.sh BUILD_DIR [WORK_DIR] [BEFORE_BUILD_DIR]
set -eu
build=${1:?usage: every_row.sh BUILD_DIR [WORK_DIR] [BEFORE_BUILD_DIR]}
work=${2:-/tmp/hiscat-every-row}
before=${3:-}
runs=${RUNS:-11}
command -v hyperfine >/dev/null || { echo "every_row.sh needs hyperfine: apt-get install hyperfine" >&2; exit 2; }
mkdir -p "$work"
data=$work/ten_million.txt
if [ ! -s "$data" ]; then
  awk 'BEGIN { srand(1); for (i = 0; i < 10000000; i++) printf "%.2f\n", rand() * 10000 }' >"$data"
fi
# -p h: the histogram, written as text without a key.
set -- \
  -n "hiscat, file" "$build/hiscat -p h --rows=all $data > /dev/null" \
  -n "hiscat --table, file" "$build/hiscat --table --rows=all $data > /dev/null" \
  -n "hiscat, pipe" "cat $data | $build/hiscat -p h --rows=all - > /dev/null" \
  -n "fast_float, file" "$build/bench/fast_float_histogram $data > /dev/null" \
  -n "fast_float, pipe" "cat $data | $build/bench/fast_float_histogram /dev/stdin > /dev/null"
if [ -n "$before" ]; then
  set -- "$@" \
    -n "before: hiscat, file" "$before/hiscat -p h --rows=all $data > /dev/null" \
    -n "before: hiscat, pipe" "cat $data | $before/hiscat -p h --rows=all - > /dev/null"
fi
if command -v gnuplot >/dev/null; then
  cat >"$work/hist.gp" <<GP
set terminal dumb 80 25
binwidth = 1000
bin(x) = binwidth * floor(x / binwidth)
plot '$data' using (bin(\$1)):(1.0) smooth freq with boxes notitle
GP
  set -- "$@" -n "gnuplot, file" "gnuplot $work/hist.gp > /dev/null"
fi
hyperfine --warmup 1 --runs "$runs" --export-markdown "$work/every_row.md" "$@"

echo
echo "peak memory (KiB, the largest process of each way):"
peak() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(["sh", "-c", sys.argv[2]], check=True)
print(f"  {sys.argv[1]:22} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}")' "$1" "$2"
}
peak "hiscat, file" "$build/hiscat -p h --rows=all $data > /dev/null"
peak "hiscat, pipe" "cat $data | $build/hiscat -p h --rows=all - > /dev/null"
peak "fast_float, file" "$build/bench/fast_float_histogram $data > /dev/null"
if [ -n "$before" ]; then
  peak "before: hiscat, file" "$before/hiscat -p h --rows=all $data > /dev/null"
  peak "before: hiscat, pipe" "cat $data | $before/hiscat -p h --rows=all - > /dev/null"
fi
