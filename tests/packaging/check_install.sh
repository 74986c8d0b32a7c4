#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what lands there: the programs,
# executable, in bin/, and both manual pages in share/man/man1/, rendering without a warning.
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

for name in vort installer; do
  pages=("$prefix"/share/man/man1/"$name".1*)
  [ ${#pages[@]} = 1 ] && [ -f "${pages[0]}" ] || fail "share/man/man1/$name.1* missing or doubled"
  page=${pages[0]}
  case $page in *.gz) gzip -t "$page" || fail "$page is not a whole gzip file" ;; esac
  check_page "$page" "$name"
done
echo "installed: ${*:-no programs} and both manual pages"
