# Sourced by the multiplexer tests: ends whatever still runs in the test's folder ($work), since a
# program started apart from the session (setsid) outlives its server; a failed step then leaves
# nothing behind.
end_leftovers() {
    local proc
    for proc in /proc/[0-9]*; do
        [ "${proc#/proc/}" = $$ ] && continue
        case "$(readlink "$proc/cwd" 2>/dev/null)" in "$work" | "$work"/*) kill -KILL "${proc#/proc/}" 2>/dev/null ;; esac
    done
}
