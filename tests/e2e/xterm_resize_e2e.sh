#!/usr/bin/env bash
# The real vort in a real xterm of 80 x 24 on a private X server, which refuses the program's
# request to grow (its window operations are off, as they are by default): the notice; Enter
# typed meanwhile waits; the window enlarged to 80 x 25 by xdotool, the main screen comes back
# with the Enter acted on; shrunk to 70 x 20, the notice again. The screen is read through xterm's
# own print of its visible screen to a file, bound to F12 (a key the program never sees).
# Usage: xterm_resize_e2e.sh path/to/vort
set -u
vort=$(realpath "$1")
source "$(dirname "$0")/needs.sh"
need_programs Xvfb xdotool xterm
need_terminal_backend
export LC_ALL=C.UTF-8
need_vort_locale

source "$(dirname "$0")/x_server.sh"

step="start"
fail() {
    echo "FAIL ($step): $*"
    [ -f "$work/screen" ] && { echo "---- screen ----"; cat "$work/screen"; }
    exit 1
}

cat >"$work/inside.sh" <<'EOF'
echo "$WINDOWID" >"$1/window"
cd "$1/run" && env LC_ALL="$2" "$VORT" 2>"$1/stderr"
echo $? >"$1/status"
sleep 60
EOF
mkdir "$work/run" "$work/prints"
VORT="$vort" xterm -geometry 80x24 -tn xterm-256color -u8 \
    -xrm "XTerm*printFileImmediate: $work/prints/screen" -xrm 'XTerm*printAttributes: 0' -xrm 'XTerm*printOptsImmediate: 1' \
    -xrm 'XTerm*VT100.translations: #override <Key>F12: print-immediate()' \
    -e bash "$work/inside.sh" "$work" "$vort_locale" 2>"$work/xterm.log" &
pids+=($!)
wait_file "$work/window" "xterm did not start: $(tail -n 1 "$work/xterm.log")"
window=$(cat "$work/window")
focus

# The screen as xterm prints it, into $work/screen; a newly mapped xterm may miss the first F12,
# which is typed again until a print comes.
print_screen() {
    local _i
    rm -f "$work/prints"/*
    for _ in $(seq 1 10); do
        xdotool key F12
        for _i in $(seq 1 10); do
            if [ -n "$(ls "$work/prints")" ]; then
                sleep 0.2  # written whole
                cat "$work/prints"/* >"$work/screen"
                return 0
            fi
            sleep 0.1
        done
    done
    fail "xterm printed nothing"
}
# Waits up to 10 seconds for a text on the screen.
wait_for() {
    for _ in $(seq 1 20); do
        print_screen
        grep -qF -- "$1" "$work/screen" && return 0
        sleep 0.4
    done
    fail "no \"$1\" on the screen"
}
expect_notice() {
    wait_for "Aumente o terminal para 80 x 25 (atual: $1)"
    [ "$(grep -c '[^ ]' "$work/screen")" = 1 ] || fail "the notice is not alone on the screen"
}

step="started at 80 x 24"
expect_notice "80 x 24"
xdotool key Return  # meant for the announcement: it waits
sleep 0.5
expect_notice "80 x 24"

step="enlarged to 80 x 25"
xdotool windowsize --usehints "$window" 80 25
wait_for "[Sair]"
grep -qF "VORT - Cálculo da Declinação Magnética no Brasil - Edição 1.0" "$work/screen" ||
    fail "the banner is not on the screen"

step="shrunk to 70 x 20"
xdotool windowsize --usehints "$window" 70 20
expect_notice "70 x 20"

step="enlarged to 80 x 25 again"
xdotool windowsize --usehints "$window" 80 25
wait_for "[Sair]"
xdotool key alt+s
wait_file "$work/status" "vort did not end"
[ "$(cat "$work/status")" = 0 ] || fail "vort ended with $(cat "$work/status"): $(cat "$work/stderr")"
echo "PASS"
