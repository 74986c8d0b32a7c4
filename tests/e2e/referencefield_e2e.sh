#!/usr/bin/env bash
# Drives the real vort --model igrf in a detached tmux session of 80 x 25: the banner that names
# the model and its period, today's date in the form, one point of the reference calculator
# (-21, -45 on 01/01/2010, 5 km up: -21.5081 and -0.0988 degrees) and the log's entry that names
# the model. Usage: referencefield_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-igrf-e2e
scenario=igrf
source "$(dirname "$0")/vort_tmux.sh"

fresh_pane "env LC_ALL=$vort_locale '$vort' --model igrf --altitude 5000; echo \"exit=\$?\"; sleep 60"
wait_for "Pressione ENTER para continuar ..."
keys Enter
wait_for "[Sair]"
banner5="Use-o para cálculos da declinação entre 01/01/1900 e 31/12/2029 (IGRF-14)"
expect_row 1 "VORT - Cálculo da Declinação Magnética no Brasil - Edição 1.0"
expect_row 5 "$banner5"

# Novo: the date field shows today, which the model's period holds.
today=$(date +%d/%m/%Y)
keys M-n
expect_row 15 "         │ Data      :  $today                  │"
keys -l -- "-21"
keys Enter
keys -l -- "-45"
keys Enter
keys -l -- "01012010"
wait_for "-21°30'29\""
expect_row 17 "         │ Declinação     : -21°30'29\"              │"
expect_row 18 "         │ Variação Anual :  -0°05'56\"              │"

# The log, byte for byte: code page 850 with CR LF, the model named after the date.
{
    printf -- '---------- %s --------------------\r\n' "$today"
    printf 'Observa\x87\xc6o : 1\r\n'
    printf 'Latirude   :  -21\xf800'"'"'00"\r\n'
    printf 'Longitude  :  -45\xf800'"'"'00"\r\n'
    printf 'Data       : 01/01/2010\r\n'
    printf 'Modelo     : IGRF-14\r\n'
    printf 'Declina\x87\xc6o :  -21\xf830'"'"'29"  Varia\x87\xc6o Anual :   -0\xf805'"'"'56"\r\n'
    printf '\r\n'
} > "$work/expected.out"
cmp -s "$work/expected.out" "$work/run/VORT.OUT" || {
    od -c "$work/run/VORT.OUT" | head -20
    fail "VORT.OUT differs from the expected entry"
}

keys M-s
wait_for "exit=0"
screen | grep -qxF -- "$banner5" || fail "the banner's last row is gone after the end"
echo "PASS"
