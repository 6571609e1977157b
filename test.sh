#!/usr/bin/env bash
# Installs what the tests need if it is missing, then builds and runs every
# test twice, a plain build and one with AddressSanitizer and UBSan, and last
# replays and runs the fuzzers for a short while (FUZZ_SECONDS, default 30).
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config googletest libgtest-dev libgmock-dev libvterm-dev
  libbenchmark-dev clang-14 libclang-rt-14-dev groff-base man-db dpkg-dev python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DHISCAT_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

build_and_test build-tests -DHISCAT_BENCH=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build-sanitize -DHISCAT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
FUZZ_SECONDS=${FUZZ_SECONDS:-30} fuzz/run.sh build-fuzz
echo "all tests passed"
