#!/usr/bin/env bash
# The real vort in real terminals of 80 x 24 under a window manager (openbox) on a private X
# server, and the terminal's size: what vort asks of each, and what it leaves behind.
# - PuTTY's pterm (TERM=xterm), which aborts on the first resize after obeying a size request:
#   vort does not ask it; enlarged by hand to 80 x 25 while vort waits, and resized again after
#   Sair, pterm lives on and vort ends normally.
# - xfce4-terminal and mlterm, which grow when asked, and xterm with its window operations allowed
#   (they are not by default): vort makes each 80 x 25 and gives it 80 x 24 back at Sair; enlarged
#   by the user to 100 x 40 meanwhile, it stays 100 x 40 after Sair.
# The terminal's size is read from its pseudo-terminal (stty -F), the start's decision through an
# announcement program (TORVEKIN.EXE) that vort runs once it has asked or not.
# Usage: terminal_size_e2e.sh path/to/vort
set -u
vort=$(realpath "$1")
source "$(dirname "$0")/needs.sh"
need_programs Xvfb xdotool xprop openbox
need_terminal_backend
export LC_ALL=C.UTF-8
need_vort_locale

source "$(dirname "$0")/x_server.sh"
window_manager

case_name="start"
fail() {
    echo "FAIL ($case_name): $*"
    [ -s "$dir/stderr" ] && { echo "--- vort's standard error:"; cat "$dir/stderr"; }
    exit 1
}

# What runs inside the terminal: its window and its pseudo-terminal noted, vort, its status; the
# terminal then stays open for the test to resize.
cat >"$work/inside.sh" <<'EOF'
echo "$WINDOWID" >"$1/window"
tty >"$1/tty"
cd "$1/run" && env LC_ALL="$2" "$VORT" 2>"$1/stderr"
echo $? >"$1/status"
exec sleep 600
EOF
# Run by vort after its start: the terminal's size then.
cat >"$work/announcement" <<'EOF'
#!/bin/sh
stty size >../started.tmp && mv ../started.tmp ../started
EOF

size() { stty -F "$(cat "$dir/tty")" size 2>/dev/null; }
# Waits up to 10 seconds for the terminal to be "rows columns".
wait_size() {
    for _ in $(seq 1 100); do
        [ "$(size)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the terminal is $(size), not $1"
}
alive() { kill -0 "$terminal_pid" 2>/dev/null || fail "the terminal died: $(tail -n 3 "$dir/terminal.log")"; }
# The terminal's top-level window, as the window manager resizes it.
top_window() { xdotool search --all --pid "$terminal_pid" --onlyvisible 2>/dev/null | head -n 1; }
# Resizes the window by hand, in characters, as a user drags its corner.
resize_to() {
    xdotool windowsize --usehints "$(top_window)" "$1" "$2"
    wait_size "$2 $1"
}

# Starts $@ (a terminal of 80 x 24, ending with its option that runs a command) with vort inside;
# returns once vort has started.
start_in() {
    dir="$work/$case_name"
    mkdir -p "$dir/run"
    install -m 0755 "$work/announcement" "$dir/run/TORVEKIN.EXE"
    VORT="$vort" "$@" bash "$work/inside.sh" "$dir" "$vort_locale" 2>"$dir/terminal.log" &
    terminal_pid=$!
    pids+=("$terminal_pid")
    wait_file "$dir/started" "vort did not start: $(tail -n 1 "$dir/terminal.log")"
    window=$(cat "$dir/window")
}

# Ends vort with Sair (the announcement program stood for the announcement).
sair() {
    focus
    xdotool key alt+s
    wait_file "$dir/status" "vort did not end"
    [ "$(cat "$dir/status")" = 0 ] || fail "vort ended with $(cat "$dir/status")"
}

ran=0
if command -v pterm >/dev/null; then
    case_name="pterm"
    start_in pterm -e
    [ "$(cat "$dir/started")" = "24 80" ] || fail "pterm was made $(cat "$dir/started") at the start"
    resize_to 80 25
    alive
    sair
    resize_to 90 30
    alive
    echo "pterm: ok (not asked; resized by hand during and after vort)"
    ran=$((ran + 1))
fi

# Each terminal that grows when asked: made 80 x 25 and given 80 x 24 back at Sair; enlarged by the
# user to 100 x 40 meanwhile, it stays so after Sair.
grows() {
    local name=$1
    shift
    case_name="$name left at the size asked"
    start_in "$@"
    wait_size "25 80"
    sair
    wait_size "24 80"
    echo "$name: ok (grown to 80 x 25, given 80 x 24 back)"

    case_name="$name enlarged by the user"
    start_in "$@"
    wait_size "25 80"
    resize_to 100 40
    sair
    # The size back would be on its way by now: it was written before vort ended.
    sleep 1
    [ "$(size)" = "40 100" ] || fail "the user's 100 x 40 became $(size) at the end"
    echo "$name: ok (the user's 100 x 40 kept)"
}
if command -v xterm >/dev/null; then
    grows xterm xterm -geometry 80x24 -tn xterm-256color -u8 -xrm 'XTerm*allowWindowOps: true' -e
    ran=$((ran + 1))
fi
if command -v mlterm >/dev/null; then
    grows mlterm mlterm -geometry 80x24 -e
    ran=$((ran + 1))
fi
if command -v xfce4-terminal >/dev/null; then
    grows xfce4-terminal xfce4-terminal --disable-server --geometry 80x24 -x
    ran=$((ran + 1))
fi
[ "$ran" -gt 0 ] || skip "none of pterm, xterm, mlterm and xfce4-terminal is installed"
echo "PASS"
