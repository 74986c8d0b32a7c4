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
# Every line of the help fits a terminal of 80 columns, with the cursor's column to spare.
[ "$(LC_ALL=C.UTF-8 wc -L <out)" -le 79 ] || fail "a line of --help is wider than 79 columns: $(LC_ALL=C.UTF-8 wc -L <out)"

run C.UTF-8 --version
[ $status = 0 ] || fail "--version exits with $status"
# The installer's form: the version, the edition, the build (the version and, from git, the commit).
sed -n 1,2p out | tr '\n' '|' | grep -qx 'vort (VORT) 1.0.0|Edição 1.0|' || fail "--version: $(sed -n 1,2p out)"
sed -n 3p out | grep -qE '^Compilação: 1\.0\.0( \([0-9a-f]+\))?$' || fail "--version names no build: $(sed -n 3p out)"
[ "$(wc -l <out)" = 3 ] || fail "--version is not three lines"

for wrong in --bogus -x "extra" "--batch a b" "--batch --batch" "--model both" "--altitude 10" "--model igrf --jobs 2" "--batch --model" \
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
# What the user typed, quoted in a message with its own characters: an option, a value, a file name;
# and the full-screen program, which computes with one model, the regional or the reference field.
typed=(
    '--opção|vort: opção não reconhecida "--opção"'
    '--batch x --jobs três|vort: valor inválido em --jobs: "três" (de 1 a 1024)'
    '--batch declinação.txt|vort: declinação.txt: Arquivo ou diretório não encontrado'
    '--model both|vort: valor inválido em --model: "both" (regional ou igrf)'
    '--altitude 10|vort: a opção --altitude só vale com --model igrf'
)
for row in "${typed[@]}"; do
    # shellcheck disable=SC2086
    run C.UTF-8 ${row%%|*}
    [ "$(head -n 1 err)" = "${row#*|}" ] || fail "\"${row%%|*}\" is quoted as: $(head -n 1 err)"
done

# The batch: a header, a comment, a point, a refused line; CR LF line ends. An announcement
# program in the folder must not run, and no log or capture may appear.
printf '#!/bin/sh\ntouch announced\n' > TORVEKIN.EXE
chmod +x TORVEKIN.EXE
printf 'latitude;longitude;data\r\n# canto 1\r\n-22,54;-43,12;15/03/1996\r\n-22.9068;-43.12;15/03/1996\r\n' > points.txt
header='linha;latitude;longitude;latitude (graus);longitude (graus);data;declinação;variação anual;declinação (graus);variação anual (graus por ano)'
point='3;-22°54'"'"'00";-43°12'"'"'00";-22.900000;-43.200000;15/03/1996;-21°01'"'"'37";-0°05'"'"'31";-21.026884;-0.091901'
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
    # The refusal, then the note on the line read as DD.MMSS beside it.
    [ "$(cat err)" = "linha 4: Latitude inválida: minutos 90 (graus decimais? use --decimal)
vort: 1 linha lida como DD.MMSS (graus, minutos e segundos) num arquivo de linhas recusadas como tal: se as posições são graus decimais, use --decimal" ] ||
        fail "batch refusal under $locale: $(cat err)"
done
for name in VORT.OUT VORT.SCR announced; do
    [ ! -e "$name" ] || fail "the batch left $name"
done

# Standard input, by absence and by "-".
printf -- '-22.54 -43.12 15/03/1996\n' | LC_ALL=C.UTF-8 "$vort" --batch >out 2>err || fail "stdin batch exits with $?"
sed -n 2p out | grep -q '^1;-22°54' || fail "stdin batch: $(cat out)"

# The locale's own character set on both streams: ASCII without accents under C and POSIX,
# ISO-8859-1 under a Latin-1 locale (made here, for this test alone).
for locale in C POSIX; do
    printf -- '-22.54 -43.12 15/03/1996\n-40 -43 15/03/1996\n' | LC_ALL=$locale "$vort" --batch=- >out 2>err
    [ $? = 1 ] || fail "batch under $locale exits with $?"
    head -n 1 out | grep -qx 'linha;latitude;longitude;latitude (graus);longitude (graus);data;declinacao;variacao anual;declinacao (graus);variacao anual (graus por ano)' ||
        fail "batch header under $locale: $(cat -A out)"
    sed -n 2p out | grep -qx "1;-22?54'00\";-43?12'00\";-22.900000;-43.200000;15/03/1996;-21?01'37\";-0?05'31\";-21.026884;-0.091901" ||
        fail "batch under $locale: $(cat -A out)"
    [ "$(cat err)" = "linha 2: Latitude fora dos limites" ] || fail "refusal under $locale: $(cat -A err)"
    run $locale --help
    grep -q '^Calcula a declinacao magnetica e sua variacao anual' out || fail "--help under $locale: $(head -n 3 out)"
    run $locale --bogus
    [ "$(head -n 1 err)" = 'vort: opcao nao reconhecida "--bogus"' ] || fail "option error under $locale: $(cat -A err)"
    run $locale --opção
    [ "$(head -n 1 err)" = 'vort: opcao nao reconhecida "--opcao"' ] || fail "a typed accent under $locale: $(cat -A err)"
    env -u TERM LC_ALL=$locale setsid "$vort" </dev/null >out 2>err
    [ "$(cat err)" = 'vort: tipo de terminal desconhecido ou nao definido (TERM=)' ] ||
        fail "terminal message under $locale: $(cat -A err)"
done
# Every code page 850 character (a carried column of code page 850 bytes, read as such) in the
# locale's character set: "?" for each that has no place there, as Python's codecs replace it.
high=$(for code in $(seq 128 255); do printf "\\x$(printf %x "$code")"; done)
printf -- '-22.54;-43.12;15/03/1996;%s\n' "$high" > high.txt
placed() { python3 -c "import sys; sys.stdout.buffer.write(bytes(range(128, 256)).decode('cp850').encode('$1', 'replace') + b'\\n')"; }
LC_ALL=C "$vort" --batch --encoding cp850 high.txt 2>high.err | tail -n 1 | cut -d';' -f11- > high.out
placed ascii | cmp -s - high.out || fail "code page 850 in ASCII: $(cat -A high.out)"
grep -q '^vort: 128 caracteres das colunas copiadas' high.err || fail "no note of the characters without a place: $(cat high.err)"
mkdir latin1
if localedef -i pt_BR -f ISO-8859-1 latin1/pt_BR.ISO-8859-1 2>/dev/null; then
    # With LOCPATH, the C library's newlocale keeps the path it was given for good; a sanitized
    # vort is told that this one leak is not its own.
    printf 'leak:__argz_add_sep\n' > leaks.supp
    latin1() {
        LOCPATH=$work/latin1 LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/leaks.supp:print_suppressions=0" \
            LC_ALL=pt_BR.ISO-8859-1 "$@"
    }
    latin1 "$vort" --batch --encoding cp850 high.txt 2>/dev/null | tail -n 1 | cut -d';' -f11- > high.out
    placed latin-1 | cmp -s - high.out || fail "code page 850 in Latin-1: $(cat -A high.out)"
    printf -- '-22.54 -43.12 15/03/1996\n' | latin1 "$vort" --batch >out 2>err
    head -n 1 out | grep -q $'^linha;latitude;longitude;latitude (graus);longitude (graus);data;declina\xe7\xe3o;' || fail "batch header in Latin-1: $(cat -A out)"
    sed -n 2p out | grep -q $'^1;-22\xb054\'00";' || fail "batch in Latin-1: $(cat -A out)"
    latin1 "$vort" $'--op\xe7\xe3o' 2>err
    [ "$(head -n 1 err)" = $'vort: op\xe7\xe3o n\xe3o reconhecida "--op\xe7\xe3o"' ] ||
        fail "a typed accent in Latin-1: $(cat -A err)"
    latin1 "$vort" --help >out
    grep -q $'^Calcula a declina\xe7\xe3o magn\xe9tica' out || fail "--help in Latin-1: $(head -n 3 out | cat -A)"
    latin1 env -u TERM setsid "$vort" </dev/null 2>err
    [ "$(cat err)" = $'vort: tipo de terminal desconhecido ou n\xe3o definido (TERM=)' ] ||
        fail "terminal message in Latin-1: $(cat -A err)"
else
    echo "skipped in Latin-1: localedef cannot make pt_BR.ISO-8859-1"
fi

# A file as LibreOffice Calc in Portuguese saves it (";", a name column, quotes, DD/MM/AA, decimal
# commas, CR LF, UTF-8), and the same points written plainly: the same results, the names carried.
printf 'Ponto;Latitude;Longitude;Data\r\n' > calc.csv
printf '"Rio de Janeiro";-22,9068;-43,1729;17/05/00\r\n' >> calc.csv
printf 'Bel\xc3\xa9m;-1,4558;-48,4902;17/05/00\r\n' >> calc.csv
printf '"Marco ""A""; km 2";-15,7801;-47,9292;01/01/99\r\n' >> calc.csv
printf '%s\n' '-22.9068 -43.1729 17/05/2000' '-1.4558 -48.4902 17/05/2000' '-15.7801 -47.9292 01/01/1999' > plain.txt
run C.UTF-8 --batch --decimal calc.csv
[ $status = 0 ] || fail "the Calc file exits with $status: $(cat err)"
cp out calc.out
run C.UTF-8 --batch --decimal plain.txt
cut -d';' -f2- out | tail -n 3 > plain.rest
sed -n 1p calc.out | grep -qx 'linha;Ponto;latitude;longitude;latitude (graus);longitude (graus);data;declinação;variação anual;declinação (graus);variação anual (graus por ano)' ||
    fail "Calc header: $(sed -n 1p calc.out)"
tail -n 3 calc.out | cut -d';' -f1-2 > calc.names
tail -n 3 calc.out | sed -E 's/^[0-9]+;("([^"]|"")*"|[^;]*);//' > calc.rest
printf '%s\n' '2;Rio de Janeiro' '3;Belém' '4;"Marco ""A""' > names.expected
cmp -s calc.names names.expected || fail "Calc names: $(cat calc.names)"
grep -q '; km 2";-15°46' calc.out || fail "a quoted name with a separator: $(cat calc.out)"
cmp -s calc.rest plain.rest || fail "Calc results differ: $(diff calc.rest plain.rest)"
sed -n 3p calc.out | grep -q "^3;Belém;-1°27'21\";-48°29'25\";-1.455800;-48.490200;17/05/2000;" || fail "Belém read wrong: $(sed -n 3p calc.out)"

# The same file as a spreadsheet's "Unicode text": UTF-16 with its mark, tabs between fields.
{ printf '\xff\xfe'; tr ';' '\t' < calc.csv | sed 's/"Marco ""A""\t km 2"/"Marco ""A""; km 2"/' | iconv -f UTF-8 -t UTF-16LE; } > unicode.txt
run pt_BR.UTF-8 --batch --decimal unicode.txt
[ $status = 0 ] || fail "the UTF-16 file exits with $status: $(cat err)"
cmp -s out calc.out || fail "UTF-16 output: $(diff out calc.out)"

# The models: the reference field for a date of 1962 at 10 m, and both side by side.
printf -- '-22.54;-43.12;15/03/1962\n-22.54;-43.12;15/03/1996\n' > dated.txt
run C.UTF-8 --batch dated.txt --model igrf --altitude=10
[ $status = 0 ] || fail "--model igrf exits with $status: $(cat err)"
sed -n 2p out | grep -q '^1;-22°54'"'"'00";-43°12'"'"'00";-22.900000;-43.200000;15/03/1962;-1[0-9]°' || fail "--model igrf: $(cat out)"
run C.UTF-8 --batch dated.txt --model both
[ $status = 0 ] || fail "--model both exits with $status: $(cat err)"
[ "$(sed -n 2p out | awk -F';' '{print NF, $7}')" = '18 fora do período' ] || fail "--model both, 1962: $(cat out)"
[ "$(sed -n 3p out | awk -F';' '{print NF, $7}')" = "18 -21°01'37\"" ] || fail "--model both, 1996: $(cat out)"
# The header of a file without one names the columns of the model chosen: both models and their
# difference, eighteen columns as the lines have.
both_header='linha;latitude;longitude;latitude (graus);longitude (graus);data;declinação regional;variação anual regional;declinação regional (graus);variação anual regional (graus por ano);declinação IGRF;variação anual IGRF;declinação IGRF (graus);variação anual IGRF (graus por ano);diferença da declinação;diferença da variação anual;diferença da declinação (graus);diferença da variação anual (graus por ano)'
[ "$(sed -n 1p out)" = "$both_header" ] || fail "--model both, the header: $(sed -n 1p out)"
run C.UTF-8 --batch dated.txt --model both --jobs 2
[ "$(sed -n 1p out)" = "$both_header" ] || fail "--model both with jobs, the header: $(sed -n 1p out)"

# The coefficients are found beside the program's folder as installed (bin/../share/vort); a
# program without them, or with a damaged file, says which file and computes nothing.
mkdir -p installed/bin installed/share/vort
cp "$vort" installed/bin/vort
env -u TERM LC_ALL=C.UTF-8 installed/bin/vort --batch dated.txt --model igrf >out 2>err
status=$?
[ $status = 2 ] || fail "no coefficients: exit $status"
[ "$(cat err)" = "vort: $(realpath "$work")/installed/share/vort/IGRF14.shc: Arquivo ou diretório não encontrado" ] || fail "no coefficients: $(cat err)"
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
# The full-screen program on the reference field reads the coefficients before it opens the
# screen: without them, or with a damaged file, it says so and ends, the terminal untouched.
rm installed/share/vort/IGRF14.shc
env -u TERM LC_ALL=C.UTF-8 installed/bin/vort --model igrf >out 2>err </dev/null
status=$?
[ $status = 2 ] || fail "the form without coefficients: exit $status"
[ "$(cat err)" = "vort: $(realpath "$work")/installed/share/vort/IGRF14.shc: Arquivo ou diretório não encontrado" ] ||
    fail "the form without coefficients: $(cat err)"
[ ! -s out ] || fail "the form without coefficients writes to standard output: $(cat -A out)"
printf '# IGRF\n1 13 2 2 5\n2020.0 2025.0\n1 0 -29404.8\n' > installed/share/vort/IGRF14.shc
env -u TERM LC_ALL=C.UTF-8 installed/bin/vort --model igrf --altitude 100 >out 2>err </dev/null
[ $? = 2 ] && [ "$(cat err)" = "vort: $(realpath "$work")/installed/share/vort/IGRF14.shc: linha 4: não é um arquivo de coeficientes" ] ||
    fail "the form with damaged coefficients: $(cat err)"
[ ! -s out ] || fail "the form with damaged coefficients writes to standard output: $(cat -A out)"
# A file of bearings is the reference field's unless told, and so needs the coefficients too,
# read before any line is computed, whatever the number of jobs; --bearing alike.
printf 'ponto;lat;lon;data;rumo\nM1;-22.5427;-47.0338;05/1950;N 35°30'"'"' E\n' > perimeter.txt
for jobs in 1 4; do
    env -u TERM LC_ALL=C.UTF-8 installed/bin/vort --batch perimeter.txt --jobs $jobs >out 2>err
    [ $? = 2 ] && grep -q "IGRF14.shc: linha 4: não é um arquivo de coeficientes\$" err ||
        fail "bearings with damaged coefficients, $jobs jobs: $(cat err)"
done
env -u TERM LC_ALL=C.UTF-8 installed/bin/vort --bearing 10 --from 1950 --lat -22.54 --lon -43.12 >out 2>err
[ $? = 2 ] && grep -q "IGRF14.shc: linha 4: não é um arquivo de coeficientes\$" err && [ ! -s out ] ||
    fail "--bearing with damaged coefficients: $(cat err)"

run C.UTF-8 --batch missing.txt
[ $status = 2 ] || fail "a missing file exits with $status"
[ "$(cat err)" = "vort: missing.txt: Arquivo ou diretório não encontrado" ] || fail "missing file: $(cat err)"
[ ! -s out ] || fail "a missing file gives output"
mkdir folder
run C.UTF-8 --batch folder
[ $status = 2 ] || fail "a folder exits with $status"
[ "$(cat err)" = "vort: folder: É um diretório" ] || fail "folder: $(cat err)"
[ ! -s out ] || fail "a folder gives output: $(cat out)"

# Options of the batch alone, and a wrong --date.
for wrong in "--decimal" "--date 15/03/1996" "--batch --date 31/02/1996" "--batch --date 01/01/2001" "--batch --date"; do
    # shellcheck disable=SC2086
    run C.UTF-8 $wrong
    [ $status = 2 ] || fail "\"$wrong\" exits with $status"
    [ ! -s out ] || fail "\"$wrong\" writes to standard output"
done
run C.UTF-8 --decimal-comma
[ "$(head -n 1 err)" = 'vort: a opção --decimal-comma só vale com --batch' ] || fail "--decimal-comma alone: $(cat err)"
printf -- '-22.9;-43.2\n' | LC_ALL=C.UTF-8 "$vort" --batch --decimal --decimal-comma --date=15/03/1996 >out 2>err ||
    fail "--decimal-comma exits with $?: $(cat err)"
sed -n 2p out | grep -qx "1;-22°54'00\";-43°12'00\";-22,900000;-43,200000;15/03/1996;-21°01'37\";-0°05'31\";-21,026884;-0,091901" ||
    fail "--decimal-comma: $(cat out)"

# An output that cannot be written ends the batch at once, whatever is still to be read: a full
# device, and a pipe whose reader has gone while SIGPIPE is ignored.
yes -- '-22.54;-43.12;15/03/1996' | LC_ALL=C.UTF-8 timeout 20 "$vort" --batch >/dev/full 2>err
status=$?
[ $status = 2 ] || fail "a full device exits with $status"
[ "$(cat err)" = "vort: saída padrão: Disco cheio" ] || fail "full device: $(cat err)"
(
    trap '' PIPE
    yes -- '-22.54;-43.12;15/03/1996' 2>/dev/null | LC_ALL=C.UTF-8 timeout 20 "$vort" --batch 2>err | head -c 10 >/dev/null
    echo "${PIPESTATUS[1]}" > status
)
[ "$(cat status)" = 2 ] || fail "a closed pipe exits with $(cat status)"
[ "$(cat err)" = "vort: saída padrão: Canal fechado pelo leitor" ] || fail "closed pipe: $(cat err)"
# --jobs: from 1 to 1024, with --batch only. Any number of jobs, on a pipe as on a file, gives
# what one job gives: the lines, the refusals, their order and the exit status.
for wrong in "--jobs 2" "--batch --jobs 0" "--batch --jobs x" "--batch --jobs 1025" "--batch --jobs"; do
    # shellcheck disable=SC2086
    run C.UTF-8 $wrong
    [ $status = 2 ] || fail "\"$wrong\" exits with $status"
    [ ! -s out ] || fail "\"$wrong\" writes to standard output"
done
awk 'BEGIN { print "latitude;longitude;data"; for (i = 0; i < 40000; i++) {
    printf "-%d,%02d%02d;-%d.%02d;%02d/%02d/%d\n", i % 33, i % 60, int(i / 60) % 60, 21 + i % 53, i % 60,
        1 + i % 28, 1 + i % 12, 1990 + i % 11
    if (i % 1000 == 7) print "-40;-43;15/03/1996" } }' >many.txt
LC_ALL=C.UTF-8 "$vort" --batch many.txt --jobs 1 >one 2>one.err
one=$?
LC_ALL=C.UTF-8 "$vort" --batch --jobs 5 <many.txt >five 2>five.err
five=$?
[ $one = 1 ] && [ $five = 1 ] || fail "the refusals of many points exit with $one and $five"
[ "$(wc -l <one.err)" = 40 ] || fail "many points: $(head -n 3 one.err)"
cmp -s one five && cmp -s one.err five.err || fail "five jobs on a pipe differ from one on the file"
# --bearing: a deed's bearing brought to another date, in the notation given, by the reference
# field (Campinas: -12°16'54" on 02/07/1950 and -21°53'34" on 04/01/2027, as the batch gives them),
# in either locale; today's date by default; a bearing refused with its reason and status 2.
for locale in C.UTF-8 pt_BR.UTF-8; do
    run "$locale" --bearing "N 35°30' E" --from 1950 --to 04/01/2027 --lat -22.5427 --lon -47.0338
    [ $status = 0 ] || fail "--bearing under $locale exits with $status: $(cat err)"
    grep -qx 'Rumo verdadeiro   : N 23°13'"'"'06" E' out || fail "--bearing, true bearing: $(cat out)"
    grep -qx 'Rumo em 04/01/2027: N 45°06'"'"'40" E' out || fail "--bearing, new bearing: $(cat out)"
done
run C.UTF-8 --bearing "242°15’" --from 15/03/1962 --lat -22.54 --lon -43.12
[ $status = 0 ] || fail "--bearing without --to exits with $status: $(cat err)"
grep -q "^Rumo em $(date +%d/%m/%Y): [0-9]*°[0-5][0-9]'[0-5][0-9]\"\$" out || fail "--bearing to today: $(cat out)"
run C.UTF-8 --bearing "S 95° O" --from 1950 --lat -22.54 --lon -43.12
[ $status = 2 ] && [ ! -s out ] || fail "a bad bearing exits with $status"
[ "$(cat err)" = 'vort: rumo inválido "S 95° O": o ângulo de um rumo vai de 0° a 90°' ] || fail "bad bearing: $(cat err)"
echo "ok"
