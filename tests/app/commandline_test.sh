#!/usr/bin/env bash
# The real vort's command line: --help, --version, wrong arguments, and --batch on files, on
# standard input and without a terminal, writing nothing but its two streams.
# Usage: commandline_test.sh path/to/vort
set -u
vort=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

# Runs vort with a locale and arguments; sets out, err (files) and status.
run() {
    local locale=$1
    shift
    env -u TERM LC_ALL="$locale" "$vort" "$@" >out 2>err </dev/null
    status=$?
}

run C.UTF-8 --help
[ $status = 0 ] || fail "--help exits with $status"
head -n 1 out | grep -qx 'Uso: vort' || fail "--help does not begin with its usage line"
grep -q -- '--batch \[ARQUIVO\]' out || fail "--help does not describe --batch"
grep -q 'declinação magnética' out || fail "--help is not UTF-8 under C.UTF-8"
[ ! -s err ] || fail "--help writes to standard error"

run C.UTF-8 --version
[ $status = 0 ] || fail "--version exits with $status"
# The installer's form: the version, the edition, the build (the version and, from git, the commit).
sed -n 1,2p out | tr '\n' '|' | grep -qx 'vort (VORT) 1.0.0|Edição 1.0|' || fail "--version: $(sed -n 1,2p out)"
sed -n 3p out | grep -qE '^Compilação: 1\.0\.0( \([0-9a-f]+\))?$' || fail "--version names no build: $(sed -n 3p out)"
[ "$(wc -l <out)" = 3 ] || fail "--version is not three lines"

for wrong in --bogus -x "extra" "--batch a b" "--batch --batch" "--model igrf" "--batch --model" \
    "--batch --model x" "--batch --model igrf --model both" "--batch --altitude 10" \
    "--batch --model igrf --altitude" "--batch --model igrf --altitude 1e7" "--batch --model igrf --altitude x"; do
    # shellcheck disable=SC2086
    run C.UTF-8 $wrong
    [ $status = 2 ] || fail "\"$wrong\" exits with $status"
    [ ! -s out ] || fail "\"$wrong\" writes to standard output"
    [ "$(wc -l <err)" = 2 ] || fail "\"$wrong\": $(cat err)"
    sed -n 2p err | grep -qx 'Tente "vort --help" para mais informações.' || fail "\"$wrong\" gives no pointer to --help"
done
run C.UTF-8 --bogus
[ "$(head -n 1 err)" = 'vort: opção não reconhecida "--bogus"' ] || fail "unknown option: $(head -n 1 err)"

# The batch: a header, a comment, a point, a refused line; CR LF line ends. An announcement
# program in the folder must not run, and no log or capture may appear.
printf '#!/bin/sh\ntouch announced\n' > TORVEKIN.EXE
chmod +x TORVEKIN.EXE
printf 'latitude;longitude;data\r\n# canto 1\r\n-22,54;-43,12;15/03/1996\r\n-22.9068;-43.12;15/03/1996\r\n' > points.txt
header='linha;latitude;longitude;data;declinação;variação anual;declinação (graus);variação anual (graus por ano)'
point='3;-22°54'"'"'00";-43°12'"'"'00";15/03/1996;-21°01'"'"'37";-0°05'"'"'31";-21.026883703237175;-0.09190144090828772'
printf '%s\n%s\n' "$header" "$point" > expected
for locale in C.UTF-8 pt_BR.UTF-8; do
    if [ "$locale" = pt_BR.UTF-8 ] && ! locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'; then
        echo "skipped under pt_BR.UTF-8: the locale is not installed"
        continue
    fi
    env -u TERM LC_ALL="$locale" setsid "$vort" --batch points.txt >out 2>err </dev/null
    status=$?
    [ $status = 1 ] || fail "a batch with a refused line exits with $status under $locale"
    cmp -s out expected || fail "batch output under $locale: $(cat -A out)"
    [ "$(cat err)" = "linha 4: Latitude inválida" ] || fail "batch refusal under $locale: $(cat err)"
done
for name in VORT.OUT VORT.SCR announced; do
    [ ! -e "$name" ] || fail "the batch left $name"
done

# Standard input, by absence and by "-", and an 8-bit locale: code page 850 out.
printf -- '-22.54 -43.12 15/03/1996\n' | LC_ALL=C.UTF-8 "$vort" --batch >out 2>err || fail "stdin batch exits with $?"
sed -n 2p out | grep -q '^1;-22°54' || fail "stdin batch: $(cat out)"
printf -- '-22.54 -43.12 15/03/1996\n' | LC_ALL=C "$vort" --batch=- >out 2>err || fail "batch under C exits with $?"
sed -n 2p out | grep -q $'^1;-22\xf854' || fail "batch under C is not code page 850: $(cat -A out)"

# The models: the reference field for a date of 1962 at 10 m, and both side by side.
printf -- '-22.54;-43.12;15/03/1962\n-22.54;-43.12;15/03/1996\n' > dated.txt
run C.UTF-8 --batch dated.txt --model igrf --altitude=10
[ $status = 0 ] || fail "--model igrf exits with $status: $(cat err)"
sed -n 2p out | grep -q '^1;-22°54'"'"'00";-43°12'"'"'00";15/03/1962;-1[0-9]°' || fail "--model igrf: $(cat out)"
run C.UTF-8 --batch dated.txt --model both
[ $status = 0 ] || fail "--model both exits with $status: $(cat err)"
[ "$(sed -n 2p out | awk -F';' '{print NF, $5}')" = '16 fora do período' ] || fail "--model both, 1962: $(cat out)"
[ "$(sed -n 3p out | awk -F';' '{print NF, $5}')" = "16 -21°01'37\"" ] || fail "--model both, 1996: $(cat out)"

# The coefficients are found beside the program's folder as installed (bin/../share/vort); a
# program without them, or with a damaged file, says which file and computes nothing.
mkdir -p installed/bin installed/share/vort
cp "$vort" installed/bin/vort
env -u TERM LC_ALL=C.UTF-8 installed/bin/vort --batch dated.txt --model igrf >out 2>err
status=$?
[ $status = 2 ] || fail "no coefficients: exit $status"
[ "$(cat err)" = "vort: $(realpath "$work")/installed/share/vort/IGRF14.shc: arquivo inexistente" ] || fail "no coefficients: $(cat err)"
[ ! -s out ] || fail "no coefficients, yet output: $(cat out)"
head -c 2000 "$(dirname "$vort")/share/vort/IGRF14.shc" > installed/share/vort/IGRF14.shc
env -u TERM LC_ALL=C.UTF-8 installed/bin/vort --batch dated.txt --model both >out 2>err
[ $? = 2 ] && grep -q "^vort: $(realpath "$work")/installed/share/vort/IGRF14.shc: linha [0-9]*: não é um arquivo de coeficientes\$" err \
    || fail "damaged coefficients: $(cat err)"
cp "$(dirname "$vort")/share/vort/IGRF14.shc" installed/share/vort/
env -u TERM LC_ALL=C.UTF-8 installed/bin/vort --batch dated.txt --model igrf --altitude 10 >installed.out 2>err \
    || fail "installed coefficients: $(cat err)"
run C.UTF-8 --batch dated.txt --model igrf --altitude 10
cmp -s out installed.out || fail "the installed layout computes otherwise: $(cat installed.out)"

run C.UTF-8 --batch missing.txt
[ $status = 2 ] || fail "a missing file exits with $status"
[ "$(cat err)" = "vort: missing.txt: arquivo inexistente" ] || fail "missing file: $(cat err)"
[ ! -s out ] || fail "a missing file gives output"
mkdir folder
run C.UTF-8 --batch folder
[ $status = 2 ] || fail "a folder exits with $status"
grep -q '^vort: folder: ' err || fail "folder: $(cat err)"
echo "ok"
