#!/usr/bin/env bash
# Formats the tree's C++ sources (src/, tests/, tools/, bench/, fuzz/) as
# .clang-format says, with clang-format 14: other versions format some lines
# differently. With --check it changes nothing, names the files that differ
# and fails; the CTest case lint.format runs it so.
#
#   tools/format.sh [--check]
#
# CLANG_FORMAT names another clang-format binary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format=${CLANG_FORMAT:-clang-format-14}
check=false
[ "${1:-}" = --check ] && check=true

if ! command -v "$format" >/dev/null; then
  echo "SKIP: $format is missing (apt-get install clang-format-14)"
  $check && exit 77
  exit 1
fi

files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(
  find "$root/src" "$root/tests" "$root/tools" "$root/bench" "$root/fuzz" -type f \
    \( -name '*.cpp' -o -name '*.hpp' \) -print0 | sort -z)

if ! $check; then
  "$format" -i --style=file "${files[@]}"
  echo "formatted ${#files[@]} files"
  exit 0
fi

differing=0 lines=0
for file in "${files[@]}"; do
  changed=$("$format" --style=file "$file" | diff "$file" - | grep -c '^<' || true)
  if [ "$changed" -gt 0 ]; then
    echo "${file#"$root"/}: $changed lines differ"
    differing=$((differing + 1)) lines=$((lines + changed))
  fi
done
if [ "$differing" -gt 0 ]; then
  echo "FAIL: $differing of ${#files[@]} files ($lines lines) are not formatted as .clang-format says; tools/format.sh formats them"
  exit 1
fi
echo "all ${#files[@]} files are formatted as .clang-format says"
