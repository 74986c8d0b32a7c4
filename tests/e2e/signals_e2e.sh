#!/usr/bin/env bash
# The real vort in a detached tmux pane of 80 x 25, ended by SIGTERM and by SIGHUP at the menu and
# inside a field: each time the terminal is given back (stty shows icanon and echo again), the
# last screen stays readable, the exit status tells what ended it, and the log holds its entry
# whole. Usage: signals_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-signals
source "$(dirname "$0")/vort_tmux.sh"

# Starts vort in a fresh pane and folder; when it has ended, the pane shows its exit status and
# the terminal modes that stty finds.
start() {
    "$tmux" -L "$socket" kill-server >/dev/null 2>&1
    rm -rf "$work/run"
    mkdir "$work/run"
    "$tmux" -L "$socket" -f "$work/tmux.conf" new-session -d -s "$session" -x 80 -y 25 -c "$work/run" \
        "env LC_ALL=C.UTF-8 '$vort'; echo \"exit=\$?\"; echo \"modes:\$(stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' ')\"; sleep 60" ||
        fail "tmux did not start"
    wait_for "Pressione ENTER para continuar ..."
    keys Enter
    wait_for "[Sair]"
}

# The pid of vort, the child of the pane's shell.
vort_pid() {
    local shell
    shell=$("$tmux" -L "$socket" display-message -p -t "$session" '#{pane_pid}')
    pgrep -P "$shell" -x "$(basename "$vort")" | head -1
}

expect_log_whole() {
    local expected="$work/expected.out"
    expected_log "$expected"
    cmp -s "$expected" "$work/run/VORT.OUT" || fail "VORT.OUT is not the header and the entry, whole"
}

expect_terminal_back() {
    wait_for "exit=$1"
    screen | grep -qx -- "modes:icanon echo *" || fail "the terminal is not back in its line mode: $(screen | grep modes:)"
    screen | grep -qF -- "$2" || fail "the last screen is not readable: no \"$2\""
}

for signal in TERM HUP; do
    number=$(kill -l "$signal")
    scenario="SIG$signal at the menu"
    start
    observe
    pid=$(vort_pid)
    [ -n "$pid" ] || fail "vort is not running"
    kill -s "$signal" "$pid"
    expect_terminal_back $((128 + number)) "Declinação Magnética"
    expect_log_whole

    scenario="SIG$signal inside the latitude field"
    start
    observe
    keys M-a
    sleep 0.3
    keys -l -- "12"
    sleep 0.3
    pid=$(vort_pid)
    [ -n "$pid" ] || fail "vort is not running"
    kill -s "$signal" "$pid"
    expect_terminal_back $((128 + number)) "Declinação Magnética"
    expect_log_whole
done

echo "PASS"
