#!/usr/bin/env bash
# The key probe in a real terminal (tmux), under the terminal types people use inside it: the
# known cells stand where they belong in their colours, keys give their PC key codes, and the
# last screen stays readable on the normal screen after the probe has ended.
# Usage: terminal_keyprobe.sh <keyprobe> <tmux>
set -u
probe=$1
tmux=${2:-}
if [ -z "$tmux" ] || [ "$tmux" = "TMUX_PROGRAM-NOTFOUND" ] || ! command -v "$tmux" >/dev/null; then
  echo "skipped: tmux is not installed"
  exit 77
fi
export LC_ALL=C.UTF-8
socket="vort-terminal-$$-$RANDOM"
# The server's socket lies in a folder of the test's own, which goes at the end.
TMUX_TMPDIR=$(mktemp -d)
export TMUX_TMPDIR
T() { "$tmux" -u -L "$socket" -f /dev/null "$@"; }
trap 'T kill-server 2>/dev/null; rm -rf "$TMUX_TMPDIR"' EXIT

term=""
row_text() { T capture-pane -p -t probe | sed -n "$1p"; }
fail() {
  echo "FAIL (TERM=$term): $*"
  echo "--- the pane:"
  T capture-pane -p -t probe 2>/dev/null
  exit 1
}
# Waits up to 5 seconds for row $1 to hold the text $2.
wait_for() {
  local line=""
  for _ in $(seq 1 100); do
    line=$(row_text "$1")
    [[ "$line" == *"$2"* ]] && return 0
    sleep 0.05
  done
  fail "row $1 never showed '$2' (it shows '$line')"
}
# Checks that row $1 holds the text $3 from column $2 on (columns counted from 1).
expect_at() {
  local line
  line=$(row_text "$1")
  [ "${line:$(($2 - 1)):${#3}}" = "$3" ] || fail "row $1 column $2: expected '$3' in '$line'"
}
# The colour codes (SGR parameters) that tmux holds for row $1, in order, blank-separated.
row_colours() {
  T capture-pane -p -e -t probe | sed -n "$1p" | grep -o $'\e\[[0-9;]*m' | tr -d $'\e[m' | tr '\n' ' '
}
# Checks that the colour codes of row $1 contain the run $2.
expect_colours() {
  local codes
  codes=" $(row_colours "$1")"
  [[ "$codes" == *" $2 "* ]] || fail "row $1: expected the colours '$2' in '$codes'"
}
# Sends a key and waits for the probe to show its code.
key() {
  local expected=$1
  shift
  T send-keys -t probe "$@"
  wait_for 10 "$expected"
}

for term in tmux-256color screen xterm-256color; do
  T new-session -d -s probe -x 90 -y 30 "env TERM=$term '$probe'; sleep 60"
  wait_for 25 "╚═"
  expect_at 1 1 "╔══"
  expect_at 1 80 "╗"
  expect_at 3 3 "Declinação magnética: ã õ"
  expect_at 7 3 "┌──┬──┐ ░▒▓"
  expect_at 25 80 "╝"
  # The frame on blue, the eight dark colours in the PC's order (black, blue, green, cyan, red,
  # magenta, brown, grey), and the blinking word.
  expect_colours 1 "44"
  expect_colours 5 "40 34 32 36 31 35 33 37"
  expect_colours 7 "5"

  key "código da tecla 328" Up
  key "código da tecla 315" F1
  key "código da tecla 301" M-x
  key "código da tecla 354" C-F5
  key "código da tecla 327" Home
  key "código da tecla 371" C-Left
  key "caractere 130" -l "é"
  key "código da tecla  13" Enter

  # Esc twice ends the probe; the last screen is written again on the normal screen.
  T send-keys -t probe Escape
  sleep 0.1
  T send-keys -t probe Escape
  for _ in $(seq 1 100); do
    [ "$(T display-message -p -t probe '#{alternate_on}')" = 0 ] && break
    sleep 0.05
  done
  [ "$(T display-message -p -t probe '#{alternate_on}')" = 0 ] || fail "the probe did not end"
  wait_for 3 "Declinação magnética"
  T kill-session -t probe
  echo "TERM=$term: ok"
done
