#!/usr/bin/env bash
# The seam check fails on a descriptor write or a system header planted in
# a pure folder, and passes on the tree as it is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=${1:?usage: seam_check_test.sh SRC_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails_with() {
  local what=$1 plant=$2
  rm -rf "$work/src" && cp -r "$src" "$work/src"
  printf '%s\n' "$plant" >>"$work/src/data/data_set.cpp"
  if "$here/seam_check.sh" "$work/src" >/dev/null; then
    echo "seam_check_test: a planted $what in src/data/ passed"
    exit 1
  fi
}
fails_with "::write" 'namespace hiscat { void planted() { ::write(1, "x", 1); } }'
fails_with "std::cerr" 'namespace hiscat { void planted() { std::cerr << "x"; } }'
fails_with "printf" 'namespace hiscat { void planted() { printf("x"); } }'
fails_with "<unistd.h>" '#include <unistd.h>'
fails_with "<sys/ioctl.h>" '#include <sys/ioctl.h>'
"$here/seam_check.sh" "$src" >/dev/null
echo "seam_check_test: every plant was caught"
