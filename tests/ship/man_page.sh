#!/usr/bin/env bash
# The manual page: groff finds nothing to warn about, man renders it with
# every section, and its header carries the project's version.
# usage: man_page.sh PAGE VERSION
set -euo pipefail
page=$1 version=$2

for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (Debian: groff-base, man-db)"; exit 77; }
done

fail() { echo "FAIL: $*"; exit 1; }

warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warns:"$'\n'"$warnings"

rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>/tmp/hiscat-man-$$.err) || {
  cat /tmp/hiscat-man-$$.err; rm -f /tmp/hiscat-man-$$.err; fail "man -l failed"; }
errors=$(cat /tmp/hiscat-man-$$.err); rm -f /tmp/hiscat-man-$$.err
[ -z "$errors" ] || fail "man -l warns:"$'\n'"$errors"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS "INPUT FILE" "LINE EDITOR KEYS" "EXIT STATUS" \
               "BAD INPUT" ENVIRONMENT FILES; do
  grep -qx "$section" <<<"$rendered" || fail "no section $section in the rendered page"
done
grep -qE '^ +hiscat +\[-p +kind\] +\[-x +T\] +\[-y +T\] +\[-c +N\[,M\]\] +\[-d +C\] +\[-H\] +\[-n +N\|all\]' <<<"$rendered" ||
  fail "the synopsis is not as documented"
grep -qxF '       hiscat [/?|-h|-H]' <<<"$rendered" || fail "the help synopsis is not as documented"
grep -qxF '       hiscat --help' <<<"$rendered" || fail "the usage synopsis is not as documented"
grep -qE '^ +hiscat +--table +\[-x +T\]' <<<"$rendered" || fail "the table synopsis is not as documented"
grep -q '^\.TH HISCAT 1 [^ ]* "hiscat '"$version"'"' "$page" || fail "the .TH line does not name version $version"
# Every line fits an 80-column terminal.
export LC_ALL=C.UTF-8
while IFS= read -r line; do
  [ "${#line}" -le 80 ] || fail "a rendered line is wider than 80 columns: $line"
done <<<"$rendered"
echo "man page renders cleanly"
