#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and UBSan (the
# CMake preset "fuzz"), replays every committed seed of fuzz/corpus/<target>/,
# then fuzzes the targets side by side (at most four at a time), each for
# FUZZ_SECONDS seconds (default 30) from the random seed FUZZ_SEED (default
# 1): the same seed, corpus and code try the same inputs in the same order,
# so a finding comes back on every run that gets as far, and a new one
# points at the change that brought it. FUZZ_SEED=0 lets libFuzzer pick a
# seed (it prints it). Exits non-zero on any finding; the finding's input is
# kept under <build dir>/fuzz-findings/<target>/. The last line is
# "fuzz targets: P passed, F failed".
#
#   fuzz/run.sh [build dir]        (default: build-fuzz beside fuzz/)
#
# Needs clang (clang-14) and libFuzzer's runtime (libclang-rt-14-dev).
# New inputs go to a scratch corpus; the committed seeds are only read.
set -euo pipefail

fuzz_dir=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$fuzz_dir")
build_dir=${1:-$source_dir/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
seed=${FUZZ_SEED:-1}
# Every fuzz/<name>_fuzz.cpp is a target, here and in fuzz/CMakeLists.txt.
targets=()
for file in "$fuzz_dir"/*_fuzz.cpp; do targets+=("$(basename "$file" .cpp)"); done

if [ -z "${CXX:-}" ]; then
  if command -v clang++-14 >/dev/null; then CXX=clang++-14; else CXX=clang++; fi
fi
if ! command -v "$CXX" >/dev/null; then
  echo "fuzz/run.sh needs clang: apt-get install -y clang-14 libclang-rt-14-dev" >&2
  exit 2
fi
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

(cd "$source_dir" && cmake --preset fuzz -B "$build_dir" -DCMAKE_CXX_COMPILER="$CXX" >/dev/null)
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"

# A report of either sanitizer ends the run with an error.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings_dir="$build_dir/fuzz-findings"
failed=()

max_len_of() {
  case "$1" in
    loader_fuzz) echo 143360 ;;  # 1501 short rows, and past a 64 KiB block, the 32 KiB look and the longest line
    *) echo 4096 ;;
  esac
}

# One target's fuzzing, its verdict written to <scratch>/<target>.verdict.
fuzz_target() {
  local target=$1 binary="$build_dir/fuzz/$1" seeds="$fuzz_dir/corpus/$1" log="$scratch/$1.log"
  # New inputs land in the first directory only: the scratch one.
  local corpora=("$scratch/$target")
  [ -d "$seeds" ] && corpora+=("$seeds")
  if "$binary" "${common[@]}" -artifact_prefix="$findings_dir/$target/" -seed="$seed" -max_total_time="$seconds" \
      -max_len="$(max_len_of "$target")" -dict="$fuzz_dir/hiscat.dict" -print_final_stats=1 "${corpora[@]}" \
      >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "ok   $target: ${runs:-?} runs in ${seconds} s from seed $seed" >"$scratch/$target.verdict"
  else
    {
      echo "FAIL $target: finding kept in $findings_dir/$target/"
      grep -E 'ERROR|fuzz rule broken|runtime error|Test unit written' "$log" | head -n 10 || true
      tail -n 40 "$log"
    } >"$scratch/$target.verdict"
  fi
}

common=(-timeout=10 -rss_limit_mb=2048)
fuzzing=()
for target in "${targets[@]}"; do
  binary="$build_dir/fuzz/$target"
  seeds="$fuzz_dir/corpus/$target"
  log="$scratch/$target.log"
  mkdir -p "$findings_dir/$target" "$scratch/$target"

  seed_files=()
  if [ -d "$seeds" ]; then
    while IFS= read -r -d '' file; do seed_files+=("$file"); done < <(find "$seeds" -type f -print0 | sort -z)
  fi
  if [ ${#seed_files[@]} -gt 0 ]; then
    if ! "$binary" "${common[@]}" -artifact_prefix="$findings_dir/$target/" "${seed_files[@]}" >"$log" 2>&1; then
      echo "FAIL $target: a committed seed fails"
      tail -n 40 "$log"
      failed+=("$target (seed)")
      continue
    fi
  fi
  echo "ok   $target: replayed ${#seed_files[@]} seeds"
  fuzzing+=("$target")
done

# Side by side, at most $jobs at a time; each target gets its whole time.
echo "fuzzing ${fuzzing[*]:-nothing} for ${seconds} s each, $jobs at a time"
running=0
for target in "${fuzzing[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_target "$target" &
  running=$((running + 1))
done
wait
for target in "${fuzzing[@]}"; do
  verdict="$scratch/$target.verdict"
  if [ -f "$verdict" ]; then
    cat "$verdict"
    head -n 1 "$verdict" | grep -q '^ok ' || failed+=("$target")
  else
    echo "FAIL $target: the fuzzing ended without a verdict"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
else
  echo "fuzzing: no findings"
fi
echo "fuzz targets: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
