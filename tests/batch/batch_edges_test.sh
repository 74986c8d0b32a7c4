#!/usr/bin/env bash
# The real vort --batch where a slip would pass unseen: a short input whose output cannot be
# written, --date beside lines that have their own date, --altitude's effect on the reference
# field, the two-digit year on each side of its pivot, and an input that fails while it is read.
# Usage: batch_edges_test.sh path/to/vort
set -u
vort=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
batch() { env -u TERM LC_ALL="${VORT_LOCALE:-C.UTF-8}" "$vort" --batch "$@" 2>err </dev/stdin; }

# A short input (the header and one line, written when the input ends) to a full device: exit 2
# and the reason, as for an endless stream.
printf -- '-22.54;-43.12;15/03/1996\n' | batch >/dev/full
status=$?
[ $status = 2 ] || fail "a short batch to a full device exits with $status"
grep -qx 'vort: saída padrão: Disco cheio' err || fail "short batch, full device: $(cat err)"

# --date fills only the lines without a date: a dated line keeps its own.
printf -- '-22.54;-43.12;15/03/1996\n-22.54;-43.12\n' | batch --date 01/06/1990 >out ||
    fail "--date: exit $?: $(cat err)"
[ "$(sed -n 2p out | cut -d';' -f6)" = 15/03/1996 ] || fail "--date replaced a line's own date: $(sed -n 2p out)"
[ "$(sed -n 3p out | cut -d';' -f6)" = 01/06/1990 ] || fail "--date did not fill an undated line: $(sed -n 3p out)"

# --altitude moves the reference field: 5 km above the ellipsoid gives the national geophysical
# data centre's declination at that height (-21.5081° at 21° S 45° W on 01/01/2010), the
# ellipsoid itself another (about 0.03° apart).
declination() { cut -d';' -f9 out | sed -n 2p | tr , .; }
printf -- '-21;-45;01/01/2010\n' | batch --decimal --model igrf --altitude 5000 >out || fail "--altitude: $(cat err)"
awk -v d="$(declination)" 'BEGIN { exit !(d + 21.5081 < 0.0002 && d + 21.5081 > -0.0002) }' ||
    fail "declination 5 km up: $(declination), the calculator's -21.5081"
printf -- '-21;-45;01/01/2010\n' | batch --decimal --model igrf --altitude 0 >out || fail "--altitude 0: $(cat err)"
awk -v d="$(declination)" 'BEGIN { exit !(d + 21.5081 > 0.01 || d + 21.5081 < -0.01) }' ||
    fail "the ellipsoid's declination $(declination) is the one 5 km up"

# The two-digit year: 29 is 2029 and 30 is 1930 (the reference field covers both).
printf -- '-22.54;-43.12;15/03/29\n-22.54;-43.12;15/03/30\n' | batch --model igrf >out || fail "short years: $(cat err)"
[ "$(cut -d';' -f6 out | sed -n 2,3p | tr '\n' ' ')" = '15/03/2029 15/03/1930 ' ] ||
    fail "short years at the pivot: $(cut -d';' -f6 out | sed -n 2,3p | tr '\n' ' ')"
# An input that fails while it is read (the process's own memory file, unmapped at its start) says
# that the reading failed.
batch /proc/self/mem >out
status=$?
[ $status = 2 ] || fail "an input that cannot be read exits with $status"
grep -qx 'vort: /proc/self/mem: Erro de leitura do disco' err || fail "unreadable input: $(cat err)"
# --to in a file without a bearing column is said to go unused; with one, it is used in silence.
printf -- '-22.54;-43.12;15/03/1996\n' | batch --to 2020 >out || fail "--to without bearings: $(cat err)"
grep -qx 'vort: --to não foi usada: o arquivo não tem coluna rumo ou azimute' err || fail "--to unused: $(cat err)"
printf 'p;lat;lon;data;rumo\nM;-22.54;-43.12;1996;N 10° E\n' | batch --to 2020 >out || fail "--to with bearings: $(cat err)"
[ ! -s err ] || fail "--to with a bearing column: $(cat err)"
echo "batch edges: all passed"
