# Sourced by the end-to-end tests before anything else: what a test needs of the machine, each a
# skip (exit 77, saying why) when it is missing. Given $vort, the program under test.
skip() {
    echo "skipped: $*"
    exit 77
}
# Every program named is installed.
need_programs() {
    local program
    for program in "$@"; do
        command -v "$program" >/dev/null || skip "$program is not installed"
    done
}
# vort runs on the terminal backend (it links ncursesw).
need_terminal_backend() {
    ldd "$vort" 2>/dev/null | grep -q 'libncursesw' || skip "this vort has no terminal backend"
}
# The locale vort runs under, $VORT_LOCALE (C.UTF-8 unless told), is installed; it is left in
# $vort_locale.
need_vort_locale() {
    vort_locale=${VORT_LOCALE:-C.UTF-8}
    locale -a 2>/dev/null | grep -qixF -- "$(echo "$vort_locale" | sed 's/UTF-8/utf8/I')" ||
        skip "the locale $vort_locale is not installed (tools/install-deps.sh generates it)"
}
