#!/usr/bin/env bash
# The real vort given coordinate systems: east and north of a SIRGAS 2000 / UTM 23S plan through
# the module vort_crs, the same on several threads as on one, PROJ's reason for a system it does
# not know, the message of a module that is missing, and PROJ loaded only when a system is given.
# Usage: crs_command_test.sh path/to/vort
set -u
vort=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

# The vertex's latitude and longitude from cs2cs (-23.546753238 -46.636073838), its convergence
# from proj -V (0.65375889).
printf 'Vértice;E;N\nV-01;333000;7395000\n' >plan.csv
LC_ALL=C.UTF-8 "$vort" --batch --crs 'utm 23S' --date 15/03/1996 plan.csv >out 2>err
status=$?
[ $status = 0 ] || fail "--crs exits with $status: $(cat err)"
head -n 1 out | grep -q '^linha;Vértice;e;n;latitude;longitude;latitude (graus);longitude (graus);data;.*;convergência;declinação de quadrícula;convergência (graus);declinação de quadrícula (graus)$' \
    || fail "header: $(head -n 1 out)"
sed -n 2p out | grep -q "^2;V-01;333000;7395000;-23°32'48\";-46°38'10\";-23.546753;-46.636074;15/03/1996;.*;0°39'14\";.*;0\.653759;" \
    || fail "line: $(sed -n 2p out)"

# Many lines in blocks on several threads, each with its own coordinate system: the same output.
awk 'BEGIN { for (i = 0; i < 30000; i++) printf "%d;%d;15/03/1996\n", 300000 + i * 7 % 200000, 7300000 + i * 13 % 400000 }' >many.csv
LC_ALL=C.UTF-8 "$vort" --batch --crs EPSG:29193 --jobs 1 many.csv >one || fail "--jobs 1 failed"
LC_ALL=C.UTF-8 "$vort" --batch --crs EPSG:29193 --jobs 4 many.csv >four || fail "--jobs 4 failed"
[ "$(wc -l <one)" = 30001 ] || fail "--jobs 1 gave $(wc -l <one) lines"
cmp -s one four || fail "four threads differ from one: $(diff one four | head -n 4)"

# A system PROJ does not know, and a UTM zone outside Brazil: exit 2, the reason, no output.
for row in 'EPSG:99999|vort: sistema de coordenadas "EPSG:99999" desconhecido: crs not found' \
    'utm 17S|vort: sistema de coordenadas "utm 17S" fora do Brasil: os fusos UTM do Brasil vão de 18S a 25S'; do
    LC_ALL=C.UTF-8 "$vort" --batch --crs "${row%%|*}" plan.csv >out 2>err
    status=$?
    [ $status = 2 ] || fail "--crs ${row%%|*} exits with $status"
    [ ! -s out ] || fail "--crs ${row%%|*} writes to standard output"
    [ "$(cat err)" = "${row#*|}" ] || fail "--crs ${row%%|*}: $(cat err)"
done

# A grid bearing of the plan brought to a compass: true is the bearing plus the convergence
# (0°39'14"), magnetic each date's true less its declination (the batch's -21°52'30" in 2026).
LC_ALL=C.UTF-8 "$vort" --bearing "N 48°39'08\" E" --from 15/03/1996 --to 15/03/2026 --crs 'utm 23S' \
    --east 333000 --north 7395000 >out 2>err || fail "--bearing --crs: $(cat err)"
grep -qx "Convergência      : 0°39'14\"" out || fail "--bearing --crs: $(cat out)"
grep -qx "Rumo em 15/03/2026: N 71°10'52\" E" out || fail "--bearing --crs: $(cat out)"
LC_ALL=C.UTF-8 "$vort" --bearing "N 48° E" --from 1996 --crs 'utm 23S' --lat -23.3248 --lon -46.3810 >out 2>err
[ $? = 2 ] && [ "$(cat err)" = 'vort: com um sistema projetado, a posição é --east E --north N' ] \
    || fail "--bearing --crs with a latitude: $(cat err)"

# The program alone, without its modules beside it: the batch without a system runs, with one
# it says which module is missing and ends with 2.
mkdir alone
cp "$vort" alone/vort
echo '-22,54;-43,12;15/03/1996' | LC_ALL=C.UTF-8 alone/vort --batch >out 2>err || fail "the batch needs a module: $(cat err)"
LC_ALL=C.UTF-8 alone/vort --batch --crs 'utm 23S' plan.csv >out 2>err
status=$?
[ $status = 2 ] || fail "a missing module exits with $status"
[ ! -s out ] || fail "a missing module writes to standard output"
grep -q '^vort: o módulo dos sistemas de coordenadas (vort_crs.so) não pôde ser aberto: .*vort_crs.so: não encontrado' err \
    || fail "a missing module: $(cat err)"

# PROJ is loaded by a batch given a system, and by nothing else.
command -v readelf >/dev/null && { readelf -d "$vort" | grep -q 'NEEDED.*libproj' && fail "vort links PROJ"; }
echo '-22,54;-43,12;15/03/1996' | LD_DEBUG=files LC_ALL=C.UTF-8 "$vort" --batch >/dev/null 2>debug
grep -q 'libproj' debug && fail "the batch without a system loads PROJ"
LD_DEBUG=files LC_ALL=C.UTF-8 "$vort" --batch --crs 'utm 23S' plan.csv >/dev/null 2>debug
grep -q 'file=libproj' debug || fail "the batch with a system does not load PROJ through its module"
echo "coordinate systems: ok"
