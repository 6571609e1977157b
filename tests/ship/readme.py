#!/usr/bin/env python3
"""Keeps README.md honest.

  readme.py screens README TOOL SOURCE_DIR [--update] [--hiscat PATH]
      Every fenced block after a comment <!-- screen: ARGS --> must be what
      `TOOL ARGS`, run in SOURCE_DIR, prints. Every fenced block after a
      comment <!-- output: COMMAND --> must be what the shell command prints
      in SOURCE_DIR in a UTF-8 locale, with `hiscat` the program at PATH and
      each form feed shown as ^L. --update rewrites the blocks.

  readme.py commands README TOOL SOURCE_DIR
      Copies the source tree to a scratch directory and runs there, in order,
      every ```sh block after a comment <!-- run -->, with HOME set to a
      scratch directory. Options in the comment: keys=KEYS pipes the keys to
      the block's standard input; shows=TEXT replays the block's output on a
      terminal (TOOL running cat) and wants TEXT on the screen it leaves.
      Every ```sh block must carry <!-- run ... --> or <!-- not run: REASON -->,
      so that no command is left out unnoticed.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^\s*<!--\s*(screen:|output:|run\b|not run:)(.*?)-->\s*$")
FENCE = re.compile(r"^(\s*)```(\S*)\s*$")


class Block:
    def __init__(self, kind, argument, info, start, end, text, marker_line):
        self.kind = kind              # "screen:", "run", "not run:" or None
        self.argument = argument.strip()
        self.info = info              # the fence's info string, e.g. "sh"
        self.start = start            # index of the first line inside the fence
        self.end = end                # index of the closing fence
        self.text = text
        self.marker_line = marker_line


def blocks(lines):
    """The fenced blocks, each with the marker on the line just before it."""
    found = []
    i = 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if not fence:
            i += 1
            continue
        indent = fence.group(1)
        start = i + 1
        end = start
        while end < len(lines) and not lines[end].strip().startswith("```"):
            end += 1
        if end == len(lines):
            raise SystemExit(f"README line {i + 1}: the fenced block is not closed")
        kind, argument, marker_line = None, "", None
        if i > 0:
            marker = MARKER.match(lines[i - 1])
            if marker:
                kind, argument, marker_line = marker.group(1), marker.group(2), i
        # A block inside a list item is indented; its text is not.
        text = "".join(line[len(indent):] if line.startswith(indent) else line
                       for line in lines[start:end])
        found.append(Block(kind, argument, fence.group(2), start, end, text, marker_line))
        i = end + 1
    return found


def decode_keys(script):
    """The key escapes of hiscat-screen, for keys piped to a command."""
    out = bytearray()
    i = 0
    simple = {"r": b"\r", "n": b"\n", "t": b"\t", "e": b"\x1b", "b": b"\b", "\\": b"\\"}
    while i < len(script):
        c = script[i]
        if c != "\\":
            out += c.encode()
            i += 1
            continue
        nxt = script[i + 1]
        if nxt in simple:
            out += simple[nxt]
            i += 2
        elif nxt == "x":
            out.append(int(script[i + 2:i + 4], 16))
            i += 4
        else:
            raise SystemExit(f"unknown key escape \\{nxt}")
    return bytes(out)


def command_output(command, source_dir, hiscat):
    """What a shell command of an <!-- output: --> marker prints."""
    if hiscat is None:
        raise SystemExit("an <!-- output: --> block needs --hiscat PATH")
    bin_dir = tempfile.mkdtemp(prefix="hiscat-readme-bin-")
    try:
        os.symlink(os.path.abspath(hiscat), os.path.join(bin_dir, "hiscat"))
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
        # No terminal anywhere: not for the output, and no controlling one.
        result = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=source_dir,
                                env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=60, start_new_session=True)
    finally:
        shutil.rmtree(bin_dir, ignore_errors=True)
    return result.returncode, result.stdout.decode().replace("\f", "^L"), result.stderr.decode()


def check_screens(readme, tool, source_dir, update, hiscat=None):
    with open(readme, encoding="utf-8") as f:
        lines = f.readlines()
    screens = [b for b in blocks(lines) if b.kind in ("screen:", "output:")]
    if not screens:
        print("FAIL: the README marks no screens")
        return 1
    stale = []
    # From the last block up, so that rewriting keeps the earlier indices.
    for block in reversed(screens):
        if block.kind == "output:":
            code, shown, errors = command_output(block.argument, source_dir, hiscat)
            if code != 0:
                print(f"FAIL: `{block.argument}` ended with {code}:\n{errors}")
                return 1
        else:
            args = shlex.split(block.argument)
            result = subprocess.run([tool] + args, cwd=source_dir, capture_output=True,
                                    text=True, timeout=60)
            if result.returncode != 0:
                print(f"FAIL: hiscat-screen {block.argument} ended with {result.returncode}:\n"
                      f"{result.stderr}")
                return 1
            shown = result.stdout
        if shown != block.text:
            stale.append((block, shown))
            lines[block.start:block.end] = [shown]
    if update:
        if stale:
            with open(readme, "w", encoding="utf-8") as f:
                f.writelines(lines)
        print(f"{len(stale)} of {len(screens)} screens rewritten")
        return 0
    for block, shown in reversed(stale):
        what = block.argument if block.kind == "output:" else f"hiscat-screen {block.argument}"
        print(f"FAIL: the screen after README line {block.marker_line} is not what "
              f"`{what}` shows now:")
        for number, (want, got) in enumerate(
                zip(block.text.split("\n"), shown.split("\n")), start=1):
            if want != got:
                print(f"  row {number}\n    README: {want!r}\n    now:    {got!r}")
        if block.text.count("\n") != shown.count("\n"):
            print(f"  {block.text.count(chr(10))} rows in the README, {shown.count(chr(10))} now")
    if stale:
        print("Regenerate them with: cmake --build BUILD --target update-readme-screens, "
              "or tests/ship/readme.py screens README.md TOOL . --update")
        return 1
    print(f"all {len(screens)} README screens are current")
    return 0


def copy_tree(source_dir, target):
    """The working tree as a new user would have it: no build trees, no git."""
    def ignore(directory, names):
        if os.path.abspath(directory) == os.path.abspath(source_dir):
            return [n for n in names if n.startswith("build") or n == ".git"]
        return []
    shutil.copytree(source_dir, target, ignore=ignore, symlinks=True)


def final_screen(tool, output_file):
    """The screen a terminal shows after the bytes of output_file."""
    result = subprocess.run([tool, "--program", "/bin/cat", "--", output_file],
                            capture_output=True, text=True, timeout=60)
    return result.stdout


def run_commands(readme, tool, source_dir):
    with open(readme, encoding="utf-8") as f:
        lines = f.readlines()
    shell_blocks = [b for b in blocks(lines) if b.info in ("sh", "bash", "shell", "console")]
    unmarked = [b for b in shell_blocks if b.kind not in ("run", "not run:")]
    for block in unmarked:
        print(f"FAIL: the command block at README line {block.start} has neither "
              f"<!-- run --> nor <!-- not run: REASON --> before it")
    if unmarked:
        return 1
    runnable = [b for b in shell_blocks if b.kind == "run"]
    if not runnable:
        print("FAIL: the README marks no command to run")
        return 1

    # The blocks install the manual page and build the Debian package.
    missing = [t for t in ("man", "dpkg-deb", "dpkg-shlibdeps") if shutil.which(t) is None]
    if missing:
        print(f"SKIP: {', '.join(missing)} missing (Debian: man-db, dpkg-dev)")
        return 77

    scratch = tempfile.mkdtemp(prefix="hiscat-readme-")
    try:
        tree = os.path.join(scratch, "hiscat")
        home = os.path.join(scratch, "home")
        os.mkdir(home)
        copy_tree(source_dir, tree)
        env = dict(os.environ, HOME=home)
        for block in runnable:
            options = dict(item.split("=", 1) for item in shlex.split(block.argument))
            keys = decode_keys(options.pop("keys", ""))
            shows = options.pop("shows", None)
            if options:
                print(f"FAIL: README line {block.marker_line}: unknown options {options}")
                return 1
            print(f"$ {block.text.rstrip()}", flush=True)
            result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block.text],
                                    cwd=tree, env=env, input=keys,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    timeout=300)
            if result.returncode != 0:
                sys.stdout.write(result.stdout.decode(errors="replace")[-6000:])
                print(f"FAIL: the block at README line {block.start} ended with "
                      f"status {result.returncode}")
                return 1
            if shows is not None:
                output_file = os.path.join(scratch, "output")
                with open(output_file, "wb") as f:
                    f.write(result.stdout)
                screen = final_screen(tool, output_file)
                if shows not in screen:
                    print(screen)
                    print(f"FAIL: after the block at README line {block.start} the "
                          f"terminal does not show {shows!r}")
                    return 1
        print(f"all {len(runnable)} runnable README blocks work as written")
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main(argv):
    if len(argv) >= 5 and argv[1] == "screens":
        rest = argv[5:]
        hiscat = rest[rest.index("--hiscat") + 1] if "--hiscat" in rest[:-1] else None
        return check_screens(argv[2], argv[3], argv[4], "--update" in rest, hiscat)
    if len(argv) == 5 and argv[1] == "commands":
        return run_commands(argv[2], argv[3], argv[4])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
