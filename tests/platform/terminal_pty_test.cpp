// The terminal backend on a pseudo-terminal, fed the way a terminal feeds it: bytes written with
// pauses between them, as they arrive when a sequence is split across reads or a key is typed
// alone. And the real vort refusing a terminal it cannot use without sending it a byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/temp_folder.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A program on a new pseudo-terminal (of 80 x 25 unless told), with the write end of a pipe as
// descriptor `pipeAs` (3: the key reports, 2: standard error).
struct PtyProgram {
    pid_t pid = -1;
    int master = -1;
    int pipe = -1;
    bool pipeOpen = true;
    std::string shown;    // what the program sent to the terminal
    std::string pending;  // what came on the pipe and is not yet taken
};

PtyProgram Launch(const char* path, const char* term, int pipeAs, const termios* modes = nullptr,
                  unsigned short rows = 25, unsigned short columns = 80) {
    PtyProgram p;
    int ends[2];
    if (::pipe(ends) != 0) return p;
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    p.pid = ::forkpty(&p.master, nullptr, modes, &size);
    if (p.pid == 0) {
        ::dup2(ends[1], pipeAs);
        ::setenv("TERM", term, 1);
        ::setenv("LC_ALL", "C.UTF-8", 0);  // the test's own locale where it has one
        ::execl(path, path, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    p.pipe = ends[0];
    return p;
}

// Takes what the program sends for `wait`, or until a line has come on the pipe.
void Serve(PtyProgram& p, Clock::duration wait, bool untilLine) {
    const auto end = Clock::now() + wait;
    char buffer[4096];
    for (;;) {
        if (untilLine && p.pending.find('\n') != std::string::npos) return;
        const auto left = std::chrono::ceil<milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        // A pipe at its end is left out of the poll (a negative descriptor is ignored).
        pollfd fds[2] = {{p.master, POLLIN, 0}, {p.pipeOpen ? p.pipe : -1, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left)) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(p.master, buffer, sizeof buffer);
            if (n > 0) p.shown.append(buffer, static_cast<std::size_t>(n));
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(p.pipe, buffer, sizeof buffer);
            if (n <= 0) p.pipeOpen = false;
            if (n > 0) p.pending.append(buffer, static_cast<std::size_t>(n));
        }
    }
}

// The next line on the pipe, waited for at most `wait`.
std::optional<std::string> NextLine(PtyProgram& p, Clock::duration wait = std::chrono::seconds(5)) {
    Serve(p, wait, true);
    const auto at = p.pending.find('\n');
    if (at == std::string::npos) return std::nullopt;
    std::string line = p.pending.substr(0, at);
    p.pending.erase(0, at + 1);
    return line;
}

void Type(const PtyProgram& p, const std::string& bytes) {
    ASSERT_EQ(::write(p.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The program's exit status, or -1 when it did not end on its own within five seconds.
int ExitStatus(PtyProgram& p) {
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (::waitpid(p.pid, &status, WNOHANG) == p.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        Serve(p, milliseconds(10), false);
    }
    ::kill(p.pid, SIGKILL);
    ::waitpid(p.pid, nullptr, 0);
    return -1;
}

void Close(PtyProgram& p) {
    ::close(p.master);
    ::close(p.pipe);
}

PtyProgram StartKeyEcho(const char* term = "xterm-256color") {
    PtyProgram p = Launch(KEY_ECHO_PROGRAM, term, 3);
    EXPECT_EQ(NextLine(p), "ready");
    return p;
}

// The key codes of the keys read until q (q not included); q is typed after a pause longer than
// any wait of the backend, so that nothing still waiting can be taken with it.
std::vector<int> CodesUntilQuit(PtyProgram& p) {
    Serve(p, milliseconds(150), false);
    Type(p, "q");
    std::vector<int> codes;
    while (auto line = NextLine(p)) {
        const int code = std::atoi(line->c_str());
        if (code == 'q') break;
        codes.push_back(code);
    }
    EXPECT_EQ(ExitStatus(p), 0);
    Close(p);
    return codes;
}

// Pieces of input with the pause written after each; the key codes the program must read.
struct SplitCase {
    const char* name;
    std::vector<std::pair<std::string, int>> pieces;  // bytes, then milliseconds of quiet
    std::vector<int> codes;
};

TEST(TerminalPty, SequencesSplitAcrossReads) {
    const std::string E = "\x1b";
    const SplitCase cases[] = {
        // A pause shorter than the wait for the rest of a sequence: still one key.
        {"Up, split after ESC", {{E, 5}, {"[A", 0}}, {328}},
        {"Up, split after ESC [", {{E + "[", 5}, {"A", 0}}, {328}},
        {"F5, split in its parameter", {{E + "[1", 5}, {"5~", 0}}, {319}},
        {"Alt-X, split after ESC", {{E, 5}, {"x", 0}}, {301}},
        // A pause longer than the wait: the ESC was the Esc key, and what follows is typed.
        {"Esc, then [ and A", {{E, 150}, {"[A", 0}}, {27, '[', 'A'}},
        {"Esc, then x", {{E, 150}, {"x", 0}}, {27, 'x'}},
        // Longer than the one wait and shorter than two: a second wait (the library's own
        // before ours) would make it Alt-X.
        {"Esc, then x after 40 ms", {{E, 40}, {"x", 0}}, {27, 'x'}},
        {"a lone Esc", {{E, 0}}, {27}},
        {"Esc twice, apart", {{E, 150}, {E, 0}}, {27, 27}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyProgram p = StartKeyEcho();
        for (const auto& [bytes, pause] : c.pieces) {
            Type(p, bytes);
            Serve(p, milliseconds(pause), false);
        }
        EXPECT_EQ(CodesUntilQuit(p), c.codes);
    }
}

// Bytes that come in one read, as tmux and screen hand over an Esc they held back together with
// the key typed after it, and the keys the program reads; through curses as well as our decoder.
TEST(TerminalPty, EscAndTheNextKeyInOneRead) {
    const std::string E = "\x1b";
    const struct {
        const char* term;
        std::string bytes;
        std::vector<int> codes;
    } cases[] = {
        {"xterm-256color", E + E, {27, 27}},
        {"xterm-256color", E + "\r", {27, 13}},
        {"xterm-256color", E + "\t", {27, 9}},
        {"xterm-256color", E + "\x7f", {27, 8}},
        {"linux", E + "\x7f" + E + "\x1a", {27, 8, 27, 26}},
        {"xterm-256color", E + "\x18", {27, 24}},
        {"xterm-256color", E + "\xc3\xa9", {27, 130}},
        {"xterm-256color", E + E + "s", {27, 287}},
        {"xterm-256color", E + E + "OA", {408}},  // rxvt's Alt-Up, the cursor keys in application mode
        {"screen", E + E + "OA", {408}},
        // Enter on the keypad, whatever the terminal sends for it.
        {"xterm-256color", "\n\r" + E + "OM", {13, 13, 13}},
        // putty's description calls ESC O q the keypad's upper left key: it is the key 1.
        {"putty-256color", E + "Oq", {'1'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + ::testing::PrintToString(c.bytes));
        PtyProgram p = StartKeyEcho(c.term);
        Type(p, c.bytes);
        EXPECT_EQ(CodesUntilQuit(p), c.codes);
    }
}

// The cursor keys in application mode, as the description has them, and the keypad in numeric
// mode (ESC >, never ESC =), where every terminal sends the characters its keys show; st alone
// keeps the application mode its description asks for, where its Ins and Del send the
// description's ESC [ 2 ~ and ESC [ 3 ~ (in numeric mode ESC [ 4 h and ESC [ P).
TEST(TerminalPty, KeypadInNumericMode) {
    for (const char* term : {"xterm-256color", "putty-256color", "rxvt-unicode-256color", "st-256color"}) {
        SCOPED_TRACE(term);
        const bool st = std::string_view(term).starts_with("st");
        PtyProgram p = StartKeyEcho(term);
        Type(p, "a");
        EXPECT_EQ(NextLine(p), "97");
        const std::string running = p.shown;  // the modes while the program runs
        if (st) Type(p, "\x1b[2~\x1b[3~");
        const std::vector<int> codes = st ? std::vector<int>{338, 339} : std::vector<int>{};
        EXPECT_EQ(CodesUntilQuit(p), codes);
        if (std::string_view(term).starts_with("rxvt")) EXPECT_NE(running.find("\x1b>"), std::string::npos);
        else EXPECT_NE(running.find("\x1b[?1h"), std::string::npos) << "cursor keys in application mode";
        EXPECT_EQ(p.shown.find("\x1b=") != std::string::npos, st) << "keypad in application mode";
    }
}

// A lone Esc reaches the program after the backend's one wait for the rest of a sequence. The
// time from the key to the program is reported, not held to a limit.
TEST(TerminalPty, LoneEscReachesTheProgram) {
    PtyProgram p = StartKeyEcho();
    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i) {
        Serve(p, milliseconds(60), false);
        const auto typed = Clock::now();
        Type(p, "\x1b");
        const auto line = NextLine(p, std::chrono::seconds(2));
        ASSERT_EQ(line, "27") << "Esc number " << i + 1;
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - typed).count());
    }
    EXPECT_TRUE(CodesUntilQuit(p).empty());
    std::sort(latencies.begin(), latencies.end());
    std::printf("lone Esc, key to program: median %.1f ms, fastest %.1f ms, slowest %.1f ms\n",
                latencies[latencies.size() / 2], latencies.front(), latencies.back());
    ::testing::Test::RecordProperty("lone_esc_median_ms", std::to_string(latencies[latencies.size() / 2]));
}

// A terminal vort cannot use is refused before a byte is sent to it: the message on standard
// error, exit status 1, and the terminal's modes as they were.
TEST(TerminalPty, TerminalThatCannotBeUsedIsUntouched) {
    termios modes{};
    {
        int master = -1, slave = -1;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(::tcgetattr(slave, &modes), 0);
        ::close(slave);
        ::close(master);
    }
    for (const char* term : {"dumb", "no-such-terminal-type"}) {
        SCOPED_TRACE(term);
        PtyProgram p = Launch(VORT_PROGRAM, term, 2, &modes);
        // The terminal stays open on this side too, so that its modes can be read after the end.
        const int slave = ::open(::ptsname(p.master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        EXPECT_EQ(ExitStatus(p), 1);
        Serve(p, milliseconds(100), false);
        EXPECT_EQ(p.pending, "vort: tipo de terminal desconhecido ou não definido (TERM=" + std::string(term) + ")\n");
        EXPECT_EQ(p.shown, "") << "bytes sent to the terminal";
        termios after{};
        ASSERT_EQ(::tcgetattr(slave, &after), 0);
        EXPECT_EQ(after.c_lflag, modes.c_lflag);
        EXPECT_EQ(after.c_iflag, modes.c_iflag);
        EXPECT_EQ(after.c_oflag, modes.c_oflag);
        ::close(slave);
        Close(p);
    }
}

// Takes what the program sends until `text` has come, for at most `wait`; whether it came.
bool ServeUntil(PtyProgram& p, const std::string& text, Clock::duration wait = std::chrono::seconds(10)) {
    const auto end = Clock::now() + wait;
    while (p.shown.find(text) == std::string::npos) {
        if (Clock::now() >= end) return false;
        Serve(p, milliseconds(20), false);
    }
    return true;
}

// An ending signal in a field, where the program has set a cursor style of its own, gives the
// terminal the style its description names as its own (Se), not a style of the program's.
TEST(TerminalPty, AnEndingSignalGivesTheTerminalItsOwnCursorStyle) {
    testfiles::TemporaryFolder folder("vort-style");
    const testfiles::CurrentFolder inside(folder.path());
    PtyProgram p = Launch(VORT_PROGRAM, "xterm-256color", 2);
    ASSERT_TRUE(ServeUntil(p, "Pressione ENTER")) << "no announcement";
    Type(p, "\r");
    ASSERT_TRUE(ServeUntil(p, "Use-o para")) << "no banner";
    Serve(p, milliseconds(300), false);  // the menu drawn after the banner
    Type(p, "\x1bn");                    // Novo: the latitude field, with the program's underline cursor
    Serve(p, milliseconds(300), false);
    ASSERT_NE(p.shown.find("\x1b[4 q"), std::string::npos) << "the program set no cursor style of its own";
    const std::size_t beforeSignal = p.shown.size();
    ::kill(p.pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(p.pid, &status, WNOHANG) != p.pid; ++i) Serve(p, milliseconds(10), false);
    Serve(p, milliseconds(100), false);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // xterm-256color's Se is ESC [ 2 SP q.
    EXPECT_NE(p.shown.find("\x1b[2 q", beforeSignal), std::string::npos)
        << "the terminal's own cursor style not given back";
    Close(p);
}

// The colours in force where a text is written: the last foreground and the last background
// sequence sent before it, as sent; "reset" when the attributes were reset after either.
std::string ColoursBefore(const std::string& shown, std::size_t at) {
    std::string foreground, background;
    for (std::size_t end = shown.rfind('m', at); end != std::string::npos && (foreground.empty() || background.empty());
         end = end == 0 ? std::string::npos : shown.rfind('m', end - 1)) {
        const std::size_t start = shown.rfind("\x1b[", end);
        if (start == std::string::npos) break;
        const std::string parameters = shown.substr(start + 2, end - start - 2);
        if (parameters.find_first_not_of("0123456789;:") != std::string::npos) continue;  // not a colour sequence
        const int first = std::atoi(parameters.c_str());
        const std::string sequence = shown.substr(start, end + 1 - start);
        if (parameters.empty() || first == 0 || first == 39 || first == 49) return "reset";
        if ((first >= 30 && first <= 38) || (first >= 90 && first <= 97)) {
            if (foreground.empty()) foreground = sequence;
        } else if ((first >= 40 && first <= 48) || (first >= 100 && first <= 107)) {
            if (background.empty()) background = sequence;
        }
        end = start;
    }
    return foreground + background;
}

// The warning box (bright white on cyan for its title, bright white on red for its text) goes
// out in the PC's colours: as the terminal's sixteen colours, or, on a direct-colour terminal,
// which takes colour numbers as red, green and blue, as the PC's own red, green and blue.
TEST(TerminalPty, WarningBoxInPcColours) {
    struct Case {
        const char* term;
        const char* text;   // the colours of the box's text
        const char* title;  // and of its title
        const char* never;  // a colour that must not go out, or null
    };
    const Case cases[] = {
        {"xterm-256color", "\x1b[97m\x1b[41m", "\x1b[97m\x1b[46m", nullptr},
        // No colour number below 256 may go out there: it would be read as a shade of blue.
        {"xterm-direct", "\x1b[38:2::255:255:255m\x1b[48:2::170:0:0m", "\x1b[38:2::255:255:255m\x1b[48:2::0:170:170m",
         "\x1b[38:2::0:0:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        PtyProgram p = Launch(VORT_PROGRAM, c.term, 2);
        // Where a text first went out, waited for up to ten seconds.
        const auto shownUntil = [&](const std::string& text) {
            for (int i = 0; i < 100 && p.shown.find(text) == std::string::npos; ++i) Serve(p, milliseconds(100), false);
            return p.shown.find(text);
        };
        ASSERT_NE(shownUntil("Pressione ENTER"), std::string::npos);
        Type(p, "\r");  // the announcement
        ASSERT_NE(shownUntil("Latitude  :"), std::string::npos);
        Type(p, "\x1bn");  // Novo
        Serve(p, milliseconds(300), false);
        Type(p, "-\r");  // a latitude that is not one
        const std::size_t message = shownUntil("Latitude inv");
        ASSERT_NE(message, std::string::npos) << "no warning box";
        EXPECT_EQ(ColoursBefore(p.shown, message), c.text);
        const std::size_t title = p.shown.rfind("Aviso", message);
        ASSERT_NE(title, std::string::npos);
        EXPECT_EQ(ColoursBefore(p.shown, title), c.title);
        if (c.never) {
            EXPECT_EQ(p.shown.find(c.never), std::string::npos);
        }
        ::kill(p.pid, SIGTERM);
        ::waitpid(p.pid, nullptr, 0);
        Close(p);
    }
}

// The terminal's questions and the program's request to grow, on a terminal of 80 x 24 that calls
// itself xterm. Answers as the terminals give them (xterm 379, rxvt-unicode 9.30, xfce4-terminal's
// VTE 0.70, mlterm 3.9, PuTTY's pterm 0.78, st 0.9, which answers only the primary request), with
// a key typed before them.
constexpr char TypeQuery[] = "\x1b[>c\x1b[c";
constexpr char GrowRequest[] = "\x1b[8;25;80t";
constexpr char SizeBack[] = "\x1b[8;24;80t";

// Gives the pseudo-terminal a new size, as a terminal does when it obeys or the user resizes it.
void Resize(const PtyProgram& p, unsigned short rows, unsigned short columns) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ASSERT_EQ(::ioctl(p.master, TIOCSWINSZ, &size), 0);
}

TEST(TerminalPty, GrowRequestOnlyToATerminalThatSaysWhatItIs) {
    const std::string xterm = "\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
    const struct {
        const char* name;
        std::string answer;
        bool asked;
        bool late = false;  // the answer comes after the program has stopped waiting for it
    } cases[] = {
        {"xterm", xterm, true},
        {"rxvt-unicode", "\x1b[>85;95;0c\x1b[?1;2c", true},
        {"VTE", "\x1b[>65;7006;1c\x1b[?65;1;9c", true},
        {"mlterm", "\x1b[>24;279;0c\x1b[?63;1;2;3;4;6;7;15;18;22;29c", true},
        {"pterm", "\x1b[>0;136;0c\x1b[?6c", false},
        {"st, the primary answer alone", "\x1b[?6c", false},
        {"no answer", "", false},
        {"xterm, too late", xterm, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyProgram p = Launch(KEY_ECHO_PROGRAM, "xterm-256color", 3, nullptr, 24);
        ASSERT_TRUE(ServeUntil(p, TypeQuery)) << "the terminal was not asked what it is";
        Type(p, "x" + (c.late ? "" : c.answer));
        ASSERT_EQ(NextLine(p), "ready");
        if (c.late) Type(p, c.answer);
        const std::size_t request = p.shown.find(GrowRequest);
        if (c.asked) EXPECT_TRUE(request != std::string::npos && request > p.shown.find(TypeQuery));
        else EXPECT_EQ(request, std::string::npos) << "a request to a terminal that may not survive it";
        // Grown to 80 x 25 (by the terminal or by the user), the program reads its keys: the one
        // typed ahead, and nothing of the answers. The size is given back where it was asked for.
        Resize(p, 25, 80);
        EXPECT_EQ(CodesUntilQuit(p), std::vector<int>{'x'});
        EXPECT_EQ(p.shown.find(SizeBack) != std::string::npos, c.asked);
    }
    // A terminal of 80 x 25 is asked nothing.
    PtyProgram p = StartKeyEcho();
    EXPECT_TRUE(CodesUntilQuit(p).empty());
    EXPECT_EQ(p.shown.find("\x1b[>c"), std::string::npos);
}

// The terminal grew at the program's request; what it is at the end decides whether its own size
// is given back there, on the way out by q and by a signal alike.
TEST(TerminalPty, OwnSizeGivenBackOnlyWhileAtTheSizeAsked) {
    const struct {
        const char* name;
        unsigned short rows, columns;  // the size at the end
        bool byTerm;                   // ended by SIGTERM, not by q
        bool givenBack;
    } cases[] = {
        {"at the size asked", 25, 80, false, true},
        {"at the size asked, ended by a signal", 25, 80, true, true},
        {"enlarged by the user since", 40, 120, false, false},
        {"enlarged by the user since, ended by a signal", 40, 120, true, false},
        {"made 80 x 24 again by the user, ended by a signal", 24, 80, true, false},
        {"made 80 x 26 by the user", 26, 80, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyProgram p = Launch(KEY_ECHO_PROGRAM, "xterm-256color", 3, nullptr, 24);
        ASSERT_TRUE(ServeUntil(p, TypeQuery));
        Type(p, "\x1b[>41;379;0c\x1b[?64;1;2c");
        ASSERT_TRUE(ServeUntil(p, GrowRequest));
        Resize(p, 25, 80);  // the terminal obeys
        ASSERT_EQ(NextLine(p), "ready");
        if (c.rows != 25 || c.columns != 80) {
            Serve(p, milliseconds(100), false);
            Resize(p, c.rows, c.columns);
        }
        Serve(p, milliseconds(100), false);
        const std::size_t beforeEnd = p.shown.size();
        if (c.byTerm) {
            ::kill(p.pid, SIGTERM);
            ::waitpid(p.pid, nullptr, 0);
            Serve(p, milliseconds(100), false);
            Close(p);
        } else {
            EXPECT_TRUE(CodesUntilQuit(p).empty());
        }
        const std::size_t back = p.shown.find(SizeBack);
        if (c.givenBack) EXPECT_TRUE(back != std::string::npos && back >= beforeEnd) << "not given back at the end";
        else EXPECT_EQ(back, std::string::npos) << "the user's size undone";
    }
}

// A terminal too small on one side only is asked to grow on that side alone, and is given back
// the size it had, whichever it was.
TEST(TerminalPty, GrowRequestKeepsTheLargerSideAndGivesBackTheFirstSize) {
    const struct {
        unsigned short rows, columns;  // at the start
        const char* request;
        const char* back;
    } cases[] = {
        {24, 100, "\x1b[8;25;100t", "\x1b[8;24;100t"},
        {30, 70, "\x1b[8;30;80t", "\x1b[8;30;70t"},
        {10, 40, "\x1b[8;25;80t", "\x1b[8;10;40t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        PtyProgram p = Launch(KEY_ECHO_PROGRAM, "xterm-256color", 3, nullptr, c.rows, c.columns);
        ASSERT_TRUE(ServeUntil(p, TypeQuery));
        Type(p, "\x1b[>41;379;0c\x1b[?64;1;2c");
        ASSERT_TRUE(ServeUntil(p, c.request)) << "asked: " << p.shown;
        Resize(p, c.rows < 25 ? 25 : c.rows, c.columns < 80 ? 80 : c.columns);  // the terminal obeys
        ASSERT_EQ(NextLine(p), "ready");
        const std::size_t beforeEnd = p.shown.size();
        EXPECT_TRUE(CodesUntilQuit(p).empty());
        EXPECT_NE(p.shown.find(c.back, beforeEnd), std::string::npos) << "not given back at the end";
    }
}

}  // namespace
