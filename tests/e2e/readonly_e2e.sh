#!/usr/bin/env bash
# The real vort in a folder it cannot write, holding a log and a capture of an earlier run: the
# warning boxes for the run's header, the entry and Ctrl-X, the results on screen once the box
# is answered, the field entered again after the capture's box, a normal end, and both files
# byte for byte as they were, with nothing beside them. Usage: readonly_e2e.sh path/to/vort [tmux]
set -u
socket_prefix=vort-readonly
source "$(dirname "$0")/vort_tmux.sh"

run="$work/run"
mkdir "$run"
printf -- '---------- 04/03/1998 --------------------\r\n' > "$work/old.out"
for i in $(seq 1 25); do printf '%080d\r\n' 0; done > "$work/old.scr"

# Root writes through permission bits, so it gets a read-only disk instead; anyone else gets a
# folder and files without the right to write.
if [ "$(id -u)" = 0 ]; then
    mount -t tmpfs -o size=64k tmpfs "$run" 2>/dev/null || { echo "skipped: cannot mount a tmpfs here"; exit 77; }
    trap 'cleanup_readonly' EXIT
    cleanup_readonly() { "$tmux" -L "$socket" kill-server >/dev/null 2>&1; umount -l "$run"; rm -rf "$work"; }
    cp "$work/old.out" "$run/VORT.OUT"
    cp "$work/old.scr" "$run/VORT.SCR"
    mount -o remount,ro "$run" || fail "cannot make the disk read-only"
    reason="Disco protegido contra gravação"
else
    cp "$work/old.out" "$run/VORT.OUT"
    cp "$work/old.scr" "$run/VORT.SCR"
    chmod 444 "$run/VORT.OUT" "$run/VORT.SCR"
    chmod 555 "$run"
    trap 'chmod 755 "$run"; cleanup' EXIT
    reason="Acesso negado"
fi

"$tmux" -L "$socket" -f "$work/tmux.conf" new-session -d -s "$session" -x 80 -y 25 -c "$run" \
    "env LC_ALL=$vort_locale '$vort'; echo \"exit=\$?\"; sleep 60" || fail "tmux did not start"

# The warning box: its title on row 10, its two lines on rows 13 and 14, the Ok button on row 17.
expect_box() {
    wait_for "$1"
    expect_row 10 "      Aviso"
    expect_row_has 13 "│ $1 "
    expect_row_has 14 "│ $2 "
    expect_row_has 17 "[ Ok ]"
}

wait_for "Pressione ENTER para continuar ..."
keys Enter
# The run's header cannot be written: said once, after the announcement, over the main screen.
expect_box "Linha de abertura não registrada em VORT.OUT" "$reason"
keys Enter
wait_for "[Sair]"

# One observation: computed, not recorded, and said so; the results are there once it is answered.
type_observation
expect_box "Observação não registrada em VORT.OUT" "$reason"
keys Enter
wait_for "Declinação     : -21°01'37\""
expect_row_has 18 "Variação Anual :  -0°05'31\""
wait_gone "Aviso"

# Ctrl-X in the latitude field: said so, and the field is entered again.
keys M-a
sleep 0.3
keys C-x
expect_box "Tela não gravada em VORT.SCR" "$reason"
keys Enter
wait_gone "Aviso"
keys Escape
sleep 0.3
keys M-s
wait_for "exit=0"

cmp -s "$work/old.out" "$run/VORT.OUT" || fail "VORT.OUT changed"
cmp -s "$work/old.scr" "$run/VORT.SCR" || fail "VORT.SCR changed"
[ "$(ls -A "$run" | tr '\n' ' ')" = "VORT.OUT VORT.SCR " ] || fail "the folder holds more: $(ls -A "$run")"
echo "PASS"
