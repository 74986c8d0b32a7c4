// The terminal backend: curses on the user's terminal, the clock of the C library, the printer
// through the spooler.
//
// Start opens curses on /dev/tty, so that a redirected standard input or output leaves the screen
// alone, in raw mode (Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-\ are keys). Finish, a signal that ends the
// program, and the run-time error report all give the terminal back and leave the last screen
// readable on the normal screen.
#include <curses.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "platform/internal/backend.h"
#include "platform/internal/shared.h"
#include "platform/platform.h"
#include "platform/terminal/terminal_internal.h"

namespace platform {

namespace terminal {
namespace {
TerminalState state;

// The signals that end the program: the terminal is given back first.
constexpr int EndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// The signals that a running program receives from the keyboard as well; ignored meanwhile.
constexpr int KeyboardSignals[] = {SIGINT, SIGQUIT};

struct SavedActions {
    struct sigaction ending[std::size(EndingSignals)];
    struct sigaction stop, resume, resize;
} saved;

volatile std::sig_atomic_t givenBack = 0;

// Leaves curses mode and writes the last screen; safe to call from a signal handler once.
void GiveBack() {
    if (!state.inCurses || givenBack) return;
    givenBack = 1;
    ResetCursorStyle();
    endwin();
    GiveAltBack();
    WriteLastScreen();
    state.inCurses = false;
}

void OnEndingSignal(int signal) {
    GiveBack();
    std::signal(signal, SIG_DFL);
    std::raise(signal);  // delivered with its default action once this handler returns
}

void OnStop(int) {
    const bool wasInCurses = state.inCurses;
    if (wasInCurses) {
        ResetCursorStyle();
        endwin();
        GiveAltBack();
    }
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);  // the program stops here until it is continued
    struct sigaction again {};
    again.sa_handler = OnStop;
    sigemptyset(&again.sa_mask);
    sigaction(SIGTSTP, &again, nullptr);
    if (wasInCurses) {
        AskAltAsEscape();
        redrawPending = 1;
    }
}

void OnResume(int) { redrawPending = 1; }

// A new size: noted for the key wait, then passed on to curses' own handler.
void OnResize(int signal) {
    resizePending = 1;
    const auto previous = saved.resize.sa_handler;
    if (!(saved.resize.sa_flags & SA_SIGINFO) && previous != SIG_DFL && previous != SIG_IGN && previous != nullptr)
        previous(signal);
}

void Catch(int signal, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, previous);
}

void CatchSignals() {
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
        Catch(EndingSignals[i], OnEndingSignal, &saved.ending[i]);
    Catch(SIGTSTP, OnStop, &saved.stop);
    Catch(SIGCONT, OnResume, &saved.resume);
    Catch(SIGWINCH, OnResize, &saved.resize);
}

void ReleaseSignals() {
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) sigaction(EndingSignals[i], &saved.ending[i], nullptr);
    sigaction(SIGTSTP, &saved.stop, nullptr);
    sigaction(SIGCONT, &saved.resume, nullptr);
    sigaction(SIGWINCH, &saved.resize, nullptr);
}

void SetKeyboardSignals(void (*handler)(int)) {
    for (int signal : KeyboardSignals) Catch(signal, handler, nullptr);
}

void EnterCursesMode() {
    raw();  // Ctrl-C, Ctrl-Z, Ctrl-S, Ctrl-\ reach us as keys
    noecho();
    nonl();  // Enter stays CR
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    // curses does not wait after an ESC: the key wait's own wait tells a lone Esc from a
    // sequence, and a sequence that curses breaks off reaches our decoder whole.
    set_escdelay(0);
}
}  // namespace

TerminalState& Term() { return state; }
}  // namespace terminal

void Start() {
    using namespace terminal;
    if (state.started) return;
    std::setlocale(LC_ALL, "");
    state.tty = std::fopen("/dev/tty", "r+");
    // Without a controlling terminal, standard input and output are the terminal. One that
    // cannot address the cursor (TERM=dumb) would show the grid run together on one line: it is
    // refused like an unknown one, before anything is sent to it.
    const bool addressable = CanAddressCursor(state.tty ? fileno(state.tty) : 1);
    struct screen* screen = !addressable ? nullptr
                            : state.tty  ? newterm(nullptr, state.tty, state.tty)
                                         : newterm(nullptr, stdout, stdin);
    if (!screen) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "Terminal desconhecido ou ausente (TERM=%s).\n", term ? term : "");
        std::exit(1);
    }
    state.inputFd = state.tty ? fileno(state.tty) : 0;
    set_term(screen);
    state.screen = screen;
    EnterCursesMode();
    const bool colours = SetUpScreen();
    SetVideoMode(colours ? 3 : 7);
    const char* term = std::getenv("TERM");
    state.dialect = DialectOfTerm(term ? term : "");
    ResetKeys();
    PrepareAltKeys(term, state.tty ? fileno(state.tty) : 1);
    AskAltAsEscape();
    state.started = state.inCurses = true;
    givenBack = 0;
    redrawPending = 0;
    CatchSignals();
    ForgetShown();
    static bool finishAtExit = false;
    if (!finishAtExit) finishAtExit = std::atexit(Finish) == 0;
}

void Finish() {
    using namespace terminal;
    if (!state.started) return;
    if (state.inCurses) Present();
    GiveBack();
    ReleaseSignals();
    delscreen(state.screen);
    state.screen = nullptr;
    if (state.tty) std::fclose(state.tty);
    state.tty = nullptr;
    state.started = false;
}

namespace backend {
void HandOver() {
    using namespace terminal;
    if (!state.started || !state.inCurses) return;
    Present();
    ResetCursorStyle();
    endwin();
    GiveAltBack();
    state.inCurses = false;
    // Like the shell, the program ignores the keyboard's signals while another one runs.
    SetKeyboardSignals(SIG_IGN);
}

void TakeBack() {
    using namespace terminal;
    if (!state.started || state.inCurses) return;
    SetKeyboardSignals(OnEndingSignal);
    state.inCurses = true;
    reset_prog_mode();
    AskAltAsEscape();
    ForgetShown();
    Present();
}

// The terminal keeps no record of the programs it ran.
void ProgramRan(const std::string&, const std::vector<std::string>&, int) {}

void Shutdown() { Finish(); }
}  // namespace backend

TimeOfDay GetTime() {
    // The key wait asks a hundred times a second: the local time is worked out once a second.
    static std::time_t lastSecond = -1;
    static std::tm local{};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != lastSecond) {
        localtime_r(&now.tv_sec, &local);
        lastSecond = now.tv_sec;
    }
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

CalendarDay GetDate() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return CalendarDay{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

bool PrinterOpen() { return SpoolerOpen(); }
bool PrinterWrite(std::string_view bytes) { return SpoolerWrite(bytes); }
bool PrinterClose() { return SpoolerClose(); }

}  // namespace platform
