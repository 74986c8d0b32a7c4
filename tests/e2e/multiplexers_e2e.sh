#!/usr/bin/env bash
# The real vort in tmux and in GNU screen with their own default key settings: tmux holds a lone
# Esc back for 500 ms and screen for 300 ms before passing it on, so that an Esc typed less than
# that before another key reaches vort in one read with that key. The keys are written to the
# pseudo-terminal the multiplexer runs on, with the pauses a person leaves between them, as a
# terminal writes them: Novo, Esc, Esc leaves the form with the latitude unchanged; Novo, Esc and
# Alt-S 150 ms later ends vort. Neither multiplexer's Esc wait is shortened.
# Usage: multiplexers_e2e.sh path/to/vort
set -u
vort=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/needs.sh"
need_terminal_backend
command -v script >/dev/null || skip "script (util-linux) is not installed"
export LC_ALL=${LC_ALL:-C.UTF-8}
vort_locale=${VORT_LOCALE:-C.UTF-8}

source "$(dirname "${BASH_SOURCE[0]}")/leftovers.sh"
work=$(mktemp -d)
socket="vort-mux-$$-$RANDOM"
# The servers' sockets lie in the work folder and go with it.
export TMUX_TMPDIR="$work"
export SCREENDIR="$work/screens"
mkdir -m 700 "$SCREENDIR"
typist=""
# Ends the multiplexer and the terminal it runs on.
stop() {
    command -v tmux >/dev/null && tmux -L "$socket" kill-server >/dev/null 2>&1
    command -v screen >/dev/null && screen -S "$socket" -X quit >/dev/null 2>&1
    [ -n "$typist" ] && kill "$typist" 2>/dev/null
    [ -n "$typist" ] && wait "$typist" 2>/dev/null
    typist=""
}
cleanup() {
    stop
    end_leftovers
    rm -rf "$work"
}
trap cleanup EXIT

mux=""
fail() {
    echo "FAIL ($mux): $*"
    echo "---- screen ----"
    shown | head -25
    exit 1
}
shown() {
    case "$mux" in
        tmux) tmux -L "$socket" capture-pane -p -t vort 2>/dev/null ;;
        screen)
            rm -f "$work/hardcopy"
            screen -S "$socket" -p 0 -X hardcopy "$work/hardcopy" >/dev/null 2>&1
            for _ in $(seq 1 20); do
                [ -s "$work/hardcopy" ] && break
                sleep 0.05
            done
            cat "$work/hardcopy" 2>/dev/null
            ;;
    esac
}
wait_for() {
    for _ in $(seq 1 100); do
        shown | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "no \"$1\" on the screen"
}
# Writes bytes to the multiplexer's terminal, as a terminal sends a typed key.
type_bytes() { printf '%b' "$1" >&7; }

# Starts the multiplexer ($mux) on a new pseudo-terminal of 80 x 25, running vort in $work/run.
start() {
    rm -rf "$work/run" "$work/keys"
    mkdir "$work/run"
    mkfifo "$work/keys"
    exec 7<>"$work/keys"
    cat >"$work/inner.sh" <<EOF
cd '$work/run' && env LC_ALL=$vort_locale '$vort'
echo \$? >'$work/status'
sleep 600
EOF
    local command
    case "$mux" in
        # No status line, so that the pane has 25 rows; the Esc wait is tmux's own.
        tmux)
            printf 'set -g status off\n' >"$work/tmux.conf"
            command="tmux -L $socket -f '$work/tmux.conf' new-session -s vort sh '$work/inner.sh'"
            ;;
        # Without the start-up notice, which waits for a key of its own.
        screen)
            printf 'startup_message off\n' >"$work/screenrc"
            command="screen -S $socket -c '$work/screenrc' sh '$work/inner.sh'"
            ;;
    esac
    rm -f "$work/status"
    TERM=xterm-256color script -qfec "stty rows 25 cols 80; $command" /dev/null <&7 >/dev/null 2>&1 &
    typist=$!
}

run_in() {
    mux=$1
    command -v "$mux" >/dev/null || {
        echo "$mux: not installed, left out"
        return 1
    }
    start
    wait_for "Pressione ENTER para continuar ..."
    type_bytes '\r'
    wait_for "[Sair]"
    # Novo, then Esc twice, 100 ms apart: the multiplexer hands both over together. The form is
    # left with the latitude Novo gave it, and a digit typed next is no longer the field's.
    type_bytes '\en'
    sleep 0.6
    type_bytes '\e'
    sleep 0.1
    type_bytes '\e'
    sleep 1
    type_bytes '7'
    sleep 0.6
    shown | grep -qF "Latitude  :  0.0000 " || fail "the latitude changed after Novo, Esc, Esc"
    # Novo, Esc, and Alt-S 150 ms later: the form is left and Sair ends vort.
    type_bytes '\en'
    sleep 0.6
    type_bytes '\e'
    sleep 0.15
    type_bytes '\es'
    for _ in $(seq 1 50); do
        [ -s "$work/status" ] && break
        sleep 0.1
    done
    [ -s "$work/status" ] || fail "vort did not end after Esc and Alt-S"
    [ "$(cat "$work/status")" = 0 ] || fail "vort ended with $(cat "$work/status")"
    stop
    exec 7>&-
    echo "$mux: ok"
}

ran=0
run_in tmux && ran=$((ran + 1))
run_in screen && ran=$((ran + 1))
[ "$ran" -gt 0 ] || skip "neither tmux nor screen is installed"
echo "PASS"
