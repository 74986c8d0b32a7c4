// Strings of the terminal description, and writing straight to the terminal. Kept apart from the
// other units because the terminal description's header defines macros with common names.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/terminal/terminal_internal.h"

namespace platform::terminal {

namespace {
// A capability's bytes without its padding ("$<5>", "$<2*/>"): the delays are for curses' own
// output routine, and written straight to the terminal they would show as text.
std::string WithoutPadding(const char* s) {
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = p + 2;
            while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') ++end;
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

const char* StringCapability(const char* name) {
    const char* s = tigetstr(name);
    // curses answers (char*)-1 for a name that is not a string capability.
    if (s == nullptr || reinterpret_cast<std::intptr_t>(s) == -1) return nullptr;
    return s;
}
}  // namespace

std::string CapabilityString(const char* name) {
    const char* s = StringCapability(name);
    return s ? WithoutPadding(s) : std::string();
}

std::string CursorStyleString(int style) {
    const char* ss = StringCapability("Ss");
    if (!ss) return {};
    const char* s = tiparm(ss, style);
    return s ? WithoutPadding(s) : std::string();
}

std::string CursorToRowString(int row) {
    const char* cup = StringCapability("cup");
    if (!cup) return {};
    const char* s = tiparm(cup, row, 0);
    return s ? WithoutPadding(s) : std::string();
}

std::string CursorStyleResetString() {
    if (const char* se = StringCapability("Se")) return WithoutPadding(se);
    return CursorStyleString(0);
}

bool WindowSizeRequests() {
    // The xterm family by name, or a description that declares the xterm extensions.
    const char* term = termname();
    if (term && std::strncmp(term, "xterm", 5) == 0) return true;
    return tigetflag("XT") > 0;
}

void WriteToTerminal(const char* bytes, std::size_t size) {
    const int fd = Term().tty ? fileno(Term().tty) : 1;
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace platform::terminal
