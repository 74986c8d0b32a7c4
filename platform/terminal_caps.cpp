// Strings of the terminal description, and writing straight to the terminal. Kept apart from the
// other units because the terminal description's header defines macros with common names.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal_internal.h"

namespace platform::terminal {

namespace {
const char* StringCapability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return nullptr;
    return s;
}
}  // namespace

std::string CapabilityString(const char* name) {
    const char* s = StringCapability(name);
    return s ? std::string(s) : std::string();
}

std::string CursorStyleString(int style) {
    const char* ss = StringCapability("Ss");
    if (!ss) return {};
    const char* s = tiparm(ss, style);
    return s ? std::string(s) : std::string();
}

std::string CursorToRowString(int row) {
    const char* cup = StringCapability("cup");
    if (!cup) return {};
    const char* s = tiparm(cup, row, 0);
    return s ? std::string(s) : std::string();
}

std::string CursorStyleResetString() {
    if (const char* se = StringCapability("Se")) return se;
    return CursorStyleString(0);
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
