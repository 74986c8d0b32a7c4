#!/usr/bin/env bash
# The real vort in a terminal narrower and lower than 80 x 25: the notice asking for a larger one
# is broken at its blanks, never inside a size. Usage: notice_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-notice
scenario=notice
source "$(dirname "$0")/vort_tmux.sh"

mkdir "$work/run"
"$tmux" -L "$socket" -f "$work/tmux.conf" new-session -d -s "$session" -x 30 -y 10 -c "$work/run" \
    "env LC_ALL=C.UTF-8 '$vort'; sleep 60" || fail "tmux did not start"
wait_for "(atual: 30 x 10)"
[ "$(screen | sed -n 1p)" = "Aumente o terminal para" ] || fail "row 1 of the notice"
[ "$(screen | sed -n 2p)" = "80 x 25 (atual: 30 x 10)" ] || fail "row 2 of the notice"
echo "ok: the notice at 30 x 10"
