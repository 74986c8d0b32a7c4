#!/usr/bin/env bash
# The real vort's texts where the terminal is the point: under LANG naming a UTF-8 locale that the
# system does not have, and in a terminal narrower and lower than 80 x 25.
# Usage: texts_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-texts
source "$(dirname "$0")/vort_tmux.sh"

# xx_XX is a territory no system has: the accents and frames are still right in a UTF-8 terminal.
scenario="a UTF-8 locale that is not installed"
fresh_pane "env -u LC_ALL -u LC_CTYPE LANG=xx_XX.UTF-8 '$vort'; sleep 60"
wait_for "Pressione ENTER para continuar ..."
eventually on_screen "Participe do I Simpósio Brasileiro" || fail "the announcement's accents are lost"
keys Enter
wait_for "[Sair]"
eventually on_screen "         ┌──────────────────────────────────────────┐" || fail "the frame is not drawn in lines"

# At 30 columns the notice for a larger terminal is broken at its blanks, never inside a size.
scenario="a terminal of 30 x 10"
fresh_pane "env LC_ALL=$vort_locale '$vort'; sleep 60" 10 30
wait_for "(atual: 30 x 10)"
[ "$(screen | sed -n 1p)" = "Aumente o terminal para" ] || fail "row 1 of the notice"
[ "$(screen | sed -n 2p)" = "80 x 25 (atual: 30 x 10)" ] || fail "row 2 of the notice"
echo "ok: the texts under a missing UTF-8 locale and at 30 x 10"
