#!/usr/bin/env bash
# The real vort with NO_COLOR: the monochrome screen, with no colour in any cell, where the same
# terminal without it shows the colour screen. Usage: no_color_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-nocolor
scenario=no_color
source "$(dirname "$0")/vort_tmux.sh"

# The main screen's cells with their attributes, as tmux holds them.
styled() { "$tmux" -L "$socket" capture-pane -e -p -t "$session"; }
# Whether any cell has a colour of its own: an SGR parameter 30-37, 40-47, 90-97, 100-107 or an
# indexed or direct colour (38;… or 48;…).
coloured() { grep -qE $'\e\\[([0-9;]*;)?(3[0-8]|4[0-8]|9[0-7]|10[0-7])(;[0-9;]*)?m'; }

for no_color in "" 1; do
    fresh_pane "env NO_COLOR=$no_color LC_ALL=$vort_locale '$vort'; echo \"exit=\$?\"; sleep 60"
    wait_for "Pressione ENTER para continuar ..."
    keys Enter
    wait_for "[Sair]"
    expect_row 21 "         │  [Novo]  [Alterar]  [Imprimir]  [Sair]   │"
    if [ -z "$no_color" ]; then
        styled | coloured || fail "without NO_COLOR the screen has no colour"
    else
        ! styled | coloured || fail "NO_COLOR=1: the screen still has colours"
    fi
    keys M-s
    wait_for "exit=0"
done
echo "PASS"
