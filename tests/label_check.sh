#!/usr/bin/env bash
# Every CTest case of the build carries one of the labels the loops are
# chosen by (unit, e2e, lint, ship, fuzz): lists those that carry none.
# usage: label_check.sh CTEST BUILD_DIR
set -euo pipefail
ctest=$1 build=$2
unlabelled=$("$ctest" --test-dir "$build" -N -LE '^(unit|e2e|lint|ship|fuzz)$' | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$unlabelled" ]; then
  echo "FAIL: cases without a label (unit, e2e, lint, ship or fuzz):"
  echo "$unlabelled"
  exit 1
fi
echo "every case is labelled"
