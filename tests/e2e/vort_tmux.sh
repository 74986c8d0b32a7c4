# Sourced by the terminal tests of vort. Given $1 (the vort program) and $2 (tmux, possibly
# TMUX_PROGRAM-NOTFOUND), and $socket_prefix: finds tmux, skips (exit 77) when it is missing or
# when vort does not run on the terminal backend, makes a work folder and a private tmux server
# that both go away at the end, and defines the helpers screen, keys, fail, fresh_pane, vort_pid and wait_for.
vort=$(realpath "$1")
tmux=${2:-}
[ -n "$tmux" ] && [ "$tmux" != "TMUX_PROGRAM-NOTFOUND" ] || tmux=$(command -v tmux || true)
if [ -z "$tmux" ]; then
    echo "skipped: tmux is not installed"
    exit 77
fi
if ! ldd "$vort" 2>/dev/null | grep -q 'libncursesw'; then
    echo "skipped: this vort has no terminal backend (it links no ncursesw)"
    exit 77
fi
export LC_ALL=C.UTF-8

work=$(mktemp -d)
socket="$socket_prefix-$$-$RANDOM"
session=vort
scenario=${scenario:-vort}
cleanup() {
    "$tmux" -L "$socket" kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
# The pane must be 80 x 25 with no status line taking a row.
printf 'set -g status off\nset -g default-terminal xterm-256color\nset -sg escape-time 0\n' > "$work/tmux.conf"

screen() { "$tmux" -L "$socket" capture-pane -p -t "$session"; }
keys() { "$tmux" -L "$socket" send-keys -t "$session" "$@"; }
fail() {
    echo "FAIL ($scenario): $*"
    echo "---- screen ----"
    screen 2>/dev/null | cat -A | head -30
    exit 1
}
# Runs a command line in a fresh pane of 80 x ${2:-25} in a fresh folder $work/run.
fresh_pane() {
    "$tmux" -L "$socket" kill-server >/dev/null 2>&1
    rm -rf "$work/run"
    mkdir "$work/run"
    "$tmux" -L "$socket" -f "$work/tmux.conf" new-session -d -s "$session" -x 80 -y "${2:-25}" -c "$work/run" "$1" ||
        fail "tmux did not start"
}

# The pid of vort, the child of the pane's shell.
vort_pid() {
    local shell
    shell=$("$tmux" -L "$socket" display-message -p -t "$session" '#{pane_pid}')
    pgrep -P "$shell" -x "$(basename "$vort")" | head -1
}

# Waits up to 10 seconds for a text to appear on the screen.
wait_for() {
    local i
    for i in $(seq 1 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "no \"$1\" on the screen"
}

# One accepted observation from the menu (Novo, latitude, longitude, date): the complete run
# of -22.54, -43.12, 15/03/1996, waited for until its declination shows.
observe() {
    keys M-n
    sleep 0.3
    keys -l -- "-22.54"
    keys Enter
    keys -l -- "-43.12"
    keys Enter
    keys -l -- "15031996"
    wait_for "-21°01'37\""
}

# Writes to $1 what VORT.OUT holds after a run with the one observation above: the run header
# of today and the entry, code page 850 with CR LF.
expected_log() {
    {
        printf -- '---------- %s --------------------\r\n' "$(date +%d/%m/%Y)"
        printf 'Observa\x87\xc6o : 1\r\n'
        printf 'Latirude   :  -22\xf854'"'"'00"\r\n'
        printf 'Longitude  :  -43\xf812'"'"'00"\r\n'
        printf 'Data       : 15/03/1996\r\n'
        printf 'Declina\x87\xc6o :  -21\xf801'"'"'37"  Varia\x87\xc6o Anual :   -0\xf805'"'"'31"\r\n'
        printf '\r\n'
    } > "$1"
}
