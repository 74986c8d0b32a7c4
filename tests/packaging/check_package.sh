#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and checks it: its name,
# its paths, its control fields and the dependencies that dpkg-shlibdeps computed.
# Usage: check_package.sh BUILD_DIR VERSION [PROGRAM...]   (the programs that the tree builds)
set -euo pipefail
build=$1 version=$2; shift 2
here=$(dirname "$0")
. "$here/lib.sh"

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
want=(./usr/share/man/man1/vort.1.gz ./usr/share/man/man1/installer.1.gz)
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
fi
echo "$(basename "$deb"): ${#want[@]} paths, Depends: ${depends:-none (no programs built)}"
