#!/usr/bin/env bash
# The real vort printing through a real print server: a cupsd of the test's own (its own
# configuration, spool and socket, CUPS_SERVER pointing at it; no system service is touched) with
# a cups-pdf queue as its default. A log of two pages with accents and degree signs is printed
# with Imprimir in tmux, and the paper must hold the whole printout: the job's file in the spool
# (kept by PreserveJobFiles) is byte for byte the printout vort kept in VORT.IMP, UTF-8 with the
# page header's accents, after a line with the job's request id, which the screen shows too; the
# PDF has two pages; and the pages, rendered, hold as many lines of text as the printout has
# lines that are not empty (the text filter draws its glyphs with no text layer to read back).
# The same under the users' pt_BR.UTF-8 and under a Latin-1 locale (built in the test's folder),
# where the printout must be the same bytes. Then a paused queue takes two prints, both kept in
# VORT.IMP with their request ids, and a queue that rejects jobs: its reason, as lp gives it,
# on the screen, and the log kept.
# Skipped (exit 77) only where cupsd or its tools are missing or cupsd cannot start.
# Usage: cups_e2e.sh path/to/vort tmux path/to/e2e_text_lines
set -u
socket_prefix=vort-cups
source "$(dirname "$0")/vort_tmux.sh"
text_lines=$(realpath "$3")

PATH=$PATH:/usr/sbin:/sbin
for tool in cupsd lpadmin lp lpstat cancel cupsdisable cupsenable cupsreject cupsaccept pdftoppm pdfinfo iconv localedef; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (tools/install-deps.sh installs it)"
        exit 77
    fi
done

# The print server's folders. Its filters run as the user lp, who must reach the spool.
cups=$work/cups
mkdir -p "$cups/etc" "$cups/spool/tmp" "$cups/cache" "$cups/state" "$cups/log" "$cups/pdf" "$cups/pdf-spool"
chmod 755 "$work" "$cups" "$cups/pdf"
export CUPS_SERVER=$cups/cups.sock
unset LPDEST PRINTER
cat > "$cups/etc/cupsd.conf" <<CONF
Listen $CUPS_SERVER
LogLevel info
PreserveJobFiles Yes
PreserveJobHistory Yes
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$cups/etc/cups-files.conf" <<CONF
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice Yes
CONF
# cups-pdf reads its settings from one fixed place; in a mount namespace of the server's own, a
# file of this test's is bound over it, so that the PDFs land here. Where no namespace can be
# made, the queue is a PDF printer writing to a file of this test's instead.
cat > "$cups/cups-pdf.conf" <<CONF
Out $cups/pdf
AnonDirName $cups/pdf
Spool $cups/pdf-spool
Log $cups/log
Grp root
CONF
pdf_queue=cups-pdf
if [ ! -x /usr/lib/cups/backend/cups-pdf ] || [ ! -f /etc/cups/cups-pdf.conf ] ||
    ! unshare -m --propagation private true 2>/dev/null; then
    pdf_queue=file
    echo "note: no cups-pdf or no mount namespace here: the queue writes its PDF to a file"
fi

cupsd_pid=
stop_cups() {
    [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
    cleanup
}
trap stop_cups EXIT
if [ "$pdf_queue" = cups-pdf ]; then
    unshare -m --propagation private sh -c 'mount --bind "$1" /etc/cups/cups-pdf.conf && exec cupsd -f -c "$2" -s "$3"' \
        sh "$cups/cups-pdf.conf" "$cups/etc/cupsd.conf" "$cups/etc/cups-files.conf" > "$cups/log/cupsd.out" 2>&1 &
else
    cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" > "$cups/log/cupsd.out" 2>&1 &
fi
cupsd_pid=$!
for i in $(seq 1 100); do
    [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1 && break
    sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
    echo "skipped: cupsd cannot start here: $(tail -3 "$cups/log/cupsd.out" "$cups/log/error_log" 2>/dev/null | tr '\n' ' ')"
    exit 77
fi
if [ "$pdf_queue" = cups-pdf ]; then
    lpadmin -p vortpdf -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null ||
        fail "the cups-pdf queue could not be added"
else
    lpadmin -p vortpdf -E -v "file://$cups/pdf/job.pdf" -P /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd \
        2>/dev/null || fail "the PDF queue could not be added"
fi
lpadmin -d vortpdf || fail "the queue could not be made the default"

# The log: an old run header and eleven entries of the complete run, two pages of printout
# with today's run header that vort adds.
old_log() {
    printf -- '---------- 04/03/1998 --------------------\r\n'
    for i in $(seq 1 11); do expected_entry; done
}

# The last printout in a VORT.IMP, without its stamp line: as the README tells how to reprint it.
last_printout() { tac "$1" | sed '/^=== Impressão de /q' | tac | tail -n +2; }
# The request id of the job whose file in the spool is $1 (d00012-001 is the job 12).
job_id() { printf 'vortpdf-%d' "$((10#$(echo "$1" | sed 's/^d0*\([0-9]*\)-.*/\1/')))"; }
# The stamp line VORT.IMP holds before the printout of the request id $1 (a time of today).
stamp_pattern() { printf '^=== Impressão de %s às [0-2][0-9]:[0-5][0-9]:[0-5][0-9], pedido %s ===\r$' "$(date +%d/%m/%Y)" "$1"; }

# Prints the log with the real vort under the locale $1 (with LOCPATH $2 when given) and checks
# the paper against the printout kept in VORT.IMP.
print_and_check() {
    scenario="print under $1"
    # With LOCPATH, the C library's newlocale keeps the path it was given for good; a sanitized
    # vort is told that this one leak is not its own.
    local sanitizer=
    if [ -n "${2:-}" ]; then
        printf 'leak:__argz_add_sep\n' > "$work/leaks.supp"
        sanitizer="LSAN_OPTIONS='${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/leaks.supp'"
    fi
    fresh_pane "env CUPS_SERVER='$CUPS_SERVER' ${2:+LOCPATH='$2'} $sanitizer LC_ALL=$1 '$vort'; echo exit=\$?; sleep 60"
    wait_for "Pressione ENTER para continuar ..."
    old_log > "$work/run/VORT.OUT"
    keys Enter
    wait_for "[Sair]"
    local jobs_before
    jobs_before=$(ls "$cups/spool" | grep -c '^d')
    keys M-i
    local job=
    for i in $(seq 1 300); do
        job=$(ls "$cups/spool" | grep '^d' | sort | tail -1)
        [ "$(ls "$cups/spool" | grep -c '^d')" -gt "$jobs_before" ] && [ -z "$(lpstat -o 2>/dev/null)" ] && break
        job=
        sleep 0.1
    done
    [ -n "$job" ] || fail "no job reached the print server, or it did not end: $(lpstat -o 2>&1)"
    wait_print_end
    screen | grep -qF "nada foi impresso" && fail "the print is reported as failed"
    # (Under Latin-1 the test's UTF-8 terminal garbles the accent.)
    wait_for "impressora: pedido $(job_id "$job")"
    [ -s "$work/run/VORT.OUT" ] && fail "the log was not emptied after the print"
    [ -f "$work/run/VORT.IMP" ] || fail "no VORT.IMP beside the log"
    head -1 "$work/run/VORT.IMP" | grep -q "$(stamp_pattern "$(job_id "$job")")" ||
        fail "VORT.IMP does not begin with the stamp of $(job_id "$job"): $(head -1 "$work/run/VORT.IMP" | cat -A)"
    local printout=$work/printout-$1
    last_printout "$work/run/VORT.IMP" > "$printout"
    cmp -s "$cups/spool/$job" "$printout" || fail "the job's file in the spool is not the printout kept in VORT.IMP"
    iconv -f UTF-8 -t UTF-8 "$printout" >/dev/null 2>&1 || fail "the printout is not UTF-8"
    [ "$(head -1 "$printout")" = $'VORT - Cálculo da Declinação Magnética no Brasil - Edição 1.0\r' ] ||
        fail "the printout's first line is not the title in UTF-8: $(head -1 "$printout" | cat -A)"
    [ "$(grep -c $'^Declinação :  -21°01\'37"  Variação Anual :   -0°05\'31"\r$' "$printout")" = 11 ] ||
        fail "the printout does not hold the eleven entries' results in UTF-8"
    [ "$(grep -c $'^\f\r$' "$printout")" = 1 ] || fail "the printout is not two pages"

    local pdf
    for i in $(seq 1 100); do
        pdf=$(ls -t "$cups/pdf"/*.pdf 2>/dev/null | head -1)
        [ -n "$pdf" ] && pdfinfo "$pdf" >/dev/null 2>&1 && break
        sleep 0.1
    done
    [ -n "$pdf" ] || fail "the queue wrote no PDF"
    [ "$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')" = 2 ] || fail "the paper is not two pages: $(pdfinfo "$pdf" | grep Pages)"
    rm -f "$cups"/page-*.pgm
    pdftoppm -r 100 -gray "$pdf" "$cups/page" 2>/dev/null || fail "the PDF could not be rendered"
    local drawn expected
    drawn=$("$text_lines" "$cups"/page-*.pgm | tail -1)
    expected=$(tr -d '\r' < "$printout" | grep -cv -e '^$' -e $'^\f$')
    [ "$drawn" = "$expected" ] || fail "the paper holds $drawn lines of text, the printout $expected"
    echo "$1: the job is the printout ($(wc -c < "$printout") bytes), 2 pages of paper, $drawn lines of text"
    rm -f "$pdf"
    keys Enter
    wait_gone "impressora: pedido"
    keys M-s
    wait_for "exit=0"
}

print_and_check pt_BR.UTF-8

# A Latin-1 locale, built here when the system lacks one: the printout is the same bytes.
latin1=$work/locale
mkdir -p "$latin1"
localedef -i pt_BR -f ISO-8859-1 "$latin1/pt_BR.ISO-8859-1" 2>/dev/null || fail "no Latin-1 locale could be built"
print_and_check pt_BR.ISO-8859-1 "$latin1"
# Today's run header is the same in both; the printouts are the same bytes.
cmp -s "$work/printout-pt_BR.UTF-8" "$work/printout-pt_BR.ISO-8859-1" ||
    fail "the printout under Latin-1 differs from the one under UTF-8"

# Starts vort under pt_BR.UTF-8 in a fresh folder and brings it to the menu.
start_vort() {
    fresh_pane "env CUPS_SERVER='$CUPS_SERVER' LC_ALL=pt_BR.UTF-8 '$vort'; echo exit=\$?; sleep 60"
    wait_for "Pressione ENTER para continuar ..."
    keys Enter
    wait_for "[Sair]"
}
# Logs observations until the log holds $1 entries.
observe_until() {
    type_observation
    eventually [ "$(grep -c '15/03/1996' "$work/run/VORT.OUT" 2>/dev/null)" = "$1" ] || fail "the log does not hold $1 entries"
}
# Prints and notes in printed_id the request id the screen shows; the notice is answered.
print_noting_id() {
    keys M-i
    wait_print_end
    printed_id=$(screen | sed -n 's/.*Enviado à impressora: pedido \([^ ]*\).*/\1/p' | head -1)
    [ -n "$printed_id" ] || fail "no request id on the screen"
    keys Enter
    wait_gone "Enviado à impressora"
}

# A paused queue: the spooler takes both prints and holds them; VORT.IMP keeps both printouts,
# each after the stamp with its request id, so that cancelling the jobs loses nothing.
scenario="a paused queue and two prints"
cupsdisable vortpdf || fail "the queue could not be paused"
start_vort
observe_until 1
observe_until 2
print_noting_id
first=$printed_id
observe_until 1
print_noting_id
second=$printed_id
queued=$(lpstat -o vortpdf | awk '{print $1}' | sort | tr '\n' ' ')
[ "$queued" = "$(printf '%s\n' "$first" "$second" | sort | tr '\n' ' ')" ] ||
    fail "the queue holds \"$queued\", not the jobs $first and $second"
kept=$work/run/VORT.IMP
[ "$(grep -c '^=== Impressão de ' "$kept")" = 2 ] || fail "VORT.IMP does not hold two printouts"
grep -n '^=== Impressão de ' "$kept" | head -1 | grep -q "pedido $first ===" || fail "the first stamp is not of $first"
last_printout "$kept" > "$work/second"
[ "$(grep -c '^Declinação :' "$work/second")" = 1 ] || fail "the second printout is not the one entry logged after the first"
[ "$(grep -c '^Declinação :' "$kept")" = 3 ] || fail "VORT.IMP does not hold the three entries"
[ -s "$work/run/VORT.OUT" ] && fail "the log was not emptied after the second print"
keys M-s
wait_for "exit=0"
cancel -a vortpdf
cupsenable vortpdf

# A queue that rejects jobs: the box gives lp's reason as lp says it under the same locale, and
# the log stays whole, VORT.IMP untouched.
scenario="a rejecting queue"
cupsreject vortpdf || fail "the queue could not be made to reject jobs"
reason=$(printf 'x' | LC_ALL=pt_BR.UTF-8 lp 2>&1 >/dev/null | head -1)
[ -n "$reason" ] || fail "lp gave no reason for a rejecting queue"
start_vort
observe_until 1
cp "$work/run/VORT.OUT" "$work/before-reject"
keys M-i
wait_for "Falha na impressão: nada foi impresso"
wait_for "$reason"
cmp -s "$work/before-reject" "$work/run/VORT.OUT" || fail "a refused print changed VORT.OUT"
[ -e "$work/run/VORT.IMP" ] && fail "a refused print wrote VORT.IMP"
echo "a rejecting queue: the box says \"$reason\""
keys Enter
keys M-s
wait_for "exit=0"
cupsaccept vortpdf

echo "PASS"
