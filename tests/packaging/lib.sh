# Helpers of the packaging checks: a temporary folder removed on exit, failing with a reason,
# and the rendering check of one manual page.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

# check_page PAGE NAME: PAGE (plain or gzipped) renders with groff, and with man in a UTF-8 and in
# the C locale, without one warning; mandoc's lint, where it is installed, finds nothing at the level
# of warnings; the rendered page is the one of NAME.
check_page() {
  local page=$1 name=$2 out
  out=$(gzip -dcf "$page" | groff -ww -z -man -k -Tutf8 2>&1) || fail "groff failed on $page: $out"
  [ -z "$out" ] || fail "groff warns on $page: $out"
  for locale in C.UTF-8 C; do
    LC_ALL=$locale MANWIDTH=80 MANPAGER=cat man -l "$page" >"$tmp/page.txt" 2>"$tmp/page.err" \
      || fail "man -l failed on $page under $locale: $(cat "$tmp/page.err")"
    [ ! -s "$tmp/page.err" ] || fail "man -l warns on $page under $locale: $(cat "$tmp/page.err")"
    head -1 "$tmp/page.txt" | grep -q "^${name^^}(1)" || fail "$page does not render as $name(1)"
  done
  if command -v mandoc >/dev/null; then
    gzip -dcf "$page" >"$tmp/page.1"
    out=$(mandoc -T lint -W warning "$tmp/page.1" 2>&1) || fail "mandoc lint on $page: $out"
  fi
}
