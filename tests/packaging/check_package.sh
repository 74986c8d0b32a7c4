#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and checks it: its name,
# its paths, its control fields, the dependencies that dpkg-shlibdeps computed, its changelog, its
# programs (stripped as `cmake --install --strip` strips them, hardened) and lintian's verdict.
# Usage: check_package.sh BUILD_DIR VERSION BUILD_TYPE [PROGRAM...]   (the programs that the tree builds)
set -euo pipefail
build=$1 version=$2 type=$3; shift 3
here=$(dirname "$0")
. "$here/lib.sh"

# A package is made from a release build: only those are hardened and stripped as Debian wants.
case "$type" in
  Release | RelWithDebInfo | MinSizeRel) ;;
  *) skip "the package is checked from a release build; this build is ${type:-of no type}" ;;
esac

cpack=${CPACK:-cpack}
command -v "$cpack" >/dev/null || skip "cpack is not installed"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed (package dpkg)"
[ $# = 0 ] || command -v dpkg-shlibdeps >/dev/null \
  || skip "dpkg-shlibdeps is not installed (package dpkg-dev): the dependencies cannot be computed"

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 \
  || fail "cpack failed: $(cat "$tmp/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$tmp/out/vort_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$tmp/out")"

dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/paths"
want=(./usr/share/man/man1/vort.1.gz ./usr/share/man/man1/vort-installer.1.gz
  ./usr/share/doc/vort/copyright ./usr/share/doc/vort/changelog.gz ./usr/share/vort/IGRF14.shc
  ./usr/share/vort/outline.dat)
for program in "$@"; do want+=("./usr/bin/$program"); done
for path in "${want[@]}"; do
  grep -qxF "$path" "$tmp/paths" || fail "$path is not in the package: $(cat "$tmp/paths")"
done
stray=$(grep -v '^\./usr/' "$tmp/paths" | grep -vx '\./' || true)
[ -z "$stray" ] || fail "paths outside /usr: $stray"

dpkg-deb -I "$deb" >"$tmp/info"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vort ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
description=$(field Description)
grep -q 'magnetic declination' <<<"$description" || fail "no English description: $description"
grep -q 'declinação magnética' <<<"$description" || fail "no Portuguese description: $description"

depends=$(field Depends)
if [ $# -gt 0 ]; then
  grep -q 'libc6 (>=' <<<"$depends" || fail "Depends lacks libc6: '$depends'"
fi
if [[ " $* " == *" vort "* ]]; then
  grep -Eq 'lib(ncursesw|tinfo)6' <<<"$depends" || fail "Depends lacks ncurses: '$depends'"
  # The reference field is synthesised by the program's own code: GeographicLib is the tests' alone.
  ! grep -q 'libgeographiclib' <<<"$depends" || fail "Depends names GeographicLib: '$depends'"
  # The coordinate systems' module, in the program's folder of modules, and PROJ.
  grep -qx '\./usr/lib/\(.*/\)\?vort/vort_crs\.so' "$tmp/paths" \
    || fail "the module vort_crs.so is not in the package: $(grep '\.so' "$tmp/paths")"
  grep -q 'libproj' <<<"$depends" || fail "Depends lacks PROJ: '$depends'"
fi
# The changelog's latest entry is the package's version.
top=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/vort/changelog.gz | gzip -dc | head -1)
[[ $top == "vort ($version) "* ]] || fail "the changelog's latest entry is not $version: $top"

# The programs as packaged: no symbols, no debugging information, the same bytes as
# `cmake --install --strip` gives, and the hardening of a Debian package.
dpkg-deb -x "$deb" "$tmp/root"
"${CMAKE:-cmake}" --install "$build" --strip --prefix "$tmp/stripped" >"$tmp/strip.log" 2>&1 \
  || fail "cmake --install --strip failed: $(cat "$tmp/strip.log")"
for program in "$@"; do
  packaged=$tmp/root/usr/bin/$program
  sections=$(LC_ALL=C readelf -S -W "$packaged" | { grep -Eo '\.(symtab|debug_[a-z]+|comment)' || true; } | sort -u | tr '\n' ' ')
  [ -z "$sections" ] || fail "usr/bin/$program is not stripped: $sections"
  cmp -s "$packaged" "$tmp/stripped/bin/$program" \
    || fail "usr/bin/$program differs from what cmake --install --strip installs"
  if command -v hardening-check >/dev/null; then
    # Control flow protection needs every object of the link to carry it, the C library's start
    # files included, and Debian 12's do not.
    hardening-check --nocfprotection "$packaged" >"$tmp/hardening" \
      || fail "usr/bin/$program is not hardened: $(cat "$tmp/hardening")"
  fi
done

# lintian finds nothing at its default level, nor at the pedantic and informational levels
# (its own complaint about running as root goes to standard error and is not a tag).
if command -v lintian >/dev/null; then
  for level in "" "--pedantic -I"; do
    # shellcheck disable=SC2086
    tags=$(lintian $level "$deb" 2>/dev/null) || fail "lintian $level fails: $tags"
    [ -z "$tags" ] || fail "lintian $level reports: $tags"
  done
fi
echo "$(basename "$deb"): ${#want[@]} paths, Depends: ${depends:-none (no programs built)}"
