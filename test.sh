#!/usr/bin/env bash
# The one test command. Installs the Debian packages the tests need when
# some are missing (saying which first), then builds and runs every test
# twice, a plain build (with the format and clang-tidy checks) and one with
# AddressSanitizer and UBSan, warnings failing both builds, and last
# replays the fuzzers' seeds and fuzzes each target for FUZZ_SECONDS seconds
# (default 30) from the fixed seed FUZZ_SEED (default 1; 0 picks a new one).
# The last line counts every CTest case of both runs and every fuzz target:
# "N passed, M failed". The status is 0 only when nothing failed.
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config googletest libgtest-dev libgmock-dev libvterm-dev
  libbenchmark-dev clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14 groff-base man-db dpkg-dev
  lintian python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "test.sh: these Debian packages are missing and will be installed now:"
  echo "  ${missing[*]}"
  echo "test.sh: running ${sudo_cmd[*]:+${sudo_cmd[*]} }apt-get update, then ${sudo_cmd[*]:+${sudo_cmd[*]} }apt-get install -y"
  if ! command -v apt-get >/dev/null; then
    echo "test.sh: apt-get is not there; install the packages above (or their equivalents) by hand" >&2
    exit 1
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

passed=0 failed=0 skipped=0
failures=() failed_cases=() skipped_cases=()

# The failed and the skipped cases of a CTest junit file, one a line:
# "F <name>" or "S <name> (<the reason the case gave>)".
junit_cases() {
  python3 - "$1" <<'PY' || true
import re, sys, xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    name, status = case.get("name", "?"), case.get("status")
    if status == "fail":
        print("F", name)
    elif status in ("notrun", "disabled"):
        out = case.findtext("system-out") or ""
        # A script's "SKIP: reason", or GoogleTest's reason on the line after "Skipped".
        reason = re.search(r"^SKIP:? *(.+)$", out, re.M) or re.search(r": Skipped\n(.+)", out)
        print("S", name + (" (" + reason.group(1).strip() + ")" if reason else ""))
PY
}

# Builds into the directory, a warning in the project's own sources failing
# the build, and runs its CTest cases, adding them to the counts; a build
# that fails counts as one failure.
build_and_test() {
  local dir=$1; shift
  if ! { cmake -S . -B "$dir" -DHISCAT_TESTS=ON -DHISCAT_WERROR=ON "$@" >/dev/null && cmake --build "$dir" -j "$jobs"; }; then
    failed=$((failed + 1)); failures+=("the build in $dir")
    return
  fi
  local junit="$PWD/$dir/ctest-results.xml"
  rm -f "$junit"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit "$junit" || true
  local summary
  # The counts are attributes of the one testsuite element, over lines.
  summary=$(tr '\n\t' '  ' <"$junit" 2>/dev/null | grep -o '<testsuite [^>]*>' | head -n 1 || true)
  if [ -z "$summary" ]; then
    failed=$((failed + 1)); failures+=("ctest in $dir (no results)")
    return
  fi
  attribute() { sed -n "s/.* $1=\"\\([0-9]*\\)\".*/\\1/p" <<<"$summary"; }
  local total bad skip
  total=$(attribute tests) bad=$(attribute failures) skip=$(attribute skipped)
  total=${total:-0} bad=${bad:-0} skip=${skip:-0}
  passed=$((passed + total - bad - skip))
  failed=$((failed + bad))
  skipped=$((skipped + skip))
  [ "$bad" -eq 0 ] || failures+=("$bad CTest cases in $dir")
  local kind name
  while read -r kind name; do
    case "$kind" in
      F) failed_cases+=("$dir: $name") ;;
      S) skipped_cases+=("$dir: $name") ;;
    esac
  done < <(junit_cases "$junit")
}

build_and_test build-tests -DHISCAT_BENCH=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build-sanitize -DHISCAT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

# fuzz/run.sh ends with "fuzz targets: P passed, F failed".
fuzz_log=$(mktemp)
trap 'rm -f "$fuzz_log"' EXIT
FUZZ_SECONDS=${FUZZ_SECONDS:-30} FUZZ_SEED=${FUZZ_SEED:-1} fuzz/run.sh build-fuzz 2>&1 | tee "$fuzz_log" || true
fuzz_summary=$(sed -n 's/^fuzz targets: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$fuzz_log" | tail -n 1)
if [ -n "$fuzz_summary" ]; then
  read -r fuzz_passed fuzz_failed <<<"$fuzz_summary"
  passed=$((passed + fuzz_passed))
  failed=$((failed + fuzz_failed))
  [ "$fuzz_failed" -eq 0 ] || failures+=("$fuzz_failed fuzz targets")
  # run.sh's "FAIL <target>: <what>" lines.
  while IFS= read -r line; do failed_cases+=("fuzz: $line"); done < <(sed -n 's/^FAIL //p' "$fuzz_log")
else
  failed=$((failed + 1)); failures+=("fuzz/run.sh (it did not finish)")
fi

# Last, every case that failed or was skipped by name, then the counts.
echo
[ ${#failures[@]} -eq 0 ] || printf 'failed: %s\n' "${failures[@]}"
[ ${#failed_cases[@]} -eq 0 ] || printf 'failed case: %s\n' "${failed_cases[@]}"
[ ${#skipped_cases[@]} -eq 0 ] || printf 'skipped case: %s\n' "${skipped_cases[@]}"
[ "$skipped" -eq 0 ] || echo "skipped (counted as neither): $skipped"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
