# Sourced by the terminal tests of vort. Given $1 (the vort program) and $2 (tmux, possibly
# TMUX_PROGRAM-NOTFOUND), and $socket_prefix: finds tmux, skips (exit 77) when it is missing or
# when vort does not run on the terminal backend, makes a work folder and a private tmux server
# that both go away at the end, and defines the helpers screen, keys, fail, fresh_pane, vort_pid,
# eventually, row, wait_for, wait_gone, expect_row, expect_row_has and wait_print_end.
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
# tmux runs under C.UTF-8; vort runs under $VORT_LOCALE (C.UTF-8 unless told), the users' own
# pt_BR.UTF-8 as well, where the screen and the files must be the same.
export LC_ALL=C.UTF-8
vort_locale=${VORT_LOCALE:-C.UTF-8}
if ! locale -a 2>/dev/null | grep -qixF -- "$(echo "$vort_locale" | sed 's/UTF-8/utf8/I')"; then
    echo "skipped: the locale $vort_locale is not installed (tools/install-deps.sh generates it)"
    exit 77
fi

source "$(dirname "${BASH_SOURCE[0]}")/leftovers.sh"
work=$(mktemp -d)
# The servers' sockets lie in the work folder and go with it.
export TMUX_TMPDIR="$work"
socket_base="$socket_prefix-$$-$RANDOM"
socket="$socket_base-0"
panes=0
session=vort
scenario=${scenario:-vort}
cleanup() {
    "$tmux" -L "$socket" kill-server >/dev/null 2>&1
    end_leftovers
    rm -rf "$work"
}
trap cleanup EXIT
# The pane must be 80 x 25 with no status line taking a row.
printf 'set -g status off\nset -g default-terminal xterm-256color\n' > "$work/tmux.conf"

screen() { "$tmux" -L "$socket" capture-pane -p -t "$session"; }
keys() { "$tmux" -L "$socket" send-keys -t "$session" "$@"; }
fail() {
    echo "FAIL ($scenario): $*"
    echo "---- screen ----"
    screen 2>/dev/null | cat -A | head -30
    exit 1
}
# Runs a command line in a fresh pane of ${3:-80} x ${2:-25} in a fresh folder $work/run. Each
# pane has a server of its own: a new session started on the socket of a server that is still
# ending would be taken by it and end with it ("server exited unexpectedly").
fresh_pane() {
    "$tmux" -L "$socket" kill-server >/dev/null 2>&1
    panes=$((panes + 1))
    socket="$socket_base-$panes"
    rm -rf "$work/run"
    mkdir "$work/run"
    "$tmux" -L "$socket" -f "$work/tmux.conf" new-session -d -s "$session" -x "${3:-80}" -y "${2:-25}" -c "$work/run" "$1" ||
        fail "tmux did not start"
}

# The pid of vort, the child of the pane's shell.
vort_pid() {
    local shell
    shell=$("$tmux" -L "$socket" display-message -p -t "$session" '#{pane_pid}')
    pgrep -P "$shell" -x "$(basename "$vort")" | head -1
}

# Runs a check again every tenth of a second until it holds, for up to 10 seconds: what the
# program draws reaches the terminal in parts, and whatever a shell prints after it, later.
eventually() {
    local i
    for i in $(seq 1 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

on_screen() { screen | grep -qF -- "$1"; }
off_screen() { ! on_screen "$1"; }
row() { screen | sed -n "${1}p"; }
row_is() { [ "$(row "$1")" = "$2" ]; }
row_has() { row "$1" | grep -qF -- "$2"; }

# Waits for a text to appear on the screen, or to leave it.
wait_for() { eventually on_screen "$1" || fail "no \"$1\" on the screen"; }
wait_gone() { eventually off_screen "$1" || fail "\"$1\" stays on the screen"; }

# Waits for row $1 to read $2 exactly, or to hold it.
expect_row() { eventually row_is "$1" "$2" || fail "row $1 is \"$(row "$1")\", expected \"$2\""; }
expect_row_has() { eventually row_has "$1" "$2" || fail "row $1 is \"$(row "$1")\", with no \"$2\""; }

# Waits for a print to end: the box that tells what became of it, the notice of a print the
# spooler took or the one that says nothing was printed. What it ended with is for the caller to
# look at, and the box for the caller to answer.
print_ended() { on_screen "Enviado à impressora" || on_screen "nada foi impresso"; }
wait_print_end() { eventually print_ended || true; }

# The keys of one observation from the menu (Novo, latitude, longitude, date): the complete run
# of -22.54, -43.12, 15/03/1996.
type_observation() {
    keys M-n
    sleep 0.3
    keys -l -- "-22.54"
    keys Enter
    keys -l -- "-43.12"
    keys Enter
    keys -l -- "15031996"
}

# One accepted observation, waited for until its declination shows.
observe() {
    type_observation
    wait_for "-21°01'37\""
}

source "$(dirname "${BASH_SOURCE[0]}")/expected_log.sh"
