// The keyboard of the terminal backend: curses input turned into the PC's key events.
//
// Keys that the terminal description knows come from curses' keypad decoding and are mapped by
// their names; every other byte goes through our own decoder. Decoded keys wait in a queue, so
// that none is lost while the terminal is too small to show the grid.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>

#include "platform/internal/backend.h"
#include "platform/platform.h"
#include "platform/terminal/keydecode.h"
#include "platform/terminal/terminal_internal.h"

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;

// How long the terminal must be quiet after an ESC before it counts as the Esc key.
constexpr auto EscapeWait = std::chrono::milliseconds(25);
// The pause of a key wait while another program has the terminal: a hundredth of a second.
constexpr int PauseMilliseconds = 10;
// Input taken in one go at most, so that a flood of bytes cannot hold the program.
constexpr int MostInputAtOnce = 512;

// A look at the input this soon after the last pause found nothing is saved: the key wait
// comes back to its pause at once, and the pause sees any key the moment it arrives.
constexpr auto FreshLook = std::chrono::microseconds(500);

struct KeyInput {
    std::deque<KeyEvent> queue;
    KeyDecoder decoder;
    Clock::time_point lastByte{};
    Clock::time_point pausedUntil{};  // when the last pause of the key wait ended
    std::vector<KeyEvent> decoded;
} input;

// An ESC, or ESC O, that the terminal has not followed for a while is a key of its own.
void FinishQuietEscape() {
    if (KeyDecoderPending(input.decoder) && Clock::now() - input.lastByte >= EscapeWait) {
        input.decoded.clear();
        KeyDecoderQuiet(input.decoder, input.decoded);
        input.queue.insert(input.queue.end(), input.decoded.begin(), input.decoded.end());
    }
}

void Take(int ch) {
    input.decoded.clear();
    if (ch == KEY_RESIZE) {
        terminal::ForgetShown();
        return;
    }
    if (ch >= KEY_MIN) {
        // A key that curses knows; an ESC still pending before it was its Alt prefix.
        const char* name = keyname(ch);
        KeyDecoderCursesKey(input.decoder, name ? name : "", input.decoded);
        input.queue.insert(input.queue.end(), input.decoded.begin(), input.decoded.end());
        input.lastByte = Clock::now();
        return;
    }
    if (ch < 0 || ch > 255) return;
    KeyDecoderFeed(input.decoder, static_cast<std::uint8_t>(ch), input.decoded);
    input.queue.insert(input.queue.end(), input.decoded.begin(), input.decoded.end());
    input.lastByte = Clock::now();
}

// Whether curses may still hold input it has read from the terminal.
bool cursesHoldsInput = false;
// Reads in a row that found nothing although the terminal was ready; a few of them mean the end.
int emptyReads = 0;
constexpr int EmptyReadsAtEnd = 3;

// The milliseconds from now until the time of day's hundredths have moved on `hundredths`
// times, rounded up so that the wait never ends before the change.
int MillisecondsUntilHundredths(int hundredths) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long intoHundredth = now.tv_nsec % 10'000'000;
    const long nanoseconds = hundredths * 10'000'000L - intoHundredth;
    return static_cast<int>((nanoseconds + 999'999) / 1'000'000);
}

// The earlier of two waits in milliseconds, where a negative one has no end.
int Earlier(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

// The end of input on the terminal, or a terminal that went away: the program ends as if it had
// been hung up.
[[noreturn]] void HangUp() { terminal::EndWithSignal(SIGHUP); }

// Takes what the terminal sent, waiting at most waitMs (negative: no limit) for the first of
// it, a new size or a signal. The wait sleeps on the terminal and the signals' notification;
// curses is asked only when there is something to read or a new size.
void Pump(int waitMs) {
    bool terminalReady = false;
    if (!cursesHoldsInput && !terminal::resizePending) {
        pollfd fds[2] = {{terminal::Term().inputFd, POLLIN, 0}, {terminal::Term().wakeFd, POLLIN, 0}};
        const nfds_t count = terminal::Term().wakeFd >= 0 ? 2 : 1;
        const int ready = ::poll(fds, count, waitMs);
        if (count == 2 && (fds[1].revents & POLLIN)) terminal::DrainWake();
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) HangUp();
        terminalReady = ready > 0 && (fds[0].revents & POLLIN);
        if (!terminalReady && !terminal::resizePending) {
            FinishQuietEscape();
            return;
        }
    }
    terminal::resizePending = 0;
    wtimeout(stdscr, 0);
    int n = 0;
    int ch = ERR;
    while (n < MostInputAtOnce && (ch = wgetch(stdscr)) != ERR) {
        Take(ch);
        ++n;
    }
    cursesHoldsInput = n == MostInputAtOnce;
    // The terminal said it had input and none came: the end of the input (a closed terminal, or
    // standard input at its end where there is no terminal).
    emptyReads = terminalReady && n == 0 ? emptyReads + 1 : 0;
    if (emptyReads >= EmptyReadsAtEnd) HangUp();
    FinishQuietEscape();
}

// Without a terminal (the backend never started): bytes from standard input.
KeyEvent ReadStandardInput() {
    while (input.queue.empty()) {
        unsigned char byte = 0;
        const ssize_t n = ::read(0, &byte, 1);
        if (n != 1) RuntimeError(100);
        input.decoded.clear();
        KeyDecoderFeed(input.decoder, byte, input.decoded);
        input.queue.insert(input.queue.end(), input.decoded.begin(), input.decoded.end());
    }
    const KeyEvent key = input.queue.front();
    input.queue.pop_front();
    return key;
}
}  // namespace

namespace terminal {
void ResetKeys() {
    input = KeyInput{};
    cursesHoldsInput = false;
    emptyReads = 0;
    input.decoder.dialect = Term().dialect;
    input.decoder.mouseSgr = CapabilityString("kmous") == "\x1b[<";
    // The descriptions disagree on what the keypad's names mean (putty's ka1 is ESC O q, the
    // key 1): curses leaves the keypad's ESC O sequences alone, and our decoder reads them by
    // the key that sends them.
    for (const char* keypadKey : {"ka1", "ka2", "ka3", "kb1", "kb2", "kb3", "kc1", "kc2", "kc3", "kpADD", "kpSUB",
                                  "kpMUL", "kpDIV", "kpDOT", "kpCMA", "kpZRO", "kp5", "kent"}) {
        const std::string bytes = CapabilityString(keypadKey);
        if (!bytes.starts_with("\x1bO")) continue;
        if (const int code = key_defined(bytes.c_str()); code > 0) keyok(code, FALSE);
    }
    // Keys of one byte (Backspace as DEL, the Linux console's Ctrl-Z) are left to our decoder
    // too: after an ESC they are keys of their own, where a key that curses decodes from a
    // sequence is Alt with that key.
    for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
        bool oneByte = false;
        for (int count = 0;; ++count) {
            char* bytes = keybound(code, count);
            if (!bytes) break;
            oneByte = oneByte || (bytes[0] != '\0' && bytes[1] == '\0');
            std::free(bytes);
        }
        if (oneByte) keyok(code, FALSE);
    }
}

void TakeTypedAhead(std::string_view bytes) {
    for (const char byte : bytes) Take(static_cast<unsigned char>(byte));
}
}  // namespace terminal

bool KeyPressed() {
    const auto& t = terminal::Term();
    if (!t.started || !t.inCurses) return false;
    if (input.queue.empty() && !KeyDecoderPending(input.decoder) && Clock::now() - input.pausedUntil < FreshLook)
        return false;
    Pump(0);
    return !input.queue.empty() && terminal::LargeEnough();
}

KeyEvent ReadKey() {
    if (!terminal::Term().started) return ReadStandardInput();
    while (!KeyPressed()) WaitForKey(NoDeadline);
    const KeyEvent key = input.queue.front();
    input.queue.pop_front();
    return key;
}

void WaitForKey(int hundredths) {
    const auto& t = terminal::Term();
    const int limit = hundredths < 0 ? -1 : MillisecondsUntilHundredths(hundredths);
    if (!t.started || !t.inCurses) {
        ::poll(nullptr, 0, limit < 0 ? PauseMilliseconds : limit);
        return;
    }
    terminal::Present();
    int wait = limit;
    // An ESC waits for the rest of its sequence only so long.
    if (KeyDecoderPending(input.decoder)) {
        const auto left = EscapeWait - (Clock::now() - input.lastByte);
        wait = Earlier(wait,
                       static_cast<int>(std::max<long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count())));
    }
    Pump(wait);
    input.pausedUntil = Clock::now();
}

namespace backend {
int KeyInputFd() {
    const auto& t = terminal::Term();
    return t.started && t.inCurses ? t.inputFd : -1;
}

bool EscapeTyped(int& askAgainMs) {
    askAgainMs = -1;
    const auto& t = terminal::Term();
    if (!t.started || !t.inCurses) return false;
    Pump(0);
    // A lone ESC becomes the Esc key once the terminal has been quiet for the escape wait.
    if (KeyDecoderPending(input.decoder))
        askAgainMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(EscapeWait).count());
    const auto esc = std::find_if(input.queue.begin(), input.queue.end(),
                                  [](const KeyEvent& k) { return k.charCode == 27 && k.scanCode == 1; });
    if (esc == input.queue.end()) return false;
    input.queue.erase(esc);
    return true;
}
}  // namespace backend

}  // namespace platform
