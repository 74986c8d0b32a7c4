#!/usr/bin/env bash
# The real vort in a detached tmux pane of 80 x 25, ended by signals at the menu and inside a
# field: each time the terminal is given back (stty shows icanon and echo again), the last screen
# stays readable, the exit status tells what ended it, and the log holds its entry whole. A stop (TSTP) gives the terminal to the shell until CONT, and the
# program then goes on where it was. Usage: signals_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-signals
source "$(dirname "$0")/vort_tmux.sh"

# Starts vort in a fresh pane and folder; when it has ended, the pane shows its exit status and
# the terminal modes that stty finds.
start() {
    fresh_pane "env LC_ALL=$vort_locale '$vort'; echo \"exit=\$?\"; echo \"modes:\$(stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' ')\"; sleep 60"
    wait_for "Pressione ENTER para continuar ..."
    keys Enter
    wait_for "[Sair]"
}

expect_log_whole() {
    local expected="$work/expected.out"
    expected_log "$expected"
    cmp -s "$expected" "$work/run/VORT.OUT" || fail "VORT.OUT is not the header and the entry, whole"
}

expect_terminal_back() {
    wait_for "exit=$1"
    wait_for "modes:"  # echoed just after the exit status, and may lag behind it
    screen | grep -qx -- "modes:icanon echo *" || fail "the terminal is not back in its line mode: $(screen | grep modes:)"
    screen | grep -qF -- "$2" || fail "the last screen is not readable: no \"$2\""
}

# Waits up to 30 seconds for a process to be gone: ended and reaped by its parent.
wait_gone() {
    local i
    for i in $(seq 1 300); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    fail "process $1 has not ended"
}

# The terminal modes as stty finds them on the pane's terminal, from outside the pane.
pane_modes() {
    stty -a -F "$("$tmux" -L "$socket" display-message -p -t "$session" '#{pane_tty}')" | tr ' ;' '\n\n' |
        grep -xE -- '-?(icanon|echo)' | tr '\n' ' '
}

# Every signal whose default ends the program, at the menu; the keyboard's and the usual ones
# inside a field as well.
for signal in TERM HUP INT QUIT USR1 ALRM XCPU; do
    number=$(kill -l "$signal")
    scenario="SIG$signal at the menu"
    start
    observe
    pid=$(vort_pid)
    [ -n "$pid" ] || fail "vort is not running"
    kill -s "$signal" "$pid"
    expect_terminal_back $((128 + number)) "Declinação Magnética"
    expect_log_whole
    case $signal in TERM | HUP | INT | QUIT) ;; *) continue ;; esac

    scenario="SIG$signal inside the latitude field"
    start
    observe
    keys M-a
    keys -l -- "12"
    wait_for "Latitude  :  12 "
    pid=$(vort_pid)
    [ -n "$pid" ] || fail "vort is not running"
    kill -s "$signal" "$pid"
    expect_terminal_back $((128 + number)) "Declinação Magnética"
    expect_log_whole
done

# A stop gives the shell its line mode and the normal screen; the shell's fg continues it, the
# terminal is taken again and the whole screen drawn anew, and the program goes on. A shell with
# job control runs it here, as a user's does (a stop is void in a group without one).
# The shell says "Stopped" in its own messages, whatever the locale vort runs in.
scenario="SIGTSTP then SIGCONT"
fresh_pane "env -i PATH=\"$PATH\" TERM=xterm-256color LANG=$vort_locale LC_MESSAGES=C PS1='$ ' bash --norc --noprofile -i"
wait_for "$"
keys -l -- "'$vort'"
keys Enter
wait_for "Pressione ENTER para continuar ..."
keys Enter
wait_for "[Sair]"
pid=$(vort_pid)
[ -n "$pid" ] || fail "vort is not running"
kill -s TSTP "$pid"
wait_for "Stopped"
screen | grep -qF "[Sair]" && fail "stopped, the program's screen is still up"
# The shell's own line editing works on the terminal given back.
keys -l -- "echo typed-at-the-prompt"
keys Enter
wait_for "typed-at-the-prompt"
keys -l -- "fg"
keys Enter
wait_for "[Sair]"
case "$(pane_modes)" in "-icanon -echo "*) ;; *) fail "continued, the terminal is not raw again: $(pane_modes)" ;; esac
observe
kill -s TERM "$pid"
# What is typed next is for the shell: it must not reach vort while vort still reads the terminal.
wait_gone "$pid"
keys -l -- "echo \"exit=\$?\"; echo \"modes:\$(stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' ')\""
keys Enter
expect_terminal_back 143 "Declinação Magnética"
expect_log_whole

# Ended while the spooler is still to read the printout: the spooler's whole group is killed
# before the terminal is given back, so that it never submits a printout cut short; the log
# keeps its entry and no part of the printout's copy is left beside it.
for signal in HUP TERM; do
    scenario="SIG$signal while lp reads"
    mkdir -p "$work/bin"
    rm -f "$work/submitted"
    # The spooler's own sleep, told apart from any other by its length.
    marker="sleep 2.0$$"
    cat > "$work/bin/lp" <<LP
#!/bin/sh
/bin/$marker
/bin/cat > /dev/null
echo submitted > '$work/submitted'
LP
    chmod 755 "$work/bin/lp"
    fresh_pane "env PATH='$work/bin':\"\$PATH\" LC_ALL=$vort_locale '$vort'; echo \"exit=\$?\"; echo \"modes:\$(stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' ')\"; sleep 60"
    wait_for "Pressione ENTER para continuar ..."
    keys Enter
    wait_for "[Sair]"
    observe
    pid=$(vort_pid)
    [ -n "$pid" ] || fail "vort is not running"
    keys M-i
    for i in $(seq 1 50); do pgrep -f "$marker" >/dev/null && break; sleep 0.1; done
    pgrep -f "$marker" >/dev/null || fail "the spooler did not start"
    kill -s "$signal" "$pid"
    expect_terminal_back $((128 + $(kill -l "$signal"))) "Declinação Magnética"
    # A spooler left alive would submit once its sleep is over: the test waits until none of it
    # runs any more, then looks.
    for i in $(seq 1 100); do
        pgrep -f "$marker" >/dev/null || pgrep -f "$work/bin/lp" >/dev/null || break
        sleep 0.1
    done
    pgrep -f "$marker" >/dev/null && fail "the spooler outlived the program"
    [ -e "$work/submitted" ] && fail "the spooler submitted the printout after the program ended"
    expect_log_whole
    leftover=$(ls "$work/run" | grep -vx 'VORT.OUT')
    [ -z "$leftover" ] && continue
    fail "left beside the log: $leftover"
done

echo "PASS"
