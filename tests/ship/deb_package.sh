#!/usr/bin/env bash
# The Debian package: cpack refuses to make it from a build that links the
# C++ runtime statically (the test build does), and builds it from the
# package's build (the C++ runtime shared, as Debian links every library it
# ships) made here from the source; its control fields, contents, copyright
# file and changelog are checked, lintian (when installed) finds nothing,
# and the program unpacked from it shows its help screen on a
# pseudo-terminal.
# usage: deb_package.sh SOURCE_DIR BUILD_DIR VERSION SCREEN_TOOL
set -euo pipefail
source=$1 build=$2 version=$3 screen=$4
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (Debian: dpkg-dev, binutils)"; exit 77; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/hiscat-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

if grep -q '^HISCAT_STATIC_RUNTIME:BOOL=ON$' "$build/CMakeCache.txt"; then
  if cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/refused" >"$scratch/log" 2>&1; then
    fail "cpack made a package from a build with the C++ runtime linked in"
  fi
  grep -q 'links the C++ runtime as a shared library' "$scratch/log" || { cat "$scratch/log"; fail "no reason given"; }
fi

package_build="$scratch/build"
cmake -S "$source" -B "$package_build" -DHISCAT_STATIC_RUNTIME=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >"$scratch/log" 2>&1 && cmake --build "$package_build" -j 2 >>"$scratch/log" 2>&1 || {
  tail -n 40 "$scratch/log"; fail "the package's build failed"; }
cpack -G DEB --config "$package_build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/log" 2>&1 || {
  cat "$scratch/log"; fail "cpack -G DEB failed"; }
arch=$(dpkg --print-architecture)
deb="$scratch/out/hiscat_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$scratch/out"; fail "no package hiscat_${version}_${arch}.deb"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = hiscat ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = math ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Description | head -1 | grep -q 'histogram and scatter plot viewer' || fail "Description: $(field Description)"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the description has no long text"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort | tr '\n' ' ')
[ "$files" = "./usr/bin/hiscat ./usr/share/doc/hiscat/changelog.gz ./usr/share/doc/hiscat/copyright ./usr/share/man/man1/hiscat.1.gz " ] ||
  fail "package files: $files"

root="$scratch/root"
dpkg -x "$deb" "$root"
# The C++ runtime is a shared library, and the dependencies come from
# dpkg-shlibdeps: versioned, for the C and the C++ runtime.
readelf -d "$root/usr/bin/hiscat" | grep -q 'NEEDED.*libstdc++' || fail "the packaged program has libstdc++ linked in"
depends=$(field Depends)
grep -Eq '(^|, )libc6 \(>= [0-9.]+\)' <<<"$depends" || fail "Depends lacks a versioned libc6: $depends"
grep -Eq '(^|, )libstdc\+\+6 \(>= [0-9.]+\)' <<<"$depends" || fail "Depends lacks a versioned libstdc++6: $depends"

gzip -t "$root/usr/share/man/man1/hiscat.1.gz" || fail "the manual page is not gzipped"
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$root/usr/share/man/man1/hiscat.1.gz" | grep -q '^SYNOPSIS$' || fail "the packed manual page does not render"
fi

# The copyright file in Debian's machine-readable format, with the licence;
# the changelog's newest entry is this version.
copyright="$root/usr/share/doc/hiscat/copyright"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: 0BSD' "$copyright" || fail "the copyright file names no 0BSD licence"
grep -qF ' purpose with or without fee is hereby granted.' "$copyright" || fail "the copyright file lacks the licence text"
newest=$(zcat "$root/usr/share/doc/hiscat/changelog.gz" | head -1)
[ "$newest" = "hiscat ($version) unstable; urgency=medium" ] || fail "the changelog's newest entry: $newest"

# lintian, when installed, finds no error and no warning (tags of the
# levels info and pedantic are not shown by default).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$scratch/lintian" 2>&1 || {
    cat "$scratch/lintian"; fail "lintian finds errors or warnings"; }
  ! grep -E '^[EW]: ' "$scratch/lintian" || fail "lintian finds errors or warnings"
  echo "lintian: no errors, no warnings"
else
  echo "lintian is missing: the package is not checked by it"
fi

shown=$("$screen" --program "$root/usr/bin/hiscat" --status --trim -- -h)
for text in 'HISCAT 2.2' 'syntax: HISCAT [[path\]filename] [/?|-h]' 'max column size is 1500 rows' '[exit status 0]'; do
  grep -qF "$text" <<<"$shown" || { echo "$shown"; fail "the installed hiscat -h does not show: $text"; }
done
echo "package $(basename "$deb"): Depends: $depends"
