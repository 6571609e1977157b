#!/usr/bin/env bash
# The one test command. Installs the Debian packages the tests need when
# some are missing (saying which first; through sudo when not root), then
# builds and runs every test: the plain build (CMake preset "default", with
# the lint and ship cases), the sanitizer build (preset "sanitize":
# AddressSanitizer and UBSan, the ship cases left to the plain build), both
# failing on a warning, and last replays the fuzzers' seeds and fuzzes the
# targets side by side for FUZZ_SECONDS seconds each (default 30) from the
# fixed seed FUZZ_SEED (default 1; 0 picks a new one). Where packages are
# missing and cannot be installed (no sudo, no apt-get), it names them and
# the command that installs them, runs what can run and names what it
# skipped; without the compiler, CMake or the test libraries it stops with
# one line. The last line counts every CTest case of both runs and every
# fuzz target: "N passed, M failed". The status is 0 only when nothing failed.
#
#   ./test.sh [--dry-run]     --dry-run: say what would be installed, built
#                             and skipped, and stop there
set -euo pipefail
cd "$(dirname "$0")"

dry_run=false
case "${1:-}" in
  --dry-run) dry_run=true ;;
  "") ;;
  *) echo "usage: ./test.sh [--dry-run]" >&2; exit 2 ;;
esac

# Without these nothing can be built.
required=(build-essential cmake pkg-config googletest libgtest-dev libgmock-dev libvterm-dev)
# Without these, what each names is skipped.
declare -A optional=(
  [libbenchmark-dev]="the benchmarks' build"
  [clang-14]="the fuzz targets"
  [libclang-rt-14-dev]="the fuzz targets"
  [clang-format-14]="lint.format"
  [clang-tidy-14]="lint.clang_tidy"
  [groff-base]="ship.man_page"
  [man-db]="ship.man_page"
  [dpkg-dev]="ship.deb_package"
  [lintian]="the package's lintian check"
  [python3]="the README checks and the names of failed cases"
)
packages=("${required[@]}" libbenchmark-dev clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14 groff-base
  man-db dpkg-dev lintian python3)

# The packages of the list that are not installed.
missing_packages() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

missing=()
if command -v dpkg-query >/dev/null; then
  mapfile -t missing < <(missing_packages)
else
  echo "test.sh: dpkg-query is not there, so the packages are not checked: ${packages[*]}"
fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  install_line="${sudo_cmd[*]:+${sudo_cmd[*]} }apt-get install -y ${missing[*]}"
  echo "test.sh: these Debian packages are missing: ${missing[*]}"
  if ! command -v apt-get >/dev/null; then
    echo "test.sh: apt-get is not there; install the packages above (or their equivalents) by hand"
  elif [ ${#sudo_cmd[@]} -gt 0 ] && ! command -v sudo >/dev/null; then
    echo "test.sh: not root and no sudo, so they are not installed; as root: apt-get install -y ${missing[*]}"
  elif $dry_run; then
    echo "test.sh: would run: ${sudo_cmd[*]:+${sudo_cmd[*]} }apt-get update, then $install_line"
  else
    echo "test.sh: running ${sudo_cmd[*]:+${sudo_cmd[*]} }apt-get update, then $install_line"
    if "${sudo_cmd[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"; then
      mapfile -t missing < <(missing_packages)
    else
      echo "test.sh: apt-get could not install them; by hand: $install_line"
    fi
  fi
fi

# What the packages still missing rule out.
is_missing() {
  local p
  for p in "${missing[@]}"; do [ "$p" = "$1" ] && return 0; done
  return 1
}
lacking=()
for p in "${required[@]}"; do is_missing "$p" && lacking+=("$p"); done
if [ ${#lacking[@]} -gt 0 ]; then
  echo "test.sh: cannot build the tests without ${lacking[*]}; nothing was run"
  exit 1
fi
with_bench=ON with_fuzz=true
skipped_steps=()
for p in "${missing[@]}"; do
  echo "test.sh: without $p, ${optional[$p]} skipped"
  case "$p" in
    libbenchmark-dev) with_bench=OFF ;;
    clang-14 | libclang-rt-14-dev) with_fuzz=false ;;
  esac
done
[ "$with_bench" = ON ] || skipped_steps+=("the benchmarks' build (needs libbenchmark-dev)")
$with_fuzz || skipped_steps+=("the fuzz targets (need clang-14 libclang-rt-14-dev)")
if $dry_run; then
  echo "test.sh: would build and test the presets default (benchmarks $with_bench) and sanitize$($with_fuzz && echo ", then fuzz")"
  [ ${#skipped_steps[@]} -eq 0 ] || printf 'test.sh: would skip %s\n' "${skipped_steps[@]}"
  exit 0
fi

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

passed=0 failed=0 skipped=0
failures=() failed_cases=() skipped_cases=()

# The failed and the skipped cases of a CTest junit file, one a line:
# "F <name>" or "S <name> (<the reason the case gave>)".
junit_cases() {
  command -v python3 >/dev/null || return 0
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

# Builds a preset into its directory, a warning in the project's own sources
# failing the build, and runs its test preset, adding the cases to the
# counts; a build that fails counts as one failure.
build_and_test() {
  local preset=$1 dir=$2; shift 2
  if ! { cmake --preset "$preset" "$@" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; }; then
    failed=$((failed + 1)); failures+=("the build in $dir")
    return
  fi
  local junit="$PWD/$dir/ctest-results.xml"
  rm -f "$junit"
  ctest --preset "$preset" -j "$jobs" --output-junit "$junit" || true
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

build_and_test default build-tests -DHISCAT_BENCH="$with_bench"
build_and_test sanitize build-sanitize

if $with_fuzz; then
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
fi

# Last, every case that failed or was skipped by name, then the counts.
echo
[ ${#failures[@]} -eq 0 ] || printf 'failed: %s\n' "${failures[@]}"
[ ${#failed_cases[@]} -eq 0 ] || printf 'failed case: %s\n' "${failed_cases[@]}"
[ ${#skipped_cases[@]} -eq 0 ] || printf 'skipped case: %s\n' "${skipped_cases[@]}"
[ ${#skipped_steps[@]} -eq 0 ] || printf 'skipped: %s\n' "${skipped_steps[@]}"
[ "$skipped" -eq 0 ] || echo "skipped (counted as neither): $skipped"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
