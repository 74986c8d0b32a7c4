#!/usr/bin/env bash
# The real vort in a tmux window whose size changes while it runs. tmux keeps its default
# settings but for the window's size, which the test sets itself (window-size manual): started at
# 80 x 24, the notice; keys typed meanwhile (an observation) wait, and nothing is logged; grown to
# 80 x 25, the screen comes back and the keys act: the observation is computed and logged; shrunk
# to 70 x 20, the notice again; keys typed there; grown to 100 x 30, the form as it was, with what
# was typed. Usage: resize_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-resize
source "$(dirname "$0")/vort_tmux.sh"

# No configuration file: tmux's defaults. window-size is set once the server runs (tmux 3.3
# ends its server when a configuration file sets it before the first session).
mkdir "$work/run"
"$tmux" -L "$socket" -f /dev/null new-session -d -s "$session" -x 80 -y 24 -c "$work/run" \
    "env LC_ALL=$vort_locale '$vort'; echo \"exit=\$?\"; sleep 60" \; set-option -g window-size manual ||
    fail "tmux did not start"
resize() { "$tmux" -L "$socket" resize-window -t "$session" -x "$1" -y "$2"; }
# The notice, alone on the screen.
expect_notice() {
    wait_for "Aumente o terminal para 80 x 25 (atual: $1)"
    [ "$(screen | grep -c .)" = 1 ] || fail "the notice is not alone on the screen"
}
frame_top="         ┌──────────────────────────────────────────┐"

scenario="started at 80 x 24"
expect_notice "80 x 24"
# Enter, meant for the announcement, and a whole observation wait while the notice is up: the
# menu has not begun (no run header) and nothing is logged.
keys Enter
type_observation
sleep 1
expect_notice "80 x 24"
[ -e "$work/run/VORT.OUT" ] && fail "keys typed under the notice reached the log: $(od -c "$work/run/VORT.OUT" | head -3)"

scenario="grown to 80 x 25"
resize 80 25
wait_for "[Sair]"
expect_row 11 "$frame_top"
# The keys act once the screen is back: the observation is computed and logged.
expect_row 17 "         │ Declinação     : -21°01'37\"              │"
expected_log "$work/expected.log"
eventually cmp -s "$work/expected.log" "$work/run/VORT.OUT" ||
    fail "the log after growing: $(od -c "$work/run/VORT.OUT" | head -5)"

scenario="shrunk to 70 x 20"
resize 70 20
expect_notice "70 x 20"
# Novo and a latitude, typed while the notice is up.
keys M-n
sleep 0.3
keys -l -- "-10.5"
sleep 0.5
expect_notice "70 x 20"

scenario="grown to 100 x 30"
resize 100 30
wait_for "Latitude  :  -10.5 "
expect_row 1 "VORT - Cálculo da Declinação Magnética no Brasil - Edição 1.0"
expect_row 11 "$frame_top"
expect_row 14 "         │ Longitude :                              │"
expect_row 22 "         └──────────────────────────────────────────┘"
# Nothing of the notice is left beside or below the 80 x 25 screen.
screen | grep -qF "Aumente" && fail "the notice is still on the screen"

# The program goes on: the latitude, a longitude and the date, then Sair.
keys Enter
keys -l -- "-43.12"
keys Enter
keys -l -- "15031996"
keys M-s
wait_for "exit=0"
echo "PASS"
