#!/usr/bin/env bash
# ./test.sh where packages are missing: with a PATH that holds no sudo and a
# dpkg-query that reports what it is told, it names the missing packages
# and the command that installs them, never ends in a shell error, stops
# with one line when nothing can be built, and says what it skips otherwise.
# usage: test_sh.sh SOURCE_DIR
set -euo pipefail
source=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/hiscat-test-sh-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The tools test.sh may call before it builds, and stubs for the rest.
bin="$scratch/bin"
mkdir -p "$bin"
for tool in bash env dirname grep sed cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/sh
# dpkg-query -W -f=... PACKAGE: installed when named in STUB_INSTALLED.
for last; do :; done
for p in $STUB_INSTALLED; do [ "$p" = "$last" ] && { printf 'install ok installed'; exit 0; }; done
exit 1
STUB
cat >"$bin/id" <<'STUB'
#!/bin/sh
echo "${STUB_UID:-1000}"
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$STUB_LOG"
exit 100
STUB
chmod +x "$bin"/dpkg-query "$bin"/id "$bin"/apt-get

required="build-essential cmake pkg-config googletest libgtest-dev libgmock-dev libvterm-dev"
# Runs test.sh with the stubs; its output in $out, its status in $status.
run() {
  set +e
  out=$(env -i PATH="$bin" STUB_LOG="$scratch/apt.log" "$@" "$bin/bash" "$source/test.sh" ${args:-} 2>&1)
  status=$?
  set -e
}
expect() { grep -qF -- "$1" <<<"$out" || fail "no line with \"$1\" in:"$'\n'"$out"; }
no_shell_error() {
  ! grep -Eq 'command not found|line [0-9]+:|unbound variable' <<<"$out" || fail "a shell error:"$'\n'"$out"
}

# Not root, no sudo, nothing installed: the packages named, the command to
# install them, and one line that nothing can run; apt-get not tried.
rm -f "$scratch/apt.log"
run STUB_INSTALLED=""
no_shell_error
[ "$status" -eq 1 ] || fail "status $status, not 1:"$'\n'"$out"
expect "these Debian packages are missing: $required libbenchmark-dev"
expect "not root and no sudo, so they are not installed; as root: apt-get install -y $required"
[ "$(tail -n 1 <<<"$out")" = "test.sh: cannot build the tests without $required; nothing was run" ] ||
  fail "the last line: $(tail -n 1 <<<"$out")"
[ ! -e "$scratch/apt.log" ] || fail "apt-get was run: $(cat "$scratch/apt.log")"

# Root, and apt-get fails (no network): said in one line, then the same stop.
run STUB_INSTALLED="" STUB_UID=0
no_shell_error
[ "$status" -eq 1 ] || fail "status $status, not 1:"$'\n'"$out"
expect "apt-get could not install them; by hand: apt-get install -y $required"
grep -q 'apt-get update' "$scratch/apt.log" || fail "apt-get was not tried"

# The build's packages there, some others not: what is skipped, by name.
args=--dry-run run STUB_INSTALLED="$required clang-format-14 clang-tidy-14 groff-base man-db dpkg-dev python3"
no_shell_error
[ "$status" -eq 0 ] || fail "status $status, not 0:"$'\n'"$out"
expect "these Debian packages are missing: libbenchmark-dev clang-14 libclang-rt-14-dev lintian"
expect "as root: apt-get install -y libbenchmark-dev clang-14 libclang-rt-14-dev lintian"
expect "without lintian, the package's lintian check skipped"
expect "would skip the benchmarks' build (needs libbenchmark-dev)"
expect "would skip the fuzz targets (need clang-14 libclang-rt-14-dev)"

# No dpkg-query at all: said, and the run goes on.
rm "$bin/dpkg-query"
args=--dry-run run
no_shell_error
[ "$status" -eq 0 ] || fail "status $status, not 0:"$'\n'"$out"
expect "dpkg-query is not there, so the packages are not checked"
echo "test.sh names what is missing and how to install it, and stops or skips by name"
