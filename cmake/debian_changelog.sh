#!/bin/sh
# Writes NEWS.md as a Debian changelog: each "## VERSION (YYYY-MM-DD)"
# section one entry, each "- " item (and its indented continuation lines)
# one change; an "## Unreleased" section is left out.
# usage: debian_changelog.sh NEWS.md PACKAGE "NAME <MAIL>" OUTPUT
set -eu
news=$1 package=$2 maintainer=$3 output=$4
awk -v package="$package" -v maintainer="$maintainer" '
  function close_entry() {
    if (version == "") return
    cmd = "LC_ALL=C TZ=UTC date -R -d " day
    cmd | getline stamp
    close(cmd)
    printf "\n -- %s  %s\n", maintainer, stamp
  }
  # Changes not yet released belong to no version of the package.
  /^## Unreleased$/ { close_entry(); version = ""; next }
  /^## / {
    close_entry()
    if (!match($0, /^## [^ ]+ \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/)) {
      print "NEWS.md: a version heading must read ## VERSION (YYYY-MM-DD): " $0 > "/dev/stderr"
      failed = 1
      exit 1
    }
    version = $2
    day = substr($3, 2, 10)
    if (entries++ > 0) print ""
    printf "%s (%s) unstable; urgency=medium\n\n", package, version
    next
  }
  version == "" { next }
  /^- / { print "  * " substr($0, 3); next }
  /^  [^ ]/ { print "    " substr($0, 3); next }
  END {
    if (failed) exit 1
    close_entry()
    if (entries == 0) { print "NEWS.md: no version" > "/dev/stderr"; exit 1 }
  }
' "$news" >"$output"
