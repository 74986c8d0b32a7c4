#!/usr/bin/env bash
# Drives the real vort in a detached tmux session of 80 x 25 and checks the screen at its cells
# and the log it writes. Usage: vort_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-e2e
source "$(dirname "$0")/vort_tmux.sh"

mkdir "$work/run"
"$tmux" -L "$socket" -f "$work/tmux.conf" new-session -d -s "$session" -x 80 -y 25 -c "$work/run" \
    "env LC_ALL=$vort_locale '$vort'; echo \"exit=\$?\"; sleep 60" || fail "tmux did not start"

# The built-in announcement: no TORVEKIN.EXE in the folder.
wait_for "Pressione ENTER para continuar ..."
expect_row 19 "                        Pressione ENTER para continuar ..."
[ "$(row 5 | cut -c1-15)" = "     Participe " ] || fail "row 5 of the announcement"
keys x y
wait_for "continuar ... xy"
keys Enter

# The banner and the main screen.
wait_for "[Sair]"
banner1="VORT - Cálculo da Declinação Magnética no Brasil - Edição 1.0"
banner5="Use-o para cálculos da declinação entre 31/12/1989 e 30/12/2000"
expect_row 1 "$banner1"
expect_row 5 "$banner5"
expect_row 10 "           Declinação Magnética"
expect_row 11 "         ┌──────────────────────────────────────────┐"
expect_row 13 "         │ Latitude  :                              │"
expect_row 20 "         ├──────────────────────────────────────────┤"
expect_row 21 "         │  [Novo]  [Alterar]  [Imprimir]  [Sair]   │"
expect_row 22 "         └──────────────────────────────────────────┘"

# One observation: Novo, latitude, longitude, date.
observe
expect_row 13 "         │ Latitude  :  -22.54                      │"
expect_row 14 "         │ Longitude :  -43.12                      │"
expect_row 15 "         │ Data      :  15/03/1996                  │"
expect_row 17 "         │ Declinação     : -21°01'37\"              │"
expect_row 18 "         │ Variação Anual :  -0°05'31\"              │"

# The log, byte for byte: code page 850 with CR LF.
expected="$work/expected.out"
expected_log "$expected"
cmp -s "$expected" "$work/run/VORT.OUT" || {
    od -c "$work/run/VORT.OUT" | head -20
    fail "VORT.OUT differs from the expected entry"
}

# Sair: the program ends with 0 and the banner stays on the terminal.
keys M-s
wait_for "exit=0"
screen | grep -qxF -- "$banner1" || fail "the banner's title is gone after the end"
screen | grep -qxF -- "$banner5" || fail "the banner's last row is gone after the end"

# Terminals without an alternate screen (the Linux console; a VT100, whose description pads its
# strings with delays): the last screen stays where it was, nothing of the description shows as
# text, and what the shell prints next goes right under the banner, not onto the bottom row.
for term in linux vt100; do
    infocmp "$term" >/dev/null 2>&1 || continue
    session=$term
    mkdir "$work/$term"
    "$tmux" -L "$socket" -f "$work/tmux.conf" new-session -d -s "$session" -x 80 -y 25 -c "$work/$term" \
        "env TERM=$term LC_ALL=$vort_locale '$vort'; echo \"exit=\$?\"; sleep 60" || fail "tmux did not start"
    wait_for "Pressione ENTER para continuar ..."
    keys Enter
    wait_for "[Sair]"
    keys M-s
    wait_for "exit=0"
    expect_row 1 "$banner1"
    expect_row 5 "$banner5"
    expect_row 6 "exit=0"
done
echo "PASS"
