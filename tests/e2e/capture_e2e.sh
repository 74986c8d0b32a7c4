#!/usr/bin/env bash
# The real vort's screen capture where it meets the user's folder: in a folder the user may not
# write, a VORT.SCR the user may write is rewritten where it lies; and an ending signal that
# comes while the capture is being written leaves no temporary file behind. Each part is skipped,
# with its reason, where it cannot run (no unprivileged user for root to run vort as; no strace
# that may trace here). Usage: capture_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-capture
source "$(dirname "$0")/vort_tmux.sh"

ran=0
# The capture's bytes as UTF-8, one line a row, without the CR.
capture_text() { iconv -f CP850 -t UTF-8 "$1" | tr -d '\r'; }

# ---- a writable VORT.SCR in a folder the user may not write
# Root writes through permission bits: it runs vort as nobody. The program and the folders on the
# way to the run folder must then be open to that user, wherever the build tree lies.
scenario="a writable VORT.SCR in a read-only folder"
as_user=""
if [ "$(id -u)" = 0 ]; then
    if getent passwd nobody >/dev/null && getent group nogroup >/dev/null && command -v setpriv >/dev/null; then
        as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    else
        echo "skipped ($scenario): running as root, and there is no user nobody (or no setpriv) to run vort as"
    fi
fi
if [ "$(id -u)" != 0 ] || [ -n "$as_user" ]; then
    chmod 755 "$work"
    mkdir "$work/bin"
    cp "$vort" "$work/bin/vort"
    chmod 755 "$work/bin" "$work/bin/vort"
    rm -rf "$work/run"
    mkdir "$work/run"
    # An older capture, longer than a capture, and a log, both writable; the folder is not.
    head -c 3000 /dev/zero | tr '\0' 'x' > "$work/run/VORT.SCR"
    printf -- '---------- 04/03/1998 --------------------\r\n' > "$work/run/VORT.OUT"
    chmod 666 "$work/run/VORT.SCR" "$work/run/VORT.OUT"
    chmod 555 "$work/run"
    trap 'chmod 755 "$work/run"; cleanup' EXIT
    inode=$(stat -c %i "$work/run/VORT.SCR")
    "$tmux" -L "$socket" -f "$work/tmux.conf" new-session -d -s "$session" -x 80 -y 25 -c "$work/run" \
        "$as_user env LC_ALL=$vort_locale '$work/bin/vort'; echo \"exit=\$?\"; sleep 60" || fail "tmux did not start"
    wait_for "Pressione ENTER para continuar ..."
    keys Enter
    wait_for "[Sair]"
    keys M-n
    keys C-x
    # The capture holds the form as it was; then the latitude field is entered again.
    for i in $(seq 1 100); do
        [ "$(stat -c %s "$work/run/VORT.SCR")" = 2050 ] && break
        sleep 0.1
    done
    [ "$(stat -c %s "$work/run/VORT.SCR")" = 2050 ] || fail "VORT.SCR is not a capture of 2050 bytes: $(stat -c %s "$work/run/VORT.SCR")"
    screen | grep -qF "Aviso" && fail "the capture was refused"
    [ "$(stat -c %i "$work/run/VORT.SCR")" = "$inode" ] || fail "VORT.SCR is another file, not the one rewritten"
    capture_text "$work/run/VORT.SCR" | sed -n 10p | grep -qF -- " Declinação Magnética " ||
        fail "the capture's row 10 is not the form's title: $(capture_text "$work/run/VORT.SCR" | sed -n 10p)"
    [ "$(capture_text "$work/run/VORT.SCR" | wc -l)" = 25 ] || fail "the capture is not 25 lines"
    # The entry goes on in the latitude field, and the log takes the observation.
    keys -l -- "-22.54"
    keys Enter
    keys -l -- "-43.12"
    keys Enter
    keys -l -- "15031996"
    wait_for "-21°01'37\""
    keys M-s
    wait_for "exit=0"
    [ "$(ls -A "$work/run" | tr '\n' ' ')" = "VORT.OUT VORT.SCR " ] || fail "the folder holds more: $(ls -A "$work/run")"
    chmod 755 "$work/run"
    ran=$((ran + 1))
fi

# ---- an ending signal while the capture is held in its fsync
# strace holds every fsync of vort for 5 seconds; the signal comes once the new capture is
# written beside the old name, and must take that file away with the program.
scenario="SIGTERM while the capture is written"
strace=$(command -v strace || true)
if [ -z "$strace" ]; then
    echo "skipped ($scenario): strace is not installed"
elif ! "$strace" -f -o /dev/null true 2>/dev/null; then
    echo "skipped ($scenario): strace may not trace here"
else
    fresh_pane "env LC_ALL=$vort_locale '$strace' -f -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=5000000 '$vort'; echo \"exit=\$?\"; sleep 60"
    wait_for "Pressione ENTER para continuar ..."
    keys Enter
    wait_for "[Sair]"
    keys M-n
    keys C-x
    temporary=""
    for i in $(seq 1 100); do
        for f in "$work"/run/VORT.SCR.*.tmp; do
            [ -f "$f" ] && [ "$(stat -c %s "$f" 2>/dev/null)" = 2050 ] && temporary=$f
        done
        [ -n "$temporary" ] && break
        sleep 0.1
    done
    [ -n "$temporary" ] || fail "no capture of 2050 bytes is being written: $(ls -A "$work/run")"
    shell=$("$tmux" -L "$socket" display-message -p -t "$session" '#{pane_pid}')
    pid=$(pgrep -P "$(pgrep -P "$shell" -x strace | head -1)" -x "$(basename "$vort")" | head -1)
    [ -n "$pid" ] || fail "vort is not running under strace"
    kill -s TERM "$pid"
    wait_for "exit=143"
    [ -e "$work/run/VORT.SCR" ] && fail "the capture took its name: the signal came after the fsync"
    [ "$(ls -A "$work/run" | tr '\n' ' ')" = "VORT.OUT " ] || fail "the folder holds more than the log: $(ls -A "$work/run")"
    ran=$((ran + 1))
fi

[ $ran -gt 0 ] || exit 77
echo "PASS"
