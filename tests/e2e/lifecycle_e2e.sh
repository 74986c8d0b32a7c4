#!/usr/bin/env bash
# The real vort in environments that are not a well-behaved terminal: no terminal at all (end of
# input), SIGCHLD ignored by whoever started it, too few descriptors, LINES and COLUMNS that lie,
# a file size limit, a terminal smaller than the screen. Usage: lifecycle_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-lifecycle
source "$(dirname "$0")/vort_tmux.sh"

# Runs a shell command line in a fresh pane of 80 x $2; the line ends by echoing the exit status.
run() { fresh_pane "$1; sleep 60" "$2"; }
modes='echo "modes:$(stty -a | tr " ;" "\n\n" | grep -xE -- "-?(icanon|echo)" | tr "\n" " ")"'

scenario="no terminal: standard input at its end"
run "setsid env LC_ALL=$vort_locale '$vort' </dev/null & wait \$!; echo exit=\$?" 25
wait_for "exit=129"

scenario="too few descriptors"
run "bash -c 'ulimit -n 4; exec env LC_ALL=$vort_locale \"$vort\"' 2>'$work/err'; echo exit=\$?" 25
wait_for "exit=1"
grep -q "arquivos abertos demais" "$work/err" || fail "the message does not say what failed: $(cat "$work/err")"

scenario="LINES and COLUMNS exported"
run "env LINES=24 COLUMNS=70 LC_ALL=$vort_locale '$vort'; echo exit=\$?" 25
wait_for "Pressione ENTER para continuar ..."
screen | grep -qF "Aumente o terminal" && fail "the exported size won over the terminal's"
run "env LINES=25 COLUMNS=80 TERM=xterm-256color LC_ALL=$vort_locale '$vort'; echo exit=\$?" 24
# A terminal of 80 x 24 that does not grow when asked (tmux): the notice stays.
sleep 1
wait_for "Aumente o terminal para 80 x 25"

# Started with SIGCHLD ignored, a print through a spooler that takes it all is a print that worked;
# the spooler sees no descriptor of the program's beyond its standard ones (ls shows its own
# reading of the folder as well).
scenario="SIGCHLD ignored, a print"
mkdir -p "$work/bin"
cat > "$work/bin/lp" <<LP
#!/bin/sh
cat > '$work/printed'
exec ls -l /proc/self/fd/ > '$work/lp-fds'
LP
chmod 755 "$work/bin/lp"
run "env --ignore-signal=CHLD PATH='$work/bin':\"\$PATH\" LC_ALL=$vort_locale '$vort'; echo exit=\$?; $modes" 25
wait_for "Pressione ENTER para continuar ..."
keys Enter
wait_for "[Sair]"
observe
keys M-i
wait_print_end
screen | grep -qF "Falha na impressão" && fail "the print is reported as failed"
grep -q "15/03/1996" "$work/printed" || fail "the spooler did not get the log"
[ -s "$work/run/VORT.OUT" ] && fail "the log was not emptied after the print"
extra=$(grep -E ' [0-9]+ -> ' "$work/lp-fds" | grep -vE ' [012] -> ' | grep -v -- '-> /proc/')
[ -z "$extra" ] || fail "the spooler inherited descriptors: $extra"
keys Enter
wait_gone "Enviado à impressora"
keys M-s
wait_for "exit=0"

# A capture beyond the file size limit fails as a write, and the warning box says why; it does
# not kill the program.
scenario="file size limit"
run "bash -c 'ulimit -f 1; exec env LC_ALL=$vort_locale \"$vort\"'; echo exit=\$?; $modes" 25
wait_for "Pressione ENTER para continuar ..."
keys Enter
wait_for "[Sair]"
keys M-n
sleep 0.3
keys C-x
wait_for "Limite de tamanho de arquivo excedido"
pid=$(vort_pid)
[ -n "$pid" ] && kill -s TERM "$pid"
wait_for "modes:"  # echoed just after the exit status, and may lag behind it
screen | grep -q "^exit=153" && fail "ended by SIGXFSZ"
screen | grep -qx -- "modes:icanon echo *" || fail "the terminal is not back in its line mode"
echo "PASS"
