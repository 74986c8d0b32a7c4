#!/usr/bin/env bash
# The batch on what LibreOffice Calc writes today: the sheet of tests/batch/files typed under
# pt_BR is exported by the real soffice --headless, as it comes (Windows-1252, "," between fields)
# and as UTF-8 with ";", and vort --batch reads both to the same lines, those it gives for the
# files kept in the tree, which must be what Calc writes. Skipped (exit 77) where soffice or the
# pt_BR.UTF-8 locale is missing.
# Usage: calc_e2e.sh path/to/vort path/to/tests/batch/files
set -u
vort=$(realpath "$1")
files=$(realpath "$2")
if ! command -v soffice >/dev/null; then
    echo "skipped: soffice is not installed (tools/install-deps.sh installs libreoffice-calc-nogui)"
    exit 77
fi
if ! locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'; then
    echo "skipped: the locale pt_BR.UTF-8 is not installed"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
export LC_ALL=pt_BR.UTF-8 LANG=pt_BR.UTF-8 HOME=$work/home
mkdir -p "$HOME" "$work/out"
cp "$files/pontos-calc.csv" "$work/"
cd "$work" || exit 1
soffice --headless --infilter="CSV:59,34,76,1,,1046" --convert-to ods pontos-calc.csv >soffice.log 2>&1 ||
    fail "soffice could not make the sheet: $(cat soffice.log)"
soffice --headless --convert-to csv --outdir out pontos-calc.ods >>soffice.log 2>&1 && mv out/pontos-calc.csv windows.csv ||
    fail "soffice could not export the sheet: $(cat soffice.log)"
soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' --outdir out pontos-calc.ods \
    >>soffice.log 2>&1 && mv out/pontos-calc.csv utf8.csv || fail "soffice could not export the sheet in UTF-8: $(cat soffice.log)"
iconv -f UTF-8 -t UTF-8 windows.csv >/dev/null 2>&1 && fail "Calc's export as it comes is UTF-8 here: the test shows nothing"
cmp -s windows.csv "$files/calc-ptbr-cp1252.csv" || fail "Calc's export differs from the kept file: $(cat -A windows.csv)"
cmp -s utf8.csv "$files/calc-ptbr-utf8.csv" || fail "Calc's UTF-8 export differs from the kept file: $(cat -A utf8.csv)"
for sheet in windows utf8; do
    "$vort" --batch "$sheet.csv" --decimal --model igrf >"$sheet.out" 2>"$sheet.err" ||
        fail "vort --batch on Calc's $sheet export exits with $?: $(cat "$sheet.err")"
done
cmp -s windows.out utf8.out || fail "the two exports give different lines: $(diff windows.out utf8.out)"
grep -qF 'Manaus – Teatro Amazonas;-3°07' windows.out || fail "the en dash of a name is lost: $(cat windows.out)"
grep -qF '"São Paulo; Praça da Sé";-23°33' windows.out || fail "the accents of a name are lost: $(cat windows.out)"
[ "$(cat windows.err)" = 'vort: a entrada não é UTF-8: lida como Windows-1252; use --encoding para outra' ] ||
    fail "standard error on the Windows-1252 export: $(cat windows.err)"
echo "PASS"
