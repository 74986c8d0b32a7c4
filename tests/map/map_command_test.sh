#!/usr/bin/env bash
# The real vort's --map: the files it writes, and its refusals (a date outside the model's period,
# an unknown extension, a file that cannot be written, wrong arguments), each a message on standard
# error, exit status 2 and no file left behind, whole or in part.
# Usage: map_command_test.sh path/to/vort
set -u
vort=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
locale=${VORT_LOCALE:-C.UTF-8}

# Runs vort --map with arguments in a fresh folder; sets err (the first line), lines and status.
run() {
    rm -rf out && mkdir out && cd out || exit 1
    env -u TERM LC_ALL="$locale" "$vort" "$@" >../stdout 2>../stderr </dev/null
    status=$?
    cd .. || exit 1
    err=$(head -n 1 stderr)
    lines=$(wc -l <stderr)
    [ ! -s stdout ] || fail "$* writes to standard output: $(cat stdout)"
}

# Each refusal: its arguments, then its first line on standard error.
refusals=(
    "--map 15/03/2005 --output mapa.svg|vort: data fora do período do modelo regional (31/12/1989 a 30/12/2000): 15/03/2005; use --model igrf, do IGRF-14 (01/01/1900 a 31/12/2029)"
    "--map 31/12/2000 --output mapa.svg|vort: data fora do período do modelo regional (31/12/1989 a 30/12/2000): 31/12/2000; use --model igrf, do IGRF-14 (01/01/1900 a 31/12/2029)"
    "--map 30/12/1989 --output mapa.svg|vort: data fora do período do modelo regional (31/12/1989 a 30/12/2000): 30/12/1989; use --model igrf, do IGRF-14 (01/01/1900 a 31/12/2029)"
    "--map 32/01/1996 --output mapa.svg|vort: valor inválido em --map: \"32/01/1996\" (DD/MM/AAAA, DD/MM/AA, AAAA-MM-DD ou AAAA/MM/DD)"
    "--map 15/03/1996 --output mapa.jpg|vort: mapa.jpg: extensão desconhecida; use .svg, .png, .pdf ou .geojson"
    "--map 15/03/1996 --output mapa|vort: mapa: extensão desconhecida; use .svg, .png, .pdf ou .geojson"
    "--map 15/03/1996 --output nada/mapa.png|vort: nada/mapa.png: pasta inexistente"
    "--map 15/03/1996 --output declinação.jpg|vort: declinação.jpg: extensão desconhecida; use .svg, .png, .pdf ou .geojson"
    "--map 15/03/1996|vort: falta o arquivo de saída: --output ARQUIVO"
    "--output mapa.svg --map|vort: falta o valor de --map (DD/MM/AAAA, DD/MM/AA, AAAA-MM-DD ou AAAA/MM/DD)"
    "--map 15/03/1996 --output mapa.svg --step 0|vort: valor inválido em --step: \"0\" (de 0.1 a 10 graus)"
    "--map 15/03/1996 --output mapa.svg --model mundial|vort: valor inválido em --model: \"mundial\" (regional ou igrf)"
    "--map 15/03/1996 --output mapa.svg --model média|vort: valor inválido em --model: \"média\" (regional ou igrf)"
    "--map 01/01/2030 --model igrf --output mapa.svg|vort: data fora do período do IGRF-14 (01/01/1900 a 31/12/2029): 01/01/2030"
    "--map 31/12/1899 --model igrf --output mapa.svg|vort: data fora do período do IGRF-14 (01/01/1900 a 31/12/2029): 31/12/1899"
    "--map 15/03/1996 --output mapa.svg --batch|vort: a opção --batch não vale com --map"
    "--map 15/03/1996 --map 16/03/1996 --output mapa.svg|vort: a opção --map foi dada duas vezes"
    "--map 15/03/1996 --model igrf --model regional --output mapa.svg|vort: a opção --model foi dada duas vezes"
    "--map 15/03/1996 --output mapa.svg --jobs|vort: falta o valor de --jobs (de 1 a 1024)"
    "--map 15/03/1996 --output mapa.svg --paper A5|vort: valor inválido em --paper: \"A5\" (A4 ou A3)"
    "--map 15/03/1996 --output mapa.svg --jobs 0|vort: valor inválido em --jobs: \"0\" (de 1 a 1024)"
    "--map 15/03/1996 --output mapa.svg --jobs=1025|vort: valor inválido em --jobs: \"1025\" (de 1 a 1024)"
)
for refusal in "${refusals[@]}"; do
    arguments=${refusal%%|*}
    # shellcheck disable=SC2086
    run $arguments
    [ "$status" = 2 ] || fail "\"$arguments\" exits with $status"
    [ "$err" = "${refusal#*|}" ] || fail "\"$arguments\": $err"
    [ -z "$(ls -A out)" ] || fail "\"$arguments\" leaves $(ls -A out)"
done
# A wrong argument points to --help; a refused date does not.
run --map 15/03/1996
[ "$lines" = 2 ] && [ "$(sed -n 2p stderr)" = 'Tente "vort --help" para mais informações.' ] \
    || fail "a missing --output gives no pointer to --help: $(cat stderr)"

# A folder of the file's name is refused, left as it is, and no new file stays beside it.
mkdir -p out2/mapa.svg && cd out2 || exit 1
env -u TERM LC_ALL="$locale" "$vort" --map 15/03/1996 --output mapa.svg 2>../stderr
status=$?
cd .. || exit 1
[ "$status" = 2 ] || fail "a folder as the output exits with $status"
grep -q '^vort: mapa.svg: ' stderr || fail "a folder as the output: $(cat stderr)"
[ "$(ls -A out2)" = mapa.svg ] && [ -d out2/mapa.svg ] || fail "a folder as the output leaves $(ls -A out2)"

# A program with no outline beside it draws no picture, says which file and why (as the batch
# says it of the coefficients), and still writes the lines.
mkdir -p alone/bin && cp "$vort" alone/bin/vort
here=$(realpath "$work")
(cd alone && env -u TERM LC_ALL="$locale" bin/vort --map 15/03/1996 --output mapa.png 2>../stderr)
status=$?
[ "$status" = 2 ] && [ "$(cat stderr)" = "vort: $here/alone/share/vort/outline.dat: Arquivo ou diretório não encontrado" ] \
    || fail "no outline: $status $(cat stderr)"
[ ! -e alone/mapa.png ] || fail "no outline, yet a picture"
(cd alone && env -u TERM LC_ALL="$locale" bin/vort --map 15/03/1996 --output mapa.geojson) || fail "no outline, no lines"
# Without the module that draws PNG and PDF, those are refused with the reason, and the rest is drawn.
mkdir -p nomodule/share/vort && cp "$vort" nomodule/vort
cp "$(dirname "$vort")/share/vort/outline.dat" nomodule/share/vort/
for picture in mapa.png mapa.pdf; do
  (cd nomodule && env -u TERM LC_ALL="$locale" ./vort --map 15/03/1996 --output $picture 2>../stderr)
  status=$?
  [ "$status" = 2 ] && grep -q '^vort: o módulo que desenha PNG e PDF (vort_map_cairo.so) não pôde ser aberto: .*vort_map_cairo.so' stderr \
    || fail "no module: $status $(cat stderr)"
  [ ! -e nomodule/$picture ] || fail "no module, yet $picture"
done
(cd nomodule && env -u TERM LC_ALL="$locale" ./vort --map 15/03/1996 --output mapa.svg) || fail "no module, no SVG"
# A damaged outline: the file and its wrong line.
mkdir -p alone/share/vort && printf 'country Brazil\nring\n-50 -10\n-50 dez\n' > alone/share/vort/outline.dat
(cd alone && env -u TERM LC_ALL="$locale" bin/vort --map 15/03/1996 --output mapa.svg 2>../stderr)
status=$?
[ "$status" = 2 ] && [ "$(cat stderr)" = "vort: $here/alone/share/vort/outline.dat: linha 4: não é um arquivo de contorno" ] \
    || fail "a damaged outline: $status $(cat stderr)"
[ ! -e alone/mapa.svg ] || fail "a damaged outline, yet a picture"
# Nor, without the reference field's coefficients, an IGRF map.
(cd alone && env -u TERM LC_ALL="$locale" bin/vort --map 15/03/2026 --model igrf --output igrf.geojson 2>../stderr)
status=$?
[ "$status" = 2 ] && [ "$(cat stderr)" = "vort: $here/alone/share/vort/IGRF14.shc: Arquivo ou diretório não encontrado" ] \
    || fail "no coefficients: $status $(cat stderr)"
[ ! -e alone/igrf.geojson ] || fail "no coefficients, yet lines"

# Each format, the first day of each model's period, --flag=value forms.
run --map=31/12/1989 --output=mapa.geojson --step=2
[ "$status" = 0 ] && [ ! -s stderr ] || fail "a map of 31/12/1989: $status $(cat stderr)"
head -c 30 out/mapa.geojson | grep -q '^{"type":"FeatureCollection"' || fail "the GeoJSON: $(head -c 60 out/mapa.geojson)"
run --map 01/01/1900 --model=igrf --output mapa.geojson
[ "$status" = 0 ] && grep -q '"modelo":"igrf"' out/mapa.geojson || fail "an IGRF map of 01/01/1900: $status $(cat stderr)"
mkdir -p formats && cd formats || exit 1
for name in mapa.svg mapa.png mapa.pdf MAPA.PDF; do
    env -u TERM LC_ALL="$locale" "$vort" --map 15/03/1996 --output "$name" 2>../stderr || fail "$name: $(cat ../stderr)"
done
cd .. || exit 1
head -c 200 formats/mapa.svg | grep -q '<svg' || fail "mapa.svg holds no SVG"
[ "$(head -c 4 formats/mapa.png | tail -c 3)" = PNG ] || fail "mapa.png is no PNG"
[ "$(head -c 5 formats/mapa.pdf)" = %PDF- ] && [ "$(head -c 5 formats/MAPA.PDF)" = %PDF- ] || fail "no PDF"
[ "$(ls -A formats | wc -l)" = 4 ] || fail "stray files: $(ls -A formats)"
# The date in each of its forms draws the same lines.
run --map 15/03/1996 --output mapa.geojson
mv out/mapa.geojson dated.geojson
for date in 15/03/96 1996-03-15; do
    run --map "$date" --output mapa.geojson
    [ "$status" = 0 ] && cmp -s dated.geojson out/mapa.geojson || fail "--map $date: $status $(cat stderr)"
done
# Two maps, of two dates and models, in one shapefile through GDAL: each line keeps its own date,
# decimal year and model.
if command -v ogr2ogr >/dev/null && command -v ogrinfo >/dev/null; then
    run --map 15/03/2026 --model igrf --output mapa.geojson
    mv out/mapa.geojson igrf.geojson
    mkdir -p shp
    ogr2ogr -f "ESRI Shapefile" shp/linhas.shp dated.geojson 2>stderr || fail "ogr2ogr: $(cat stderr)"
    ogr2ogr -append -f "ESRI Shapefile" shp/linhas.shp igrf.geojson 2>stderr || fail "ogr2ogr -append: $(cat stderr)"
    ogrinfo -al -q shp/linhas.shp >shp/linhas.txt 2>stderr || fail "ogrinfo: $(cat stderr)"
    regional=$(grep -c '"type":"Feature"' dated.geojson)
    igrf=$(grep -c '"type":"Feature"' igrf.geojson)
    [ "$(grep -c '^ *data (Date) = 1996/03/15$' shp/linhas.txt)" = "$regional" ] \
        && [ "$(grep -c '^ *modelo (String) = regional$' shp/linhas.txt)" = "$regional" ] \
        && [ "$(grep -c '^ *ano (Real) = 1996.20547' shp/linhas.txt)" = "$regional" ] \
        && [ "$(grep -c '^ *data (Date) = 2026/03/15$' shp/linhas.txt)" = "$igrf" ] \
        && [ "$(grep -c '^ *modelo (String) = igrf$' shp/linhas.txt)" = "$igrf" ] \
        || fail "the shapefile's lines lost their date or model: $(grep -m 12 ' = ' shp/linhas.txt)"
fi
# The grid computed and its lines traced by one thread or by several give the same lines, byte
# for byte, as the processors' own number does.
run --map 15/03/1996 --output mapa.geojson --jobs 1
[ "$status" = 0 ] || fail "one job: $status $(cat stderr)"
mv out/mapa.geojson one.geojson
for jobs in "--jobs 3" "--jobs=16" ""; do
    # shellcheck disable=SC2086
    run --map 15/03/1996 --output mapa.geojson $jobs
    [ "$status" = 0 ] && cmp -s one.geojson out/mapa.geojson || fail "\"$jobs\" draws other lines than one job"
done

echo "map command: ${#refusals[@]} refusals, four formats under $locale"
