#!/usr/bin/env bash
# clang-tidy 14 over the program's own sources (src/, tools/) with the checks
# .clang-tidy names; any finding fails. Reads the build's compile commands.
# Usage: tidy_check.sh <build dir> <source dir>
set -euo pipefail
build=$1 source=$2
runner=run-clang-tidy-14 tidy=clang-tidy-14
if ! command -v "$runner" >/dev/null || ! command -v "$tidy" >/dev/null; then
  echo "SKIP: clang-tidy 14 is missing (apt-get install clang-tidy-14)"
  exit 77
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "FAIL: $build/compile_commands.json is missing (CMAKE_EXPORT_COMPILE_COMMANDS)"
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Two jobs: CTest runs other cases beside this one. The compiler's own
# warnings are the build's to judge: clang's -Wconversion is not GCC's.
if "$runner" -clang-tidy-binary "$(command -v "$tidy")" -p "$build" -j 2 -quiet \
    -extra-arg=-Wno-conversion -extra-arg=-Wno-error "^$source/(src|tools)/" >"$log" 2>&1; then
  echo "clang-tidy: no findings in src/ and tools/"
  exit 0
fi
grep -E 'error:|warning:' -A 3 "$log" | sed 's/\x1b\[[0-9;]*m//g' || tail -n 40 "$log"
echo "FAIL: clang-tidy found faults (checks in .clang-tidy)"
exit 1
