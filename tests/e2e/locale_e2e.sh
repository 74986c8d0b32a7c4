#!/usr/bin/env bash
# The real vort started with LANG naming a UTF-8 locale that the system does not have: in a UTF-8
# terminal its accents and frames are still right. Usage: locale_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-locale
scenario=locale
source "$(dirname "$0")/vort_tmux.sh"

mkdir "$work/run"
# xx_XX is a territory no system has.
"$tmux" -L "$socket" -f "$work/tmux.conf" new-session -d -s "$session" -x 80 -y 25 -c "$work/run" \
    "env -u LC_ALL -u LC_CTYPE LANG=xx_XX.UTF-8 '$vort'; sleep 60" || fail "tmux did not start"
wait_for "Pressione ENTER para continuar ..."
screen | grep -qF "Participe do I Simpósio Brasileiro" || fail "the announcement's accents are lost"
keys Enter
wait_for "[Sair]"
screen | grep -qF "         ┌──────────────────────────────────────────┐" || fail "the frame is not drawn in lines"
keys M-s
echo "ok: accents and frames under a missing UTF-8 locale"
