#!/usr/bin/env bash
# cmake --install puts the program and its manual page under the prefix,
# and nothing else; with --strip, as the README installs, the program has no
# debugging symbols.
# usage: install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/hiscat-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" --strip >"$scratch/log" 2>&1 || { cat "$scratch/log"; fail "cmake --install failed"; }

[ -x "$scratch/prefix/bin/hiscat" ] || fail "no executable bin/hiscat"
cmp -s "$scratch/prefix/share/man/man1/hiscat.1" "$build/man/hiscat.1" || fail "share/man/man1/hiscat.1 is not the manual page"
if command -v readelf >/dev/null && readelf -S "$scratch/prefix/bin/hiscat" | grep -q '\.debug_\|\.symtab'; then
  fail "bin/hiscat keeps its symbols after --strip"
fi
installed=$(cd "$scratch/prefix" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/hiscat ./share/man/man1/hiscat.1 " ] || fail "installed files: $installed"
echo "installed: $installed"
