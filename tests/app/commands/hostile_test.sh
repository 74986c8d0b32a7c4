#!/usr/bin/env bash
# The real vort's commands under hostile conditions: threads that cannot be started, data files
# that are not what they seem, the map's file where it cannot be written whole, signals during the
# map's write, stray quotes and an input that is the output. Each part runs under the real limit
# where the machine allows it and says why it is skipped where it does not.
# Usage: hostile_test.sh path/to/vort
set -u
vort=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work" || exit 1
# The program as the build lays it out, its data and modules beside it, copied where the ordinary
# user the limits are tried as may run it, wherever the build tree lies (a private folder too).
built=$(dirname "$vort")
mkdir -p program/share program/lib
cp "$vort" program/vort
cp -r "$built/share/vort" program/share/
[ -d "$built/lib/vort" ] && cp -r "$built/lib/vort" program/lib/
chmod -R a+rX program
vort=$work/program/vort
fail() { echo "FAIL: $*"; exit 1; }
skipped() { echo "skipped: $*"; }
export LC_ALL=C.UTF-8
unset TERM

# As an ordinary user, where the test runs as root (root's processes are not limited).
as_user() {
    if [ "$(id -u)" = 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}

awk 'BEGIN { for (i = 0; i < 50000; i++) printf "-%d,%02d;-%d.%02d;15/03/1996\n", i % 33, i % 60, 21 + i % 53, i % 60
             print "-40;-43;15/03/1996" }' > many.txt
chmod 644 many.txt

# Threads refused by a task limit: the batch and the map go on with the threads they have, with
# the output and the status of one job and one note.
if command -v prlimit >/dev/null && { [ "$(id -u)" != 0 ] || command -v setpriv >/dev/null; }; then
    "$vort" --batch many.txt --jobs 1 >one.out 2>one.err
    one=$?
    as_user prlimit --nproc=3 "$vort" --batch many.txt --jobs 8 >limited.out 2>limited.err
    limited=$?
    [ $one = 1 ] && [ $limited = 1 ] || fail "threads refused: exit $limited, one job $one"
    cmp -s one.out limited.out || fail "threads refused: the output differs from one job's"
    grep -v '^vort: 8 tarefas pedidas, [0-9]* puderam ser iniciadas; o trabalho segue com elas$' limited.err > limited.rest
    cmp -s one.err limited.rest || fail "threads refused: $(head -n 3 limited.err)"
    [ "$(grep -c 'tarefas pedidas' limited.err)" = 1 ] || fail "threads refused: the note is not there once: $(cat limited.err)"
    mkdir -m 777 map && cd map || exit 1
    "$vort" --map 15/03/1996 --output one.geojson --jobs 1 || fail "a map of one job"
    as_user prlimit --nproc=3 "$vort" --map 15/03/1996 --output limited.geojson --jobs 8 2>err \
        || fail "threads refused, the map: exit $? $(cat err)"
    cmp -s one.geojson limited.geojson || fail "threads refused: the map differs from one job's"
    grep -q 'tarefas pedidas' err || fail "threads refused, the map: no note"
    cd .. || exit 1
else
    skipped "threads refused: prlimit or setpriv is missing"
fi

# Coefficients that are not what they seem: a pipe (opened, it would wait for ever), a link to an
# endless device, a coefficient far beyond the Earth's field. Each is refused at once with the
# data file's message and exit status 2, and nothing is computed.
mkdir -p installed/bin installed/share/vort
cp "$vort" installed/bin/vort
coefficients=$(realpath installed/share/vort)/IGRF14.shc
shipped=$(dirname "$vort")/share/vort/IGRF14.shc
printf -- '-22.54;-43.12;15/03/2001\n' > dated.txt
refused() {  # the expected message's end, then what the file is made of
    local why=$1
    timeout 20 installed/bin/vort --batch dated.txt --model igrf >out 2>err
    status=$?
    [ $status = 2 ] || fail "coefficients that are $2: exit $status"
    [ "$(cat err)" = "vort: $coefficients: $why" ] || fail "coefficients that are $2: $(cat err)"
    [ ! -s out ] || fail "coefficients that are $2, yet output: $(cat out)"
}
mkfifo "$coefficients"
refused "não é um arquivo comum" "a pipe"
rm "$coefficients" && ln -s /dev/zero "$coefficients"
refused "não é um arquivo comum" "a link to /dev/zero"
rm "$coefficients" && sed '6s/-31543/1e300/' "$shipped" > "$coefficients"
refused "linha 6: não é um arquivo de coeficientes" "beyond the Earth's field"
head -c -3 "$shipped" > "$coefficients"
refused "linha $(wc -l < "$shipped"): não é um arquivo de coeficientes" "cut inside their last number"

# A field that gives no number (every coefficient 0: no horizontal field, no direction): the
# batch refuses the line with its reason, the map says so; neither writes a NaN.
printf '# zero\n1 1 2 2 5 2000.0 2005.0\n 2000.0 2005.0\n 1 0 0 0\n 1 1 0 0\n 1 -1 0 0\n' > "$coefficients"
installed/bin/vort --batch dated.txt --model igrf >out 2>err
status=$?
[ $status = 1 ] && [ "$(cat err)" = "linha 1: o modelo não dá um resultado finito neste ponto" ] \
    || fail "a field of no number: exit $status $(cat err)"
! grep -qi nan out || fail "a field of no number, yet: $(cat out)"
(cd installed && bin/vort --map 15/03/2001 --model igrf --output mapa.geojson 2>../err)
status=$?
[ $status = 2 ] && [ "$(cat err)" = "vort: o campo do modelo não é finito em toda a área do mapa" ] \
    || fail "a map of no number: exit $status $(cat err)"
[ ! -e installed/mapa.geojson ] || fail "a map of no number, yet a file"
rm "$coefficients"

# One stray opening quote is one bad line, not the rest of the file.
{ echo '-22.54;-43.12;15/03/1996'; echo '"P1;-22,54;-43,12;15/03/1996'; sed -n '1,9998p' many.txt; } > stray.txt
for jobs in 1 4; do
    "$vort" --batch stray.txt --jobs $jobs >out 2>err
    status=$?
    [ $status = 1 ] && [ "$(cat err)" = "linha 2: aspas não fechadas" ] || fail "a stray quote, $jobs jobs: exit $status $(head -c 300 err)"
    [ "$(wc -l <out)" = 10000 ] || fail "a stray quote, $jobs jobs: $(wc -l <out) lines out"
done

# The map's file as safe as the log's: a folder that refuses a new file gives its reason and
# leaves the old map as it was (never rewritten in place); a file-size limit makes the write fail
# in words, not kill the program; an ending signal during the write removes the new file; and a
# name near the longest legal one still works.
mkdir -p maps && cd maps || exit 1
printf 'old map\n' > old.svg
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    mkdir -m 755 locked && printf 'old map\n' > locked/mapa.svg && chown nobody locked/mapa.svg
    as_user "$vort" --map 15/03/1996 --output locked/mapa.svg 2>err
    status=$?
    [ $status = 2 ] && [ "$(cat err)" = "vort: locked/mapa.svg: Acesso negado" ] || fail "a locked folder: exit $status $(cat err)"
    [ "$(cat locked/mapa.svg)" = "old map" ] || fail "a locked folder: the old map was rewritten"
elif [ "$(id -u)" != 0 ]; then
    mkdir locked && printf 'old map\n' > locked/mapa.svg && chmod 555 locked
    "$vort" --map 15/03/1996 --output locked/mapa.svg 2>err
    [ $? = 2 ] && [ "$(cat locked/mapa.svg)" = "old map" ] || fail "a locked folder: $(cat err)"
    chmod 755 locked
else
    skipped "a locked folder: root writes through modes and setpriv is missing"
fi
if command -v prlimit >/dev/null; then
    cp old.svg limited.svg
    prlimit --fsize=20000 "$vort" --map 15/03/1996 --output limited.svg 2>err
    status=$?
    [ $status = 2 ] && [ "$(cat err)" = "vort: limited.svg: Limite de tamanho de arquivo excedido" ] \
        || fail "a file-size limit: exit $status $(cat err)"
    [ "$(cat limited.svg)" = "old map" ] || fail "a file-size limit: the old map changed"
else
    skipped "a file-size limit: prlimit is missing"
fi
if command -v strace >/dev/null && strace -f -o /dev/null true 2>/dev/null; then
    "$vort" --map 15/03/1996 --output whole.geojson || fail "a map to compare with"
    size=$(stat -c %s whole.geojson)
    for signal in INT TERM HUP QUIT; do
        cp old.svg signalled.geojson
        # The new map's fsync is held back; the signal comes once the whole map lies beside the name.
        strace -f -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=5000000 \
            "$vort" --map 15/03/1996 --output signalled.geojson 2>/dev/null &
        runner=$!
        for _ in $(seq 1 600); do
            [ "$(stat -c %s signalled.geojson.*.tmp 2>/dev/null)" = "$size" ] && break
            sleep 0.05
        done
        [ "$(stat -c %s signalled.geojson.*.tmp 2>/dev/null)" = "$size" ] || fail "SIG$signal: the new map is not written: $(ls)"
        kill -s "$signal" "$(pgrep -P "$runner" | head -n 1)"
        wait "$runner" 2>/dev/null
        [ -z "$(ls signalled.geojson.*.tmp 2>/dev/null)" ] || fail "SIG$signal during the map's write leaves $(ls signalled.geojson.*)"
        [ "$(cat signalled.geojson)" = "old map" ] || fail "SIG$signal during the map's write changed the old map"
    done
else
    skipped "signals during the map's write: strace is missing or may not trace here"
fi
long=$(printf 'm%.0s' $(seq 1 247)).svg  # 251 bytes: with the new file's suffix, past 255
"$vort" --map 15/03/1996 --output "$long" 2>err || fail "a name of ${#long} bytes: $(cat err)"
head -c 200 "$long" | grep -q '<svg' || fail "a name of ${#long} bytes: no SVG"
[ "$(ls | grep -c '\.tmp$')" = 0 ] || fail "stray new files: $(ls)"
cd .. || exit 1

# The input that is the output, as cat refuses it.
cp stray.txt self.txt
"$vort" --batch self.txt >> self.txt 2>err
status=$?
[ $status = 2 ] && [ "$(cat err)" = "vort: self.txt: o arquivo de entrada é também a saída" ] || fail "input is output: exit $status $(head -c 200 err)"
"$vort" --batch < self.txt >> self.txt 2>err
[ $? = 2 ] && [ "$(cat err)" = "vort: entrada padrão: o arquivo de entrada é também a saída" ] || fail "standard input is output: $(head -c 200 err)"
cmp -s self.txt stray.txt || fail "input is output: the file grew"
# A closed standard output is told in words.
printf -- '-22.54;-43.12;15/03/1996\n' | "$vort" --batch >&- 2>err
[ $? = 2 ] && [ "$(cat err)" = "vort: saída padrão: Descritor de arquivo inválido (fechado)" ] || fail "a closed output: $(cat err)"

# A stack too small for the screen: raised toward the hard limit, or refused in words.
if command -v prlimit >/dev/null; then
    prlimit --stack=65536:65536 "$vort" </dev/null >out 2>err
    status=$?
    [ $status = 1 ] && [ "$(cat err)" = "vort: a pilha do processo é pequena demais (64 KB; o programa precisa de 1024 KB): aumente-a com ulimit -s" ] \
        || fail "a small hard stack limit: exit $status $(cat err)"
    if command -v script >/dev/null; then
        # Below what curses' start needs, with room under the hard limit: the screen comes up
        # (the program then waits for a key until the terminal goes).
        (TERM=xterm timeout -s KILL 4 script -qec "prlimit --stack=102400: '$vort'; echo EXIT=\$?" /dev/null \
            </dev/null >screen.out 2>&1) 2>/dev/null
        ! grep -aq 'EXIT=139' screen.out || fail "a small soft stack limit still crashes the start"
    fi
else
    skipped "stack limits: prlimit is missing"
fi

echo "hostile conditions: ok"
