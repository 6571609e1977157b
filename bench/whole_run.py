#!/usr/bin/env python3
"""Whole runs of the built hiscat against a floor, and the program at rest.

Times whole runs with hyperfine (Debian package hyperfine): the program on
the 1500-row and 150-row example files with the keys on standard input
from a file and the output to a file (histogram of log10 x; scatter plot
of log10 x against ln y), the plain histogram of 1500 rows described on
the command line (`hiscat -p h FILE > out`, no key) and reached by keys,
each against the floor `cat FILE >/dev/null` timed by the same hyperfine
run, and gnuplot's dumb terminal drawing the same histogram when it is
installed; standard error, where the runs leave their notes on the data,
goes to /dev/null. The histogram with the data from a pipe (`cat FILE |
hiscat -`) takes its keys from a pseudo-terminal that is its controlling
terminal, which hyperfine cannot give, so it is timed here, alternating
run by run with the same pipeline into cat. Then a 2 GiB sparse file
against cat. Reports medians: wall time as ratios to the floor, CPU time
(user + system; hyperfine's means, the piped run's rusage), peak memory
(VmHWM of the program at its last wait), and whether the plain text
written is every screen's text and nothing more; the least bytes a
terminal needs for the same screens come from bench/screen_bytes, in
process. Then runs the program on a pseudo-terminal of 80 x 25:
the bytes of keys that change only the cursor, clock ticks from
/proc/PID/stat and wake-ups from /proc/PID/status while it waits for a key
at each place, and (with strace) that each screen goes out in one write.

Budgets are reported, never asserted: the exit status is 0 unless a run
fails.

  python3 bench/whole_run.py --build BUILD_DIR [--pairs 31] [--idle-seconds 3] [--skip-rest]
                             [--before OTHER_BUILD_DIR]

--pairs is the number of timed runs of each command.
"""

import argparse
import fcntl
import json
import os
import platform
import re
import shlex
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
EXAMPLES = os.path.join(SOURCE, "examples")
ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", "TERM": "xterm-256color", "HOME": "/tmp"}
# The questions to the terminal and autowrap off before the first screen,
# and the restore at the end where the terminal answered nothing: the same
# for any renderer.
ENTER_BYTES = len(b"\x1bP$q q\x1b\\\x1b[c\x1b[?7l")
RESTORE_BYTES = len(b"\x1b(B\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h")
FIXED_BYTES = ENTER_BYTES + RESTORE_BYTES

# Enter: histogram; 2 Enter: log10 of x; any key ends the panel.
HISTOGRAM_KEYS = b"\r2\rx"
# 2 Enter: scatter plot; 2 Enter: log10 of x; 3 Enter: ln of y; any key.
SCATTER_KEYS = b"2\r2\r3\rx"
# Enter: histogram; Enter: no transform; any key: the plain histogram that
# `hiscat -p h FILE` writes without a key.
PLAIN_HISTOGRAM_KEYS = b"\r\rx"
# The screens a run writes as plain text: one at each key wait that shows
# something new (a menu, then its answer typed), and the closing screen.
SCREENS = {HISTOGRAM_KEYS: 5, SCATTER_KEYS: 8, PLAIN_HISTOGRAM_KEYS: 4}


def spawn_measured(argv, stdin_bytes, stdout_path, cwd):
    """One child, timed from spawn to reaping; returns wall and CPU seconds."""
    read_end, write_end = os.pipe()
    out_fd = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    actions = [
        (os.POSIX_SPAWN_DUP2, read_end, 0),
        (os.POSIX_SPAWN_DUP2, out_fd, 1),
        # The notes a run leaves on standard error are thrown away.
        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
    ]
    # Keys fit in the pipe: written before the child starts, then closed so
    # that the child sees the end of its input.
    os.write(write_end, stdin_bytes)
    os.close(write_end)
    old_cwd = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, ENV, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.chdir(old_cwd)
        os.close(read_end)
        os.close(out_fd)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise RuntimeError(f"{argv} ended with status {status:#x}")
    return wall, usage.ru_utime + usage.ru_stime


class Keyboard:
    """A pseudo-terminal in raw mode, to be a child's controlling terminal:
    keys written to it before the child starts wait there as typed."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def spawn_from_pipe(cat, hiscat, file_name, keys, stdout_path, cwd, before_end=None):
    """`cat FILE | hiscat -`, the keys from a new controlling terminal; wall
    from the first spawn to the last reaping, CPU of both children.
    before_end, if given, runs once every key but the last has been taken."""
    keyboard = Keyboard()
    os.write(keyboard.master, keys if before_end is None else keys[:-1])
    read_end, write_end = os.pipe()
    out_fd = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    old_cwd = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        producer = os.posix_spawn(cat, [cat, file_name], ENV, file_actions=[
            (os.POSIX_SPAWN_DUP2, write_end, 1), (os.POSIX_SPAWN_CLOSE, read_end)])
        # A session of its own: the terminal opened there becomes its
        # controlling terminal, /dev/tty, and stays so when standard error is
        # then put on /dev/null, where the notes are thrown away.
        program = os.posix_spawn(hiscat, [hiscat, "-"], ENV, setsid=True, file_actions=[
            (os.POSIX_SPAWN_DUP2, read_end, 0), (os.POSIX_SPAWN_DUP2, out_fd, 1),
            (os.POSIX_SPAWN_CLOSE, write_end), (os.POSIX_SPAWN_OPEN, 2, keyboard.path, os.O_RDWR, 0),
            (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
        os.close(write_end)
        os.close(read_end)
        if before_end is not None:
            before_end(program)
            os.write(keyboard.master, keys[-1:])
        cpu = 0.0
        for pid in (producer, program):
            _, status, usage = os.wait4(pid, 0)
            if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
                raise RuntimeError(f"cat {file_name} | hiscat - ended with status {status:#x}")
            cpu += usage.ru_utime + usage.ru_stime
        wall = time.perf_counter() - start
    finally:
        os.chdir(old_cwd)
        os.close(out_fd)
        keyboard.close()
    return wall, cpu


class Job:
    def __init__(self, name, argv, keys=b"", cwd=EXAMPLES, piped_data=None, screens=None, by_hyperfine=None):
        self.name, self.argv, self.keys, self.cwd = name, argv, keys, cwd
        self.piped_data = piped_data  # (cat, file name): the data comes from `cat FILE |`
        # Runs that read nothing are timed by hyperfine; those with keys or
        # piped data, which hyperfine (1.15) cannot give without a shell,
        # by this script in alternating pairs.
        self.by_hyperfine = not keys and not piped_data if by_hyperfine is None else by_hyperfine
        # The plain-text screens the run writes; None: not checked.
        self.screens = screens if screens is not None else SCREENS.get(keys)
        self.wall, self.cpu, self.bytes = [], [], []
        self.peak = None
        self.text_problem = None

    def run(self, out_path):
        if self.piped_data:
            cat, file_name = self.piped_data
            wall, cpu = spawn_from_pipe(cat, self.argv[0], file_name, self.keys, out_path, self.cwd)
        else:
            wall, cpu = spawn_measured(self.argv, self.keys, out_path, self.cwd)
        self.wall.append(wall)
        self.cpu.append(cpu)
        self.bytes.append(os.path.getsize(out_path))
        if self.screens and self.text_problem is None:
            self.text_problem = plain_text_problem(out_path, self.screens)


def plain_text_problem(path, screens):
    """None when the file is `screens` plain-text screens and nothing more:
    each 25 lines without trailing blanks and then a line holding only a form
    feed, each differing from the one before, no escape or other control byte."""
    with open(path, "rb") as f:
        data = f.read()
    if re.search(rb"[\x00-\x09\x0b\x0d-\x1f\x7f]", data):
        return "a control byte other than line feed and form feed"
    parts = data.split(b"\f\n")
    if parts[-1] != b"":
        return "text after the last form feed line"
    parts.pop()
    if len(parts) != screens:
        return f"{len(parts)} screens, not {screens}"
    for i, part in enumerate(parts):
        lines = part.split(b"\n")
        if len(lines) != 26 or lines[-1] != b"":
            return f"screen {i + 1} is not 25 lines"
        if any(line.endswith(b" ") for line in lines):
            return f"screen {i + 1} has trailing blanks"
        if i > 0 and part == parts[i - 1]:
            return f"screen {i + 1} is the one before again"
    return None


def median(values):
    return statistics.median(values)


def ratio(a, b):
    """The median of a over the median of b."""
    below = median(b)
    return median(a) / below if below > 0 else float("inf")


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return f"nproc {os.cpu_count()}, CPU {model}, kernel {platform.release()}"


def least_bytes(screen_bytes, file_name, keys, typed=False):
    if not screen_bytes:
        return None
    escaped = keys.decode().replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n").replace("\x1b", "\\e")
    argv = [screen_bytes] + (["--typed"] if typed else []) + [file_name, escaped]
    out = subprocess.run(argv, cwd=EXAMPLES, env=ENV, capture_output=True, text=True, check=True).stdout
    return dict((k, int(v)) for k, v in re.findall(r"(\w+)=(\d+)", out))


def vm_hwm(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def settle(out_path):
    """Waits until the output file has not grown for 0.3 s."""
    size, stable_since = -1, time.monotonic()
    while time.monotonic() - stable_since < 0.3:
        time.sleep(0.02)
        now = os.path.getsize(out_path)
        if now != size:
            size, stable_since = now, time.monotonic()


def peak_memory_from_pipe(job, out_path):
    peaks = []

    def at_last_wait(pid):
        settle(out_path)
        peaks.append(vm_hwm(pid))

    spawn_from_pipe(job.piped_data[0], job.argv[0], job.piped_data[1], job.keys, out_path, job.cwd, at_last_wait)
    return peaks[0]


def peak_memory(argv, keys, out_path, cwd=EXAMPLES):
    """VmHWM of the program at its last wait, every key but the last one given.

    ru_maxrss from wait4 is no use here: exec keeps the high-water mark of the
    spawning process (this Python) in it. VmHWM belongs to the program's own
    address space alone; nothing after the last wait allocates.
    """
    with open(out_path, "wb") as out:
        process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=out, stderr=subprocess.DEVNULL, cwd=cwd, env=ENV)
        process.stdin.write(keys[:-1])
        process.stdin.flush()
        settle(out_path)
        peak = vm_hwm(process.pid)
        process.stdin.write(keys[-1:])
        process.stdin.close()
        process.wait(timeout=10)
    return peak


def time_peak_memory(argv, cwd=EXAMPLES):
    """Peak memory of a program that does not wait, from GNU time (its child is forked from time)."""
    if not os.access("/usr/bin/time", os.X_OK):
        return None
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, cwd=cwd, env=ENV, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    lines = result.stderr.strip().splitlines()
    return int(lines[-1]) if lines and lines[-1].isdigit() else None


def gnuplot_argv(gnuplot, file_name):
    # Ten bins of log10 x between the smallest and the largest value, as the
    # histogram draws them, on an 80 x 25 character terminal.
    script = (
        "set terminal dumb 80 25; "
        f"stats '{file_name}' using (log10($1)) nooutput; "
        "w = (STATS_max - STATS_min) / 10; "
        "bin(x) = STATS_min + w * (floor((x - STATS_min) / w) + 0.5); "
        "set boxwidth w; "
        f"plot '{file_name}' using (bin(log10($1))):(1.0) smooth frequency with boxes notitle"
    )
    return [gnuplot, "-e", script]


def hyperfine(commands, runs, out_dir, shell=False):
    """Times each named command `runs` times after three warm-up runs, its
    output thrown away; hyperfine's results by name (times in seconds, user
    and system means). Commands are argument lists, run without a shell,
    whose start would be as long as a short run; with shell, strings run by
    sh (whose start hyperfine takes off), for runs of a second or more."""
    if shutil.which("hyperfine") is None:
        sys.exit("whole_run.py times whole runs with hyperfine: apt-get install hyperfine")
    json_path = os.path.join(out_dir, "hyperfine.json")
    argv = ["hyperfine", "--style", "none", "--warmup", "3", "--runs", str(runs), "--export-json", json_path]
    if not shell:
        argv += ["--shell=none", "--output=null"]
    for name, command in commands.items():
        argv += ["--command-name", name, command if shell else shlex.join(command)]
    # Its warnings (a command under 5 ms, outliers) would say the same every
    # time; its errors are shown.
    done = subprocess.run(argv, cwd=EXAMPLES, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"hyperfine failed:\n{done.stderr}")
    with open(json_path) as f:
        return {result["command"]: result for result in json.load(f)["results"]}


def whole_runs(args, out_dir):
    hiscat = os.path.join(args.build, "hiscat")
    cat = shutil.which("cat", path=ENV["PATH"])
    gnuplot = shutil.which("gnuplot", path=ENV["PATH"])
    files = {1500: "readings-1500.txt", 150: "readings-150.txt"}
    jobs = {}
    for rows, name in files.items():
        jobs[f"floor-{rows}"] = Job(f"cat {name} >/dev/null", [cat, name])
        # The plots described on the command line, written without a key.
        jobs[f"hist-{rows}"] = Job(f"hiscat -p h -x log, {rows} rows", [hiscat, "-p", "h", "-x", "log", name],
                                   screens=1)
        jobs[f"scatter-{rows}"] = Job(f"hiscat -p s -x log -y ln, {rows} rows",
                                      [hiscat, "-p", "s", "-x", "log", "-y", "ln", name], screens=1)
    jobs["scripted-1500"] = Job("hiscat -p h FILE > out, 1500 rows", [hiscat, "-p", "h", files[1500]], screens=1)
    # The same plots reached by keys on standard input, against the floor
    # timed the same way.
    jobs["keyfloor-1500"] = Job("cat FILE >/dev/null (timed as the keyed runs)", [cat, files[1500]],
                                by_hyperfine=False)
    jobs["keyhist-1500"] = Job("hiscat FILE, keys: histogram log10 x, 1500 rows", [hiscat, files[1500]],
                               HISTOGRAM_KEYS)
    jobs["keyscatter-1500"] = Job("hiscat FILE, keys: scatter log10 x, ln y, 1500 rows", [hiscat, files[1500]],
                                  SCATTER_KEYS)
    jobs["keyed-1500"] = Job("hiscat FILE, keys Enter Enter x, 1500 rows", [hiscat, files[1500]],
                             PLAIN_HISTOGRAM_KEYS)
    # What the pipe itself costs: the same pipeline with cat in hiscat's place.
    jobs["pipefloor-1500"] = Job("cat FILE | cat - (the pipe alone)", [cat], piped_data=(cat, files[1500]))
    jobs["piped-1500"] = Job("cat FILE | hiscat -, histogram, 1500 rows", [hiscat, "-"], HISTOGRAM_KEYS,
                             piped_data=(cat, files[1500]))
    # The same histogram with its values on the screen, and as a table.
    jobs["axes-1500"] = Job("hiscat -p h -a FILE > out, 1500 rows", [hiscat, "-p", "h", "-a", files[1500]], screens=1)
    jobs["table-1500"] = Job("hiscat --table FILE > out, 1500 rows", [hiscat, "--table", files[1500]], screens=0)
    if args.before:
        # Another build of the program timed with this one, for a change's
        # before and after; its ratios to the floor are in the table.
        before = os.path.join(args.before, "hiscat")
        for rows, name in files.items():
            jobs[f"histbefore-{rows}"] = Job(f"before: hiscat -p h -x log, {rows} rows",
                                             [before, "-p", "h", "-x", "log", name], screens=1)
            jobs[f"scatterbefore-{rows}"] = Job(f"before: hiscat -p s -x log -y ln, {rows} rows",
                                                [before, "-p", "s", "-x", "log", "-y", "ln", name], screens=1)
        jobs["keyhistbefore-1500"] = Job("before: hiscat FILE, keys: histogram log10 x, 1500 rows",
                                         [before, files[1500]], HISTOGRAM_KEYS)
    if gnuplot:
        jobs["gnuplot-1500"] = Job("gnuplot dumb histogram log10 x, 1500 rows", gnuplot_argv(gnuplot, files[1500]))
    order = list(jobs)
    out_path = os.path.join(out_dir, "out")
    # One round first, for the plain text each run writes and its bytes (and
    # the page cache).
    for key in order:
        jobs[key].run(out_path if not key.startswith("floor") else "/dev/null")
    for job in jobs.values():
        job.wall.clear(), job.cpu.clear()
    timed = [key for key in order if jobs[key].by_hyperfine]
    results = hyperfine({key: jobs[key].argv for key in timed}, args.pairs, out_dir)
    for key in timed:
        jobs[key].wall = results[key]["times"]
        jobs[key].cpu = [results[key]["user"] + results[key]["system"]]
    paired = [key for key in order if not jobs[key].by_hyperfine]
    for i in range(args.pairs):
        # Alternate which comes first, so drift and warm caches favour neither.
        for key in paired if i % 2 == 0 else list(reversed(paired)):
            jobs[key].run("/dev/null" if key.startswith("keyfloor") else out_path)
    for key, job in jobs.items():
        if key.startswith("pipefloor"):
            continue
        if job.piped_data:
            job.peak = peak_memory_from_pipe(job, out_path)
        elif key.startswith(("hist", "scatter", "keyhist", "keyscatter")):
            job.peak = peak_memory(job.argv, job.keys, out_path)
        elif key.startswith("gnuplot"):
            job.peak = time_peak_memory(job.argv)
    return jobs


def report_whole_runs(args, jobs):
    screen_bytes = os.path.join(args.build, "bench", "screen_bytes")
    if not os.access(screen_bytes, os.X_OK):
        screen_bytes = None
    print(f"Whole runs: {args.pairs} pairs, medians; machine: {machine()}")
    print(f"{'run':54} {'wall ms':>8} {'cpu ms':>7} {'wall/floor':>10} {'cpu/floor':>9} {'peak KiB':>8} "
          f"{'bytes':>6}")
    def floor_of(key):
        # Each run against the floor timed the same way.
        if jobs[key].piped_data:
            return jobs["pipefloor-1500"]
        return jobs["keyfloor-1500"] if key.startswith("key") else jobs[f"floor-{key.split('-')[1]}"]

    for key, job in jobs.items():
        line = f"{job.name:54} {median(job.wall) * 1e3:8.3f} {median(job.cpu) * 1e3:7.3f}"
        if "floor" not in key:
            floor = floor_of(key)
            line += f" {ratio(job.wall, floor.wall):10.2f} {ratio(job.cpu, floor.cpu):9.2f}"
            peak = f"{job.peak:8d}" if job.peak else f"{'?':>8}"
            line += f" {peak} {median(job.bytes):6.0f}"
        print(line)

    print("\nBudgets")
    verdicts = []

    def budget(text, value, limit, ok):
        verdicts.append(ok)
        print(f"  {'ok  ' if ok else 'OVER'} {text}: {value} (budget {limit})")

    for kind in ("hist", "scatter"):
        r = ratio(jobs[f"{kind}-1500"].wall, jobs["floor-1500"].wall)
        budget(f"{kind} 1500 rows, wall / floor", f"{r:.2f}", "<= 1.2", r <= 1.2)
        r = ratio(jobs[f"{kind}-1500"].wall, jobs[f"{kind}-150"].wall)
        budget(f"{kind} 1500 rows / 150 rows, wall", f"{r:.2f}", "<= 1.3", r <= 1.3)
        r = ratio(jobs[f"{kind}-1500"].cpu, jobs[f"{kind}-150"].cpu)
        print(f"       {kind} 1500 rows / 150 rows, cpu: {r:.2f}")
        r = ratio(jobs[f"key{kind}-1500"].wall, jobs["keyfloor-1500"].wall)
        budget(f"{kind} 1500 rows by keys, wall / floor", f"{r:.2f}", "<= 1.2", r <= 1.2)
        peak = jobs[f"key{kind}-1500"].peak
        budget(f"{kind} 1500 rows, peak memory (VmHWM)", f"{peak} KiB", "<= 3072 KiB", peak is not None and peak <= 3072)
    # Two processes and a pipe cost more than the floor of one: the piped run
    # is held to the same pipeline into the floor program, started the same
    # way on the same pseudo-terminal.
    r = ratio(jobs["piped-1500"].wall, jobs["pipefloor-1500"].wall)
    budget("piped 1500 rows, wall / the same pipe into cat", f"{r:.2f}", "<= 1.2", r <= 1.2)
    peak = jobs["piped-1500"].peak
    budget("piped 1500 rows, peak memory (VmHWM)", f"{peak} KiB", "<= 3072 KiB", peak is not None and peak <= 3072)
    r = ratio(jobs["scripted-1500"].wall, jobs["floor-1500"].wall)
    budget("scripted 1500 rows (hiscat -p h FILE > out), wall / floor", f"{r:.2f}", "<= 1.2", r <= 1.2)
    r = ratio(jobs["scripted-1500"].wall, jobs["floor-1500"].wall) / ratio(jobs["keyed-1500"].wall,
                                                                          jobs["keyfloor-1500"].wall)
    budget("scripted 1500 rows, wall / the same plot by piped keys (each to its floor)", f"{r:.2f}", "<= 1.0",
           r <= 1.0)
    for key, what in (("axes-1500", "-a"), ("table-1500", "--table")):
        r = ratio(jobs[key].wall, jobs["scripted-1500"].wall)
        budget(f"{what} 1500 rows, wall / the same histogram without it", f"{r:.3f}", "<= 1.05", r <= 1.05)
    for key, job in jobs.items():
        if job.screens:
            written = int(median(job.bytes))
            budget(f"{key}: the plain text written is the screens' text and nothing more",
                   f"{written} bytes, {job.screens} screens" if job.text_problem is None else job.text_problem,
                   "every screen once", job.text_problem is None)
    keys = {"hist": HISTOGRAM_KEYS, "scatter": SCATTER_KEYS}
    for kind in ("hist", "scatter"):
        for rows, name in ((1500, "readings-1500.txt"), (150, "readings-150.txt")):
            if screen_bytes is None:
                print(f"  ?    {kind} {rows} rows: build bench/screen_bytes for the bytes a terminal gets")
                continue
            # On a terminal, typed one key at a time, every screen is drawn.
            typed = least_bytes(screen_bytes, name, keys[kind], typed=True)
            sent, need = typed["rendered"] + FIXED_BYTES, typed["least"] + FIXED_BYTES
            print(f"       {kind} {rows} rows typed key by key, every screen drawn (in process): "
                  f"{sent} / {need} = {sent / need:.3f}")
    if "gnuplot-1500" in jobs:
        g = jobs["gnuplot-1500"]
        print(f"\ngnuplot dumb, 1500 rows: wall / floor {ratio(g.wall, jobs['floor-1500'].wall):.2f}, "
              f"cpu / floor {ratio(g.cpu, jobs['floor-1500'].cpu):.2f}, "
              f"wall / hiscat histogram {ratio(g.wall, jobs['hist-1500'].wall):.2f}, "
              f"peak memory {g.peak} KiB (GNU time)")
    return verdicts


# ---------------------------------------------------------------------------
# At rest on a pseudo-terminal


class PtyRun:
    def __init__(self, argv, cwd, trace_path=None):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        if trace_path:
            argv = ["strace", "-f", "-qq", "-e", "trace=openat,write,poll,ppoll", "-e", "signal=none",
                    "-o", trace_path] + argv
        self.process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=ENV,
                                        start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.master = master
        self.output = bytearray()
        self.reads = []

    def pid(self):
        if not self.process.args[0].endswith("strace"):
            return self.process.pid
        # The traced program is strace's child.
        with open(f"/proc/{self.process.pid}/task/{self.process.pid}/children") as f:
            return int(f.read().split()[0])

    def drain(self, quiet=0.3, limit=10.0):
        """Reads until nothing came for `quiet` seconds."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], quiet)
            if not ready:
                return
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk
            self.reads.append(len(chunk))

    def send(self, data):
        os.write(self.master, data)

    def finish(self):
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.drain(quiet=0.1, limit=1)
        os.close(self.master)


def ticks_and_switches(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    voluntary = involuntary = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                voluntary = int(line.split()[1])
            elif line.startswith("nonvoluntary_ctxt_switches"):
                involuntary = int(line.split()[1])
    return ticks, voluntary, involuntary


# The places where the program waits, and the keys that lead from each to
# the next: file prompt, plot menu, x transform menu, exponent prompt, y
# transform menu, result panel.
PLACES = [
    ("file prompt", b"readings-1500.txt\r"),
    ("plot menu", b"2\r"),
    ("x transform menu", b"4\r"),
    ("exponent prompt", b"0.5\r"),
    ("y transform menu", b"3\r"),
    ("result panel", b"x"),
]


# Keys at the file prompt that change only the cursor, with "ab" typed: the
# bytes each one brings, and the keys that undo them.
CURSOR_KEYS = [
    ("Left", b"\x1b[D"),
    ("Right", b"\x1b[C"),
    ("Insert (block cursor)", b"\x1b[2~"),
    ("Insert again", b"\x1b[2~"),
]


def cursor_only_keys(run):
    run.drain()
    run.send(b"ab")
    run.drain(quiet=0.2)
    ok = True
    print("  Keys that change only the cursor, at the file prompt with \"ab\" typed:")
    for name, key in CURSOR_KEYS:
        mark = len(run.output)
        run.send(key)
        run.drain(quiet=0.2)
        sent = bytes(run.output[mark:])
        # No cell characters: only escape sequences for the cursor.
        only_cursor = all(part == b"" or part.startswith(b"[") for part in sent.split(b"\x1b")[1:]) and \
            sent.startswith(b"\x1b") and not re.search(rb"\x1b\[[0-9;]*m", sent)
        ok = ok and only_cursor
        print(f"    {name:22} -> {sent!r} ({len(sent)} bytes)")
    run.send(b"\x7f\x7f")  # the answer empty again
    run.drain(quiet=0.2)
    print(f"  {'ok  ' if ok else 'OVER'} a key that changes nothing on the screen writes only what the cursor needs")
    return ok


def at_rest(args):
    hiscat = os.path.join(args.build, "hiscat")
    print(f"\nAt rest on an 80 x 25 pseudo-terminal, {args.idle_seconds:g} s at each place "
          f"(clock tick {os.sysconf('SC_CLK_TCK')} Hz)")
    run = PtyRun([hiscat], EXAMPLES)
    results = [cursor_only_keys(run)]
    for place, keys in PLACES:
        run.drain()
        before = ticks_and_switches(run.process.pid)
        time.sleep(args.idle_seconds)
        after = ticks_and_switches(run.process.pid)
        ticks = after[0] - before[0]
        wakeups = (after[1] - before[1]) / args.idle_seconds
        involuntary = after[2] - before[2]
        ok = ticks == 0 and wakeups <= 3
        results.append(ok)
        print(f"  {'ok  ' if ok else 'OVER'} {place:18}: {ticks} ticks, {wakeups:.2f} wake-ups/s "
              f"({involuntary} involuntary switches) (budget 0 ticks, a few wake-ups/s)")
        run.send(keys)
    run.finish()
    if run.process.returncode != 0:
        print(f"  the program ended with status {run.process.returncode}")
    return results


def one_write_per_screen(args, out_dir):
    """Under strace: between two waits for a key, at most one write of the screen."""
    if not shutil.which("strace"):
        print("\nOne write per screen: strace is not installed, skipped")
        return []
    hiscat = os.path.join(args.build, "hiscat")
    trace = os.path.join(out_dir, "trace")
    run = PtyRun([hiscat], EXAMPLES, trace_path=trace)
    # Typed as a person types: every key after the screen of the one before.
    run.drain(quiet=0.5)
    for _, keys in PLACES:
        for key in keys:
            run.send(bytes([key]))
            run.drain(quiet=0.15)
    run.finish()
    writes_between_waits = []
    current = []
    # The screens go to standard output, or to the terminal opened again
    # from its name for writes that never block.
    screen_fds = {"1"}
    with open(trace) as f:
        for line in f:
            opened = re.search(r'\bopenat\(AT_FDCWD, "/dev/(?:pts/\d+|tty\w*)", O_WRONLY.*\)\s+= (\d+)', line)
            if opened:
                screen_fds.add(opened.group(1))
            if re.search(r"\bp?poll\(", line):
                if "resumed" in line:
                    continue
                writes_between_waits.append(current)
                current = []
            match = re.search(r"\bwrite\((\d+), .*\)\s+= (\d+)", line)
            if match and match.group(1) in screen_fds:
                current.append(int(match.group(2)))
    # After the last wait: the closing screen, then the restore bytes, which
    # are no screen.
    if current and current[-1] == RESTORE_BYTES:
        current.pop()
    writes_between_waits.append(current)
    frames = [w for w in writes_between_waits if w]
    most = max((len(w) for w in frames), default=0)
    ok = most <= 1
    sizes = [w[0] if len(w) == 1 else w for w in frames]
    print(f"\nOne write per screen (strace, keys typed one by one, {len(frames)} screens): "
          f"the most writes before one wait: {most}; bytes per screen {sizes}")
    print(f"  {'ok  ' if ok else 'OVER'} every screen in one write when the program waits")
    return [ok]


# ---------------------------------------------------------------------------
# A sparse file: all NULs, so the data is empty and the histogram has no rows.

SPARSE_BYTES = 2 << 30
SPARSE_KEYS = b"\r\r"  # histogram, no transform: the run ends with no rows to draw
NO_ROWS = b"no rows to draw"


def sparse_file(args, out_dir):
    """The program on a 2 GiB sparse file against `cat FILE >/dev/null`:
    the time to find the file empty."""
    hiscat = os.path.join(args.build, "hiscat")
    cat = shutil.which("cat", path=ENV["PATH"])
    path = os.path.join(out_dir, "sparse")
    with open(path, "wb") as f:
        f.truncate(SPARSE_BYTES)
    def one(argv, keys, expect_status):
        err_path = os.path.join(out_dir, f"sparse-err-{os.path.basename(argv[0])}")
        read_end, write_end = os.pipe()
        os.write(write_end, keys)
        os.close(write_end)
        err_fd = os.open(err_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        actions = [(os.POSIX_SPAWN_DUP2, read_end, 0), (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                   (os.POSIX_SPAWN_DUP2, err_fd, 2)]
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, ENV, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
        os.close(read_end)
        os.close(err_fd)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != expect_status:
            raise RuntimeError(f"{argv} ended with status {status:#x}")
        return wall, usage.ru_utime + usage.ru_stime

    # Once for what the run says (status 2: no rows), then timed by hyperfine.
    one([hiscat, path], SPARSE_KEYS, 2)
    with open(os.path.join(out_dir, f"sparse-err-{os.path.basename(hiscat)}"), "rb") as f:
        said = f.read()
    keys = os.path.join(out_dir, "sparse-keys")
    with open(keys, "wb") as f:
        f.write(SPARSE_KEYS)
    pairs = max(3, min(args.pairs, 11))
    results = hyperfine({"cat": f"{shlex.quote(cat)} {shlex.quote(path)} > /dev/null",
                         "hiscat": f"{shlex.quote(hiscat)} {shlex.quote(path)} < {shlex.quote(keys)} > /dev/null "
                                   f"2> /dev/null; test $? -eq 2"}, pairs, out_dir, shell=True)
    walls = {name: result["times"] for name, result in results.items()}
    r = ratio(walls["hiscat"], walls["cat"])
    rate = SPARSE_BYTES / median(walls["hiscat"]) / 1e9
    print(f"\nA 2 GiB sparse file, {pairs} runs each: cat {median(walls['cat']) * 1e3:.0f} ms, "
          f"hiscat {median(walls['hiscat']) * 1e3:.0f} ms ({rate:.1f} GB/s)")
    ok = r <= 3 and NO_ROWS in said
    print(f"  {'ok  ' if ok else 'OVER'} sparse file, wall / cat: {r:.2f} (budget <= 3, the run says "
          f"\"{NO_ROWS.decode()}\": {'yes' if NO_ROWS in said else 'no'})")
    return [ok]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="build directory holding hiscat (and bench/screen_bytes)")
    parser.add_argument("--pairs", type=int, default=31)
    parser.add_argument("--idle-seconds", type=float, default=3.0)
    parser.add_argument("--skip-rest", action="store_true", help="only the whole runs")
    parser.add_argument("--before", help="another build directory whose hiscat joins the whole runs' loop")
    args = parser.parse_args()
    if args.pairs < 1:
        parser.error("--pairs must be at least 1")
    # The runs start in examples/, so a relative build directory would miss.
    args.build = os.path.abspath(args.build)
    if args.before:
        args.before = os.path.abspath(args.before)
    with tempfile.TemporaryDirectory(prefix="hiscat-bench-") as out_dir:
        jobs = whole_runs(args, out_dir)
        verdicts = report_whole_runs(args, jobs)
        verdicts += sparse_file(args, out_dir)
        if not args.skip_rest:
            verdicts += at_rest(args)
            verdicts += one_write_per_screen(args, out_dir)
    print(f"\n{sum(verdicts)} of {len(verdicts)} budgets met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
