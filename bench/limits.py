#!/usr/bin/env python3
"""hiscat on every row of big files against the limits of the same job.

Makes (once, in the work folder) files of 10^6, 10^7 and 10^8 decimal
numbers one a line (`%.2f` of uniform values from 0 to 10000), the same
counts of pairs (`%.2f %.2f`) and a 10^7-row CSV file whose field 4 is the
value, then times with hyperfine, in rounds so that the commands compared
run close together:

- `hiscat --rows=all -p h FILE` (`-p s` for pairs, `-p h -c 4 -H` for the
  CSV file) against `cat FILE`, the one-core limit
  (`bench/limit_reader --threads=1`: fast_float, read, parse, range, bins)
  and the all-core limit (the same split at line boundaries over every
  hardware thread);
- the same on one core (`taskset -c 0`) against the one-core limit;
- the histogram from a pipe (`cat FILE | hiscat ... -`) against the same
  bytes from the file, both through sh;
- the all-core limit's time by its number of threads on the biggest file.

Each round is one hyperfine call over the commands of a group (one run
each; the first round warms up once); a ratio is taken within a round and
its median over the rounds is reported, with the median times. Peak memory
(maximum resident set) is GNU time's, one run each. Figures are reported,
never asserted; the exit status is 0 unless a run fails.

  python3 bench/limits.py --build BUILD_DIR [--work DIR] [--rounds 5]
                          [--sizes 6,7,8] [--only hist,pairs,csv,pipe,threads]
"""

import argparse
import json
import os
import shlex
import statistics
import subprocess
import sys
import tempfile

AWK_ROWS = 'BEGIN { srand(1); for (i = 0; i < %d; i++) printf "%%.2f\\n", rand() * 10000 }'
AWK_PAIRS = 'BEGIN { srand(2); for (i = 0; i < %d; i++) printf "%%.2f %%.2f\\n", rand() * 10000, rand() * 500 }'
AWK_CSV = ('BEGIN { srand(3); print "id,group,count,value,share"; for (i = 0; i < %d; i++) '
           'printf "%%d,g%%d,%%d,%%.2f,%%.4f\\n", i, i %% 7, int(rand() * 100), rand() * 10000, rand() }')


def make_file(path, program, rows):
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    print(f"making {path} ({rows} rows)", file=sys.stderr, flush=True)
    with open(path + ".part", "w") as out:
        subprocess.run(["awk", program % rows], stdout=out, check=True)
    os.rename(path + ".part", path)


def hyperfine(commands, warmup, work):
    """One run of each named command; returns {name: seconds}."""
    out = os.path.join(work, "hyperfine.json")
    argv = ["hyperfine", "-N", "--runs", "1", "--warmup", str(warmup), "--export-json", out, "--style", "none"]
    for name, command in commands:
        argv += ["-n", name, command]
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
    with open(out) as report:
        return {r["command"]: r["times"][0] for r in json.load(report)["results"]}


def peak_kib(command, work):
    out = os.path.join(work, "time.txt")
    subprocess.run(["sh", "-c", f"/usr/bin/time -o {out} -f %M sh -c {shlex.quote(command)} >/dev/null"], check=True)
    with open(out) as report:
        return int(report.read().split()[-1])


def measure(title, commands, pairs, rounds, work, rows=None, nbytes=None, memory=()):
    """Times the commands in rounds; prints each median and each ratio."""
    times = {name: [] for name, _ in commands}
    ratios = {pair: [] for pair in pairs}
    for round_number in range(rounds):
        got = hyperfine(commands, 1 if round_number == 0 else 0, work)
        for name, seconds in got.items():
            times[name].append(seconds)
        for a, b in pairs:
            ratios[(a, b)].append(got[a] / got[b])
    print(f"\n### {title}\n")
    print("| command | median s | M rows/s | MB/s | peak MiB |")
    print("|---|---|---|---|---|")
    for name, command in commands:
        median = statistics.median(times[name])
        speed = f"{rows / median / 1e6:.1f}" if rows else ""
        rate = f"{nbytes / median / 1e6:.0f}" if nbytes else ""
        peak = f"{peak_kib(command, work) / 1024:.1f}" if name in memory else ""
        print(f"| {name} | {median:.3f} | {speed} | {rate} | {peak} |")
    print()
    for (a, b), values in ratios.items():
        print(f"- {a} / {b}: median {statistics.median(values):.2f} (from {min(values):.2f} to {max(values):.2f})")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the build folder (with -DHISCAT_BENCH=ON)")
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "hiscat-limits"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sizes", default="6,7,8", help="powers of ten of the row counts")
    parser.add_argument("--only", default="hist,pairs,csv,pipe,threads")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    hiscat = os.path.join(build, "hiscat")
    limit = os.path.join(build, "bench", "limit_reader")
    if not os.path.exists(limit):
        sys.exit(f"{limit} is missing: it is built with -DHISCAT_BENCH=ON where fast_float is installed")
    os.makedirs(args.work, exist_ok=True)
    groups = args.only.split(",")
    sizes = [int(s) for s in args.sizes.split(",")]
    cores = os.cpu_count()
    print(f"hiscat {hiscat}; {cores} hardware threads; load {os.getloadavg()[0]:.1f}; rounds {args.rounds}")

    def run_group(title, data, plot, reader_options, rows):
        nbytes = os.path.getsize(data)
        h = f"{hiscat} --rows=all {plot} {data}"
        one = f"{limit} --threads=1 {reader_options} {data}"
        every = f"{limit} {reader_options} {data}"
        commands = [("cat", f"cat {data}"), ("limit, 1 thread", one), (f"limit, {cores} threads", every),
                    ("hiscat", h), ("limit, 1 thread, taskset -c 0", f"taskset -c 0 {one}"),
                    ("hiscat, taskset -c 0", f"taskset -c 0 {h}")]
        pairs = [("hiscat", "cat"), ("hiscat", "limit, 1 thread"), ("hiscat", f"limit, {cores} threads"),
                 ("hiscat, taskset -c 0", "limit, 1 thread, taskset -c 0")]
        measure(title, commands, pairs, args.rounds, args.work, rows, nbytes,
                memory=("hiscat", "limit, 1 thread", f"limit, {cores} threads"))

    for size in sizes:
        rows = 10**size
        data = os.path.join(args.work, f"rows_1e{size}.txt")
        if "hist" in groups or "pipe" in groups or "threads" in groups:
            make_file(data, AWK_ROWS, rows)
        if "hist" in groups:
            run_group(f"Histogram, 10^{size} rows ({os.path.getsize(data) / 1e6:.0f} MB)", data, "-p h", "", rows)
        if "pairs" in groups:
            pairs_data = os.path.join(args.work, f"pairs_1e{size}.txt")
            make_file(pairs_data, AWK_PAIRS, rows)
            run_group(f"Scatter plot, 10^{size} pairs ({os.path.getsize(pairs_data) / 1e6:.0f} MB)", pairs_data,
                      "-p s", "--pairs", rows)
        if "pipe" in groups:
            h = f"{hiscat} --rows=all -p h"
            commands = [("file", f"sh -c '{h} {data}'"), ("file, taskset -c 0", f"sh -c 'taskset -c 0 {h} {data}'"),
                        ("pipe", f"sh -c 'cat {data} | {h} -'")]
            measure(f"From a pipe, 10^{size} rows", commands, [("pipe", "file"), ("pipe", "file, taskset -c 0")],
                    args.rounds, args.work, rows, os.path.getsize(data), memory=("file", "pipe"))

    if "csv" in groups:
        rows = 10**7
        data = os.path.join(args.work, "table_1e7.csv")
        make_file(data, AWK_CSV, rows)
        run_group(f"CSV, field 4 of 10^7 rows ({os.path.getsize(data) / 1e6:.0f} MB)", data, "-p h -c 4 -H",
                  "--field=4", rows)

    if "threads" in groups:
        size = max(sizes)
        data = os.path.join(args.work, f"rows_1e{size}.txt")
        counts = sorted({1, 2, 4, 6, 8, 12, cores})
        commands = [(f"{n} threads", f"{limit} --threads={n} {data}") for n in counts if n <= cores]
        measure(f"The all-core limit by threads, 10^{size} rows", commands,
                [(name, commands[0][0]) for name, _ in commands[1:]], args.rounds, args.work, 10**size,
                os.path.getsize(data))
    return 0


if __name__ == "__main__":
    sys.exit(main())
