// Strings of the terminal description, and writing straight to the terminal. Kept apart from the
// other units because the terminal description's header defines macros with common names.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/internal/fd_io.h"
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

bool DirectColours() {
    // RGB is a flag in most descriptions, a number or a string in some.
    return tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || StringCapability("RGB") != nullptr || COLORS > 256;
}

bool WindowSizeRequests() {
    // The xterm family by name, or a description that declares the xterm extensions.
    const char* term = termname();
    if (term && std::strncmp(term, "xterm", 5) == 0) return true;
    return tigetflag("XT") > 0;
}

namespace {
void WriteBytes(int fd, const char* bytes, std::size_t size) { WriteAll(fd, std::string_view(bytes, size)); }

// XTSAVE and XTRESTORE of mode 1036 keep the terminal's own value, whatever it was; the set in
// between asks for ESC before Alt keys. A terminal without the mode ignores all three.
constexpr char AltAsEscapeBytes[] = "\x1b[?1036s\x1b[?1036h";
constexpr char AltGivenBackBytes[] = "\x1b[?1036r";

int altKeysFd = -1;  // -1: this terminal is not asked
volatile std::sig_atomic_t altKeysAsked = 0;
}  // namespace

void WriteToTerminal(const char* bytes, std::size_t size) {
    WriteBytes(Term().tty ? fileno(Term().tty) : 1, bytes, size);
}

void PrepareAltKeys(const char* term, int fd) {
    // The Linux console always sends ESC before Alt keys and reads these private modes as other
    // controls: it is not asked.
    const std::string_view name = term ? term : "";
    altKeysFd = name.starts_with("linux") || name.starts_with("con") ? -1 : fd;
    altKeysAsked = 0;
}

void AskAltAsEscape() {
    if (altKeysFd < 0 || altKeysAsked) return;
    WriteBytes(altKeysFd, AltAsEscapeBytes, sizeof AltAsEscapeBytes - 1);
    altKeysAsked = 1;
}

void GiveAltBack() {
    if (altKeysFd < 0 || !altKeysAsked) return;
    altKeysAsked = 0;
    const int savedErrno = errno;
    WriteBytes(altKeysFd, AltGivenBackBytes, sizeof AltGivenBackBytes - 1);
    errno = savedErrno;
}

void KeepKeypadNumeric(const char* term) {
    // The description's keypad string (smkx) sets the keypad's application mode (ESC =) together
    // with the cursor keys'. In it the top row of a VT100's keypad sends the PF keys, the bytes
    // of F1 to F4 (PuTTY's NumLock / * -), and the other keys send what each terminal chooses; in
    // numeric mode (ESC >) every terminal sends the characters its keys show. The string is
    // changed where curses keeps it, one byte in place, so that curses sends it and the bytes
    // prepared from it for the signal handlers carry it alike.
    //
    // st is left in the mode its description sets: its keypad types its characters in
    // application mode too (while its own NumLock mode is on, as it starts), and its description
    // names the editing keys as it sends them there (Ins ESC [ 2 ~, Del ESC [ 3 ~, Ctrl-Del
    // ESC [ 3 ; 5 ~). In numeric mode st sends Ins, Del and their Ctrl and Shift forms as editing
    // commands instead (ESC [ 4 h, ESC [ P, ESC [ M), which other terminals send for other keys
    // or as a mouse report.
    const std::string_view name = term ? term : "";
    if (name == "st" || name.starts_with("st-")) return;
    char* smkx = tigetstr("smkx");
    if (smkx == nullptr || reinterpret_cast<std::intptr_t>(smkx) == -1) return;
    for (char* p = smkx; p[0] != '\0'; ++p)
        if (p[0] == '\x1b' && p[1] == '=') p[1] = '>';
}

bool CanAddressCursor() { return StringCapability("cup") != nullptr; }

}  // namespace platform::terminal
