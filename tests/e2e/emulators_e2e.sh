#!/usr/bin/env bash
# The real vort in real terminal emulators (xterm, rxvt-unicode, pterm, st) on a private X server
# under a window manager (openbox), typed with real key events (XTEST, which the emulator takes as
# the keyboard's own): Alt with the menu's letters, a latitude on the numeric keypad, a longitude
# and a date, Alterar with the latitude typed again through the editing keys (Home, End, Left,
# Right, Del, Ins), Sair; the exact entries in VORT.OUT; and after the end the emulator's own Alt
# setting is back.
# Usage: emulators_e2e.sh path/to/vort
set -u
vort=$(realpath "$1")
source "$(dirname "$0")/needs.sh"
need_programs Xvfb xdotool xprop openbox
need_terminal_backend
source "$(dirname "$0")/expected_log.sh"
export LC_ALL=${LC_ALL:-C.UTF-8}

source "$(dirname "$0")/x_server.sh"
window_manager
xdotool key Num_Lock  # the numeric keypad types digits

emulator=""
fail() {
    echo "FAIL ($emulator): $*"
    if [ -f "$dir/run/VORT.OUT" ]; then
        echo "--- VORT.OUT:"
        od -c "$dir/run/VORT.OUT" | head -30
    fi
    exit 1
}
keys() { xdotool key --delay 40 "$@"; }
typed() { xdotool type --delay 40 -- "$1"; }

# What runs inside the emulator: what Alt-x sends before vort, vort itself, and what Alt-x
# sends after it. Each step leaves a file for the test to wait on.
cat >"$work/inside.sh" <<'EOF'
dir=$1
alt_x() {
    stty raw -echo
    echo ready >"$dir/ready-$1"
    dd bs=1 count=2 2>/dev/null | od -An -tx1 | tr -d ' \n' >"$dir/alt-$1.tmp"
    stty sane
    mv "$dir/alt-$1.tmp" "$dir/alt-$1"
}
echo "$WINDOWID" >"$dir/window"
alt_x before
cd "$dir/run" && "$VORT" 2>"$dir/stderr"
echo $? >"$dir/status"
alt_x after
EOF

# Alt-x, typed when the shell in the emulator reads raw bytes: what it sends ($1 before/after).
# A newly mapped emulator may miss the first keys: Alt-x is typed again until its bytes arrive.
alt_x_bytes() {
    wait_file "$dir/ready-$1" "the shell in the emulator is not reading ($1)"
    for _ in $(seq 1 10); do
        focus
        keys alt+x
        for _ in $(seq 1 10); do
            [ -s "$dir/alt-$1" ] && break 2
            sleep 0.1
        done
    done
    [ -s "$dir/alt-$1" ] || return 1
    cat "$dir/alt-$1"
}

run_in() {
    emulator=$1
    shift
    dir="$work/$emulator"
    mkdir -p "$dir/run"
    VORT="$vort" "$@" -e bash "$work/inside.sh" "$dir" 2>"$dir/emulator.log" &
    pids+=($!)
    wait_file "$dir/window" "the emulator did not start: $(tail -n 1 "$dir/emulator.log")"
    window=$(cat "$dir/window")

    local before
    before=$(alt_x_bytes before) || fail "Alt-x sent nothing before vort"
    sleep 1  # vort takes the terminal
    focus
    keys Return  # the announcement
    sleep 0.5
    # Novo, a latitude on the keypad, a longitude and a date on the main keys.
    keys alt+n
    sleep 0.3
    keys KP_Subtract KP_2 KP_2 KP_Decimal KP_5 KP_4 KP_Enter
    typed "-43.12"
    keys Return
    typed "15031996"
    sleep 0.5
    # Alterar: the latitude typed again as -22.54 through the editing keys, where Del that did
    # nothing or acted as another key, or Ins that did not switch to overwriting and back, would
    # leave another number; the longitude and the date accepted. Then Sair.
    keys alt+a
    sleep 0.3
    keys 1 2 Home minus End 5 Left period Right 4 Home Right Delete 2 Insert 2 Insert End BackSpace 4
    keys Return Return Return
    sleep 1
    keys alt+s
    wait_file "$dir/status" "vort did not end"
    [ "$(cat "$dir/status")" = 0 ] || fail "vort ended with $(cat "$dir/status"): $(cat "$dir/stderr")"

    { expected_header; expected_entry; expected_entry; } >"$dir/expected.out"
    cmp -s "$dir/expected.out" "$dir/run/VORT.OUT" || {
        od -c "$dir/run/VORT.OUT" | head -30
        fail "VORT.OUT differs from the expected entries"
    }
    local after
    after=$(alt_x_bytes after) || fail "Alt-x sent nothing after vort"
    [ "$before" = "$after" ] || fail "Alt-x sent $before before vort and $after after it"
    echo "$emulator: ok (Alt-x sends $before)"
}

ran=0
# xterm's own choice is Alt as the eighth bit: vort must ask for ESC before the key.
if command -v xterm >/dev/null; then
    run_in xterm xterm -geometry 80x25 -tn xterm-256color -u8
    ran=$((ran + 1))
    # A user's xterm set to send ESC before Alt keys already: vort must give that setting back as
    # it found it, not reset it to xterm's default.
    run_in xterm-meta xterm -geometry 80x25 -tn xterm-256color -u8 -xrm 'XTerm*metaSendsEscape: true'
    ran=$((ran + 1))
fi
# rxvt-unicode sends ESC before Alt keys of its own accord, and its keypad in application mode
# sends ESC O sequences. Its scrollback search, an extension it loads by default, takes Alt-S
# for itself: turned off here as the guide tells its users.
if command -v urxvt >/dev/null; then
    run_in urxvt urxvt -geometry 80x25 -pe -searchable-scrollback
    ran=$((ran + 1))
fi
# PuTTY's pterm, under its own TERM (xterm): in the keypad's application mode its top row sends
# the VT100 PF keys (the keypad's minus would be F4); in numeric mode it types its characters.
if command -v pterm >/dev/null; then
    run_in pterm pterm -geometry 80x25
    ran=$((ran + 1))
fi
# st (Debian's stterm, TERM=st-256color) sends Ins and Del as its description names them only with
# its keypad in application mode, and its keypad still types its characters there.
if command -v st >/dev/null; then
    run_in st st -g 80x25
    ran=$((ran + 1))
fi
[ "$ran" -gt 0 ] || skip "neither xterm, rxvt-unicode, pterm nor st is installed"
echo "PASS"
