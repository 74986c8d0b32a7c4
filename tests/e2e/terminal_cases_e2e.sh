#!/usr/bin/env bash
# The real vort in a detached tmux pane, in the cases where the real terminal and the memory
# machine part ways: Esc typed while the spooler hangs ends the print at once rather than after
# the spooler's patience; the keyboard's signals, typed while the announcement program has the
# terminal, end that program and not vort; a terminal wide enough in rows but one column short
# gets the notice. Usage: terminal_cases_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-cases
source "$(dirname "$0")/vort_tmux.sh"

# Runs vort in a fresh pane with the folder bin/ first on PATH, after the commands in $before
# (run in the pane's folder); the pane then shows its exit status.
before=":"
start() {
    fresh_pane "$before; env LC_ALL=$vort_locale PATH='$work/bin':\"\$PATH\" '$vort'; echo \"exit=\$?\"; sleep 60" "$@"
}

# A stuck spooler: it takes nothing and never ends; it says when it has been started.
mkdir -p "$work/bin"
cat >"$work/bin/lp" <<EOF
#!/bin/sh
: >"$work/lp-started"
exec sleep 600
EOF
chmod +x "$work/bin/lp"

scenario="Esc while the spooler hangs"
start
wait_for "Pressione ENTER para continuar ..."
keys Enter
wait_for "[Sair]"
observe
cp "$work/run/VORT.OUT" "$work/before-print.out"
keys M-i
for _ in $(seq 1 100); do
    [ -e "$work/lp-started" ] && break
    sleep 0.1
done
[ -e "$work/lp-started" ] || fail "the spooler was not started"
keys Escape
# The spooler's patience is 30 seconds; the Esc must be seen long before it runs out.
wait_for "Impressão cancelada"
cmp -s "$work/before-print.out" "$work/run/VORT.OUT" || fail "a cancelled print changed VORT.OUT"
keys Enter
wait_for "[Sair]"
keys M-s
wait_for "exit=0"

# The announcement program has the terminal: Ctrl-C and Ctrl-\ go to it (it ends), vort goes on
# to its banner and menu.
cat >"$work/announcement" <<'EOF'
#!/bin/sh
echo "ANUNCIO DO EVENTO"
exec sleep 600
EOF
for key in C-c 'C-\'; do
    scenario="$key during the announcement program"
    before="install -m 0755 '$work/announcement' TORVEKIN.EXE"
    start
    wait_for "ANUNCIO DO EVENTO"
    keys "$key"
    wait_for "[Sair]"
    [ -n "$(vort_pid)" ] || fail "vort ended with the announcement program"
    keys M-s
    wait_for "exit=0"
done

# One column short, with rows enough: the notice, then the screen once the terminal is whole.
scenario="79 x 25"
before=":"
start 25 79
wait_for "Aumente o terminal para 80 x 25 (atual: 79 x 25)"
screen | grep -qF "Pressione ENTER" && fail "the announcement shows on a terminal one column short"

echo "PASS"
