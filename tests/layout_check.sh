#!/usr/bin/env bash
# Fails when a file of src/ includes a project header of a folder it may not
# use: base <- term <- console; base <- data; console and data <- transform,
# plot <- flow <- main.cpp; the POSIX seam uses term and data.
set -euo pipefail
src=${1:?usage: layout_check.sh SRC_DIR}
declare -A allowed=(
  [base]="base"
  [term]="base term"
  [console]="base term console"
  [data]="base data"
  [transform]="base term console data transform"
  [plot]="base term console data plot"
  [flow]="base term console data transform plot flow"
  [posix]="base term data posix"
)
faults=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [[ -z ${allowed[$folder]+set} ]]; then
    echo "layout: src/$folder/ has no place in the direction"
    faults=$((faults + 1))
    continue
  fi
  while IFS=: read -r file number text; do
    target=${text#\#include \"}
    target=${target%%/*}
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "layout: $file:$number: src/$folder/ may not include $target/ ($text)"
      faults=$((faults + 1))
    fi
  done < <(grep -Hn '^#include "[^"]*/' "$dir"* || true)
done
if [[ $faults -gt 0 ]]; then exit 1; fi
echo "layout: every include follows the direction"
