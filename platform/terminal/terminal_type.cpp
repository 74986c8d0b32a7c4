// What the terminal says it is, asked before a request to change its size.
//
// Both PuTTY's pterm and xterm go by TERM=xterm and declare the xterm extensions, and both obey a
// request to change the window's size; pterm 0.78 then aborts on the next resize of its window
// (by the user, or back to its own size at the end), taking the program with it. They tell
// themselves apart only by their answer to the Secondary Device Attributes request (ESC [ > c):
// its first number is the terminal's type, 41 for xterm, 85 for rxvt-unicode, 1 or 65 for VTE,
// 24 for mlterm, and 0 (a VT100) for PuTTY, whose second number is fixed and names no release.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_internal.h"

namespace platform::terminal {

namespace {
// The secondary request, then the primary one (ESC [ c), which every terminal of the VT100 line
// answers: its answer, coming after the other, ends the wait whether the first was answered or not.
constexpr char TypeQuery[] = "\x1b[>c\x1b[c";
// A terminal on this machine answers within a few milliseconds; one farther away that takes
// longer is left unasked, as one that does not answer.
constexpr auto AnswerWait = std::chrono::milliseconds(300);

// The length of the answer ESC [ <marker> numbers c that starts at `at`, or 0 where the bytes
// there are not a whole one.
std::size_t AnswerAt(std::string_view bytes, std::size_t at, char marker) {
    const char start[] = {'\x1b', '[', marker};
    if (bytes.substr(at, 3) != std::string_view(start, 3)) return 0;
    std::size_t end = at + 3;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    return end < bytes.size() && bytes[end] == 'c' ? end + 1 - at : 0;
}
}  // namespace

int AskTerminalType() {
    WriteToTerminal(TypeQuery, sizeof TypeQuery - 1);
    const int fd = Term().inputFd;
    const auto end = std::chrono::steady_clock::now() + AnswerWait;
    std::string bytes;  // what came, less the answers taken out of it
    int type = UnknownTerminalType;
    bool primaryCame = false;
    while (!primaryCame) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd ready{fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !(ready.revents & POLLIN)) break;  // quiet to the end, or the terminal gone
        char chunk[256];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t at = bytes.find('\x1b'); at != std::string::npos; at = bytes.find('\x1b', at)) {
            if (const std::size_t length = AnswerAt(bytes, at, '>')) {
                if (type == UnknownTerminalType) {
                    type = 0;
                    std::from_chars(bytes.data() + at + 3, bytes.data() + at + length, type);
                }
                bytes.erase(at, length);
            } else if (const std::size_t primary = AnswerAt(bytes, at, '?')) {
                primaryCame = true;
                bytes.erase(at, primary);
            } else {
                ++at;
            }
        }
    }
    // Keys typed before the answers came are the user's: they wait in the key queue. The rest of
    // an answer that comes later is a sequence the key decoder drops.
    TakeTypedAhead(bytes);
    return type;
}

}  // namespace platform::terminal
