#!/usr/bin/env bash
# A plot kind described without its drawing must not build: adds a third
# kind to a copy of data/plot_kind.hpp and compiles plot/plot_kinds.cpp
# against it, which must fail on the check that names the missing drawing.
# Usage: extension_check.sh <c++ compiler> <src dir>
set -euo pipefail
cxx=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"

compile() { "$cxx" -std=c++20 -fsyntax-only -I "$work" -I "$src" "$src/plot/plot_kinds.cpp" 2>&1; }

# The copy as it is builds: the failure below is the new kind's, not the flags'.
cp "$src/data/plot_kind.hpp" "$work/data/plot_kind.hpp"
if ! out=$(compile); then
  echo "FAIL: plot_kinds.cpp does not build against an unchanged copy of plot_kind.hpp:"
  echo "$out"
  exit 1
fi

sed -e 's/^\(enum class PlotKind {[^}]*[^ }]\) *};/\1, Extra };/' \
    -e '/{PlotKind::Scatter,/a\    {PlotKind::Extra, 1, 1, "extra", "extra"},' \
    "$src/data/plot_kind.hpp" >"$work/data/plot_kind.hpp"
if ! grep -q 'Extra };' "$work/data/plot_kind.hpp" || ! grep -q '{PlotKind::Extra,' "$work/data/plot_kind.hpp"; then
  echo "FAIL: could not add a third kind to plot_kind.hpp (its enum or table changed shape)"
  exit 1
fi
if out=$(compile); then
  echo "FAIL: a third plot kind without a drawing builds"
  exit 1
fi
if ! grep -q 'every plot kind has its drawing' <<<"$out"; then
  echo "FAIL: a third plot kind fails to build, but not on the check for its drawing:"
  echo "$out"
  exit 1
fi
echo "a third plot kind without a drawing fails to build, as it should"
