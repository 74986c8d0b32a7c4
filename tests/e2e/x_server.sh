# Sourced by the tests that run real terminals: the test's own folder ($work), the processes it
# starts (added to $pids, ended when the test ends, with the folder) and a private X server on a
# free display, which writes the display's number once it is ready; $DISPLAY names it. The test
# defines skip() before it sources this file (a server that does not start skips the test, saying
# why) and fail() before it waits for a file. window_manager starts openbox on it.
work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || skip "the X server did not start: $(tail -n 1 "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

# Starts openbox, a window manager as users have one, on the display: windows are mapped, moved and
# resized through it. Returns once it has taken the screen (it names its check window on the root
# window), so that the terminals started after it are managed from their first map.
window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    skip "openbox did not start: $(tail -n 1 "$work/openbox.log")"
}

# Keys reach the terminal's window ($window) once it is on the screen and has the focus.
focus() {
    for _ in $(seq 1 100); do
        xwininfo -id "$window" 2>/dev/null | grep -q 'IsViewable' && break
        sleep 0.1
    done
    # Without --sync: it would wait for a move that never comes when the pointer is there already.
    xdotool mousemove --window "$window" 40 40
    xdotool windowfocus --sync "$window"
}

# Waits up to 10 seconds for the file $1 to exist and not be empty; else the test's fail() says $2.
wait_file() {
    for _ in $(seq 1 100); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    fail "$2"
}
