# Sourced by the terminal tests of vort: what VORT.OUT holds after a run with the one
# observation -22.54, -43.12, 15/03/1996 (code page 850 with CR LF).

# The run header of today.
expected_header() {
    printf -- '---------- %s --------------------\r\n' "$(date +%d/%m/%Y)"
}

# The entry of that observation.
expected_entry() {
    printf 'Observa\x87\xc6o : 1\r\n'
    printf 'Latirude   :  -22\xf854'"'"'00"\r\n'
    printf 'Longitude  :  -43\xf812'"'"'00"\r\n'
    printf 'Data       : 15/03/1996\r\n'
    printf 'Declina\x87\xc6o :  -21\xf801'"'"'37"  Varia\x87\xc6o Anual :   -0\xf805'"'"'31"\r\n'
    printf '\r\n'
}

# Writes to $1 the log of a run with that one observation: the header and the entry.
expected_log() {
    { expected_header; expected_entry; } > "$1"
}
