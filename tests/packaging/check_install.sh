#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what lands there: the programs,
# executable, in bin/, and both manual pages in share/man/man1/, rendering without a warning; the
# installer's page quotes its lines and lists its options, vort's page lists the options its --help
# lists and no other, and the installer needs no curses; the
# reference field's coefficients in share/vort/, where the installed vort finds them.
# Usage: check_install.sh BUILD_DIR [PROGRAM...]   (the programs that the tree builds)
set -euo pipefail
build=$1; shift
here=$(dirname "$0")
. "$here/lib.sh"

for tool in groff man gzip; do
  command -v $tool >/dev/null || skip "$tool is not installed: the manual pages cannot be checked"
done

prefix=$tmp/prefix
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 \
  || fail "cmake --install failed: $(cat "$tmp/install.log")"

for program in "$@"; do
  [ -f "$prefix/bin/$program" ] && [ -x "$prefix/bin/$program" ] \
    || fail "bin/$program is missing or not executable"
done

if [[ " $* " == *" vort "* ]]; then
  [ -f "$prefix/share/vort/IGRF14.shc" ] || fail "share/vort/IGRF14.shc is missing"
  printf -- '-22.54;-43.12;15/03/1962\n' | env -u TERM LC_ALL=C.UTF-8 "$prefix/bin/vort" --batch --model igrf \
    >"$tmp/igrf.out" 2>&1 || fail "the installed vort cannot compute the reference field: $(cat "$tmp/igrf.out")"
fi

for name in vort vort-installer; do
  pages=("$prefix"/share/man/man1/"$name".1*)
  [ ${#pages[@]} = 1 ] && [ -f "${pages[0]}" ] || fail "share/man/man1/$name.1* missing or doubled"
  page=${pages[0]}
  case $page in *.gz) gzip -t "$page" || fail "$page is not a whole gzip file" ;; esac
  check_page "$page" "$name"
done
# The installer's page quotes every line the installer writes: run the installed program without an
# interpreter (nothing is started) and find each of its lines in the rendered page; so with each
# option its --help lists.
if [[ " $* " == *" vort-installer "* ]]; then
  installer=$prefix/bin/vort-installer
  (cd "$tmp" && env -u COMSPEC LC_ALL=C.UTF-8 "$installer") | tr -d '\r' \
    | sed 's/ *$//' | grep . >"$tmp/said" || fail "the installed installer printed nothing"
  LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix"/share/man/man1/vort-installer.1* >"$tmp/page.txt"
  while IFS= read -r line; do
    grep -qF -- "$line" "$tmp/page.txt" || fail "vort-installer.1 does not quote the line '$line'"
  done <"$tmp/said"
  LC_ALL=C.UTF-8 "$installer" --help | grep -oE '^ +--[a-z-]+' | tr -d ' ' >"$tmp/options"
  [ -s "$tmp/options" ] || fail "vort-installer --help lists no option"
  while IFS= read -r option; do
    grep -qE -- "^ +$option\b" "$tmp/page.txt" || fail "vort-installer.1 does not list $option"
  done <"$tmp/options"
  # It has no screen: neither curses nor the terminal description library is linked.
  needed=$(LC_ALL=C readelf -d "$installer" | grep NEEDED || true)
  if grep -Eq 'lib(ncurses|tinfo)' <<<"$needed"; then fail "vort-installer links curses: $needed"; fi
  if grep -q 'libcairo' <<<"$needed"; then fail "vort-installer links cairo: $needed"; fi
fi
# vort's --help and its page list the same options: each option --help lists is an item of the
# page's OPÇÕES, and each item there is listed by --help.
if [[ " $* " == *" vort "* ]]; then
  LC_ALL=C.UTF-8 "$prefix/bin/vort" --help | grep -oE '^ +--[a-z-]+' | tr -d ' ' | sort -u >"$tmp/help-options"
  [ -s "$tmp/help-options" ] || fail "vort --help lists no option"
  LC_ALL=C.UTF-8 MANWIDTH=200 MANPAGER=cat man -l "$prefix"/share/man/man1/vort.1* \
    | awk '/^OPÇÕES/ { inside = 1; next } /^[^ ]/ { inside = 0 } inside' \
    | grep -oE '^ {7}--[a-z-]+' | tr -d ' ' | sort -u >"$tmp/page-options"
  [ -s "$tmp/page-options" ] || fail "vort.1 lists no option under OPÇÕES"
  missing=$(comm -23 "$tmp/help-options" "$tmp/page-options" | tr '\n' ' ')
  [ -z "$missing" ] || fail "vort.1 does not list what vort --help lists: $missing"
  missing=$(comm -13 "$tmp/help-options" "$tmp/page-options" | tr '\n' ' ')
  [ -z "$missing" ] || fail "vort --help does not list what vort.1 lists: $missing"
fi
# The installed vort draws a map from any folder with the countries' outline installed beside it,
# its PNG through the module installed with it; vort itself links no cairo.
if [[ " $* " == *" vort "* ]]; then
  [ -f "$prefix/share/vort/outline.dat" ] || fail "share/vort/outline.dat is missing"
  (cd "$tmp" && LC_ALL=C.UTF-8 "$prefix/bin/vort" --map 15/03/1996 --output mapa.svg) \
    || fail "the installed vort draws no map"
  (cd "$tmp" && LC_ALL=C.UTF-8 "$prefix/bin/vort" --map 15/03/1996 --output mapa.png) \
    || fail "the installed vort draws no PNG"
  # Its coordinate systems come from its installed module.
  echo '333000;7395000;15/03/1996' | LC_ALL=C.UTF-8 "$prefix/bin/vort" --batch --crs 'utm 23S' >"$tmp/plan.txt" \
    || fail "the installed vort reads no UTM position"
  grep -q "^1;333000;7395000;-23°32'48\";-46°38'10\";" "$tmp/plan.txt" || fail "UTM position read as: $(cat "$tmp/plan.txt")"
  needed=$(LC_ALL=C readelf -d "$prefix/bin/vort" | grep NEEDED || true)
  if grep -q 'libcairo' <<<"$needed"; then fail "vort links cairo: $needed"; fi
  if grep -q 'libproj' <<<"$needed"; then fail "vort links PROJ: $needed"; fi
fi
echo "installed: ${*:-no programs} and both manual pages"
