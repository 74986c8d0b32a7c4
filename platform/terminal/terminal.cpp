// The terminal backend: curses on the user's terminal, the clock of the C library, the printer
// through the spooler.
//
// Start opens curses on /dev/tty, so that a redirected standard input or output leaves the screen
// alone, in raw mode (Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-\ are keys). Finish, a signal that ends the
// program, and the run-time error report all give the terminal back and leave the last screen
// readable on the normal screen.
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp850.h"
#include "platform/internal/backend.h"
#include "platform/internal/shared.h"
#include "platform/platform.h"
#include "platform/terminal/terminal_internal.h"

namespace platform {

namespace terminal {
namespace {
TerminalState state;

// The signals whose default action ends the program (besides the real-time ones): the terminal is
// given back first. SIGXFSZ is not among them: it is ignored, so that a write beyond the file size
// limit fails with EFBIG like any other failed write.
constexpr int EndingSignals[] = {SIGINT,  SIGQUIT, SIGTERM,   SIGHUP,  SIGPIPE, SIGSEGV, SIGBUS,
                                 SIGILL,  SIGFPE,  SIGABRT,   SIGTRAP, SIGSYS,  SIGXCPU, SIGALRM,
                                 SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
// The signals that a running program receives from the keyboard as well; ignored meanwhile.
constexpr int KeyboardSignals[] = {SIGINT, SIGQUIT};
// Every signal number has a slot for the action it had before Start.
constexpr int SignalSlots = 65;

struct SavedActions {
    struct sigaction before[SignalSlots];
    bool caught[SignalSlots];
    struct sigaction resize;  // curses' own, called after ours
} saved;

// The ends of the pipe through which the signal handlers wake the key wait.
int wakeWrite = -1;

volatile std::sig_atomic_t givenBack = 0;

void Wake() {
    if (wakeWrite < 0) return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &byte, 1);  // a full pipe already wakes
}

void SetShellMode() {
    if (state.haveModes) ::tcsetattr(state.inputFd, TCSANOW, &state.shellMode);
}

// Gives the terminal back from wherever the program is, a signal handler included: only bytes
// prepared beforehand are written, and the line mode of the shell is set again.
void GiveBackNow() {
    if (!state.inCurses || givenBack) return;
    givenBack = 1;
    WriteLeaveAndLastScreen();
    GiveAltBack();
    SetShellMode();
}

void Default(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void Unblock(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnEndingSignal(int signal) {
    const int savedErrno = errno;
    platform::UndoOnEndingSignal();
    GiveBackNow();
    Default(signal);
    ::raise(signal);  // delivered with its default action once this handler returns
    errno = savedErrno;
}

void OnStop(int) {
    const int savedErrno = errno;
    const bool wasInCurses = state.inCurses && !givenBack;
    if (wasInCurses) {
        WriteSuspend();
        GiveAltBack();
        SetShellMode();
    }
    Default(SIGTSTP);
    Unblock(SIGTSTP);
    ::raise(SIGTSTP);  // the program stops here until it is continued
    struct sigaction again {};
    again.sa_handler = OnStop;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &again, nullptr);
    if (wasInCurses) {
        if (state.haveModes) ::tcsetattr(state.inputFd, TCSANOW, &state.programMode);
        WriteResume();
        AskAltAsEscape();
        redrawPending = 1;
        Wake();
    }
    errno = savedErrno;
}

void OnResume(int) {
    const int savedErrno = errno;
    redrawPending = 1;
    Wake();
    errno = savedErrno;
}

// A new size: noted for the key wait, then passed on to curses' own handler.
void OnResize(int signal) {
    const int savedErrno = errno;
    resizePending = 1;
    Wake();
    const auto previous = saved.resize.sa_handler;
    if (!(saved.resize.sa_flags & SA_SIGINFO) && previous != SIG_DFL && previous != SIG_IGN && previous != nullptr)
        previous(signal);
    errno = savedErrno;
}

void Catch(int signal, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, previous);
}

void CatchEnding(int signal) {
    if (signal <= 0 || signal >= SignalSlots) return;
    Catch(signal, OnEndingSignal, &saved.before[signal]);
    saved.caught[signal] = true;
}

void CatchSignals() {
    for (int signal : EndingSignals) CatchEnding(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) CatchEnding(signal);
    for (int signal : {SIGTSTP, SIGCONT}) {
        Catch(signal, signal == SIGTSTP ? OnStop : OnResume, &saved.before[signal]);
        saved.caught[signal] = true;
    }
    Catch(SIGWINCH, OnResize, &saved.resize);
}

void ReleaseSignals() {
    for (int signal = 1; signal < SignalSlots; ++signal)
        if (saved.caught[signal]) {
            ::sigaction(signal, &saved.before[signal], nullptr);
            saved.caught[signal] = false;
        }
    ::sigaction(SIGWINCH, &saved.resize, nullptr);
}

void SetKeyboardSignals(void (*handler)(int)) {
    for (int signal : KeyboardSignals) Catch(signal, handler, nullptr);
}

// Whatever the program inherited, it runs with the signal dispositions it relies on: children
// are waited for (SIGCHLD at its default, or waitpid would lose their status), nothing is
// blocked, and a file that reaches the size limit fails its write instead of ending the program.
void SetProcessSignals() {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    Default(SIGCHLD);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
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

// Why the terminal could not be opened, said on standard error; the program ends with 1.
[[noreturn]] void CannotOpenTerminal(int ttyError) {
    // A descriptor that cannot be had now shows the real reason: the limit of open files.
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int probeError = errno;
    if (probe >= 0) ::close(probe);
    if (probe < 0 && (probeError == EMFILE || probeError == ENFILE)) {
        StderrWrite(
            std::string("vort: não foi possível abrir o terminal: arquivos abertos demais ("_cp850) +
            std::string(probeError == EMFILE ? "limite do processo, ulimit -n"_cp850 : "limite do sistema"_cp850) +
            ")\n");
    } else if (ttyError == EMFILE || ttyError == ENFILE || ttyError == EACCES) {
        StderrWrite(std::string("vort: não foi possível abrir /dev/tty: "_cp850) + SystemErrorText(ttyError) + ".\n");
    } else {
        const char* term = std::getenv("TERM");
        StderrWrite(std::string("vort: tipo de terminal desconhecido ou não definido (TERM="_cp850) +
                    Utf8ToCp850(term ? term : "") + ")\n");
    }
    std::exit(1);
}
}  // namespace

TerminalState& Term() { return state; }

void DrainWake() {
    char bytes[64];
    while (::read(state.wakeFd, bytes, sizeof bytes) > 0) {}
}

void WaitForNewSize(int milliseconds) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (resizePending) return;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long passed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
        if (passed >= milliseconds) return;
        pollfd wake{state.wakeFd, POLLIN, 0};
        if (::poll(&wake, 1, static_cast<int>(milliseconds - passed)) > 0) DrainWake();
    }
}

[[noreturn]] void EndWithSignal(int signal) {
    GiveBackNow();
    Default(signal);
    Unblock(signal);
    ::raise(signal);
    std::_Exit(128 + signal);
}
}  // namespace terminal

void Start() {
    using namespace terminal;
    if (state.started) return;
    // The characters follow the user's locale; numbers never do: the system writes and reads
    // them with a full stop whatever the locale says.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_CTYPE, CharacterLocale());
    std::setlocale(LC_NUMERIC, "C");
    SetProcessSignals();
    // The terminal, opened so that no program started from here inherits it.
    const int ttyFd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int ttyError = ttyFd < 0 ? errno : 0;
    state.tty = ttyFd >= 0 ? ::fdopen(ttyFd, "r+") : nullptr;
    if (ttyFd >= 0 && !state.tty) ::close(ttyFd);
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) CannotOpenTerminal(errno);
    state.wakeFd = wake[0];
    wakeWrite = wake[1];
    state.inputFd = state.tty ? fileno(state.tty) : 0;
    state.haveModes = ::tcgetattr(state.inputFd, &state.shellMode) == 0;
    // The terminal's own size wins over LINES and COLUMNS left in the environment: they are
    // removed before curses reads them. Telling curses to ignore them instead (use_env) would
    // make it read the size once and miss every later change.
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    use_tioctl(TRUE);
    // Without a controlling terminal, standard input and output are the terminal. One that
    // cannot address the cursor (TERM=dumb) would show the grid run together on one line: it is
    // refused like an unknown one, before anything is sent to it. The description is the one
    // curses read when it opened the terminal: curses sends nothing before the first update,
    // and the modes it has set meanwhile are given back.
    struct screen* screen = state.tty ? newterm(nullptr, state.tty, state.tty) : newterm(nullptr, stdout, stdin);
    if (!screen) CannotOpenTerminal(ttyError);
    if (!CanAddressCursor()) {
        SetShellMode();
        CannotOpenTerminal(ttyError);
    }
    set_term(screen);
    state.screen = screen;
    const char* term = std::getenv("TERM");
    KeepKeypadNumeric(term);
    EnterCursesMode();
    if (state.haveModes) state.haveModes = ::tcgetattr(state.inputFd, &state.programMode) == 0;
    const bool colours = SetUpScreen();
    SetVideoMode(colours ? 3 : 7);
    state.dialect = DialectOfTerm(term ? term : "");
    ResetKeys();
    PrepareAltKeys(term, state.tty ? fileno(state.tty) : 1);
    AskAltAsEscape();
    state.started = state.inCurses = true;
    givenBack = 0;
    redrawPending = 0;
    CatchSignals();
    ForgetShown();
    AskForGridSize();
    static bool finishAtExit = false;
    if (!finishAtExit) finishAtExit = std::atexit(Finish) == 0;
}

void Finish() {
    using namespace terminal;
    if (!state.started) return;
    if (state.inCurses && !givenBack) {
        Present();
        ResetCursorStyle();
        endwin();
        GiveAltBack();
        WriteLastScreen();
        SetShellMode();
        givenBack = 1;
    }
    state.inCurses = false;
    ReleaseSignals();
    delscreen(state.screen);
    state.screen = nullptr;
    if (state.tty) std::fclose(state.tty);
    state.tty = nullptr;
    ::close(state.wakeFd);
    ::close(wakeWrite);
    state.wakeFd = wakeWrite = -1;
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

bool PrinterOpen(PrinterAnswer& answer) { return SpoolerOpen(answer); }
bool PrinterWrite(std::string_view bytes) { return SpoolerWrite(bytes); }
PrintEnd PrinterClose(bool whole, PrinterAnswer& answer) { return SpoolerClose(whole, answer); }

}  // namespace platform

// A terminal that curses cannot open (an unknown TERM) leaves behind the half-made screen that
// curses allocated for it, which the library frees nowhere; the program ends at once after saying
// so. A leak checker built into the program is told that this one block is the library's own, so
// that it reports the program's own leaks and not this one.
#if defined(__SANITIZE_ADDRESS__)
#define VORT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORT_LEAK_CHECKED 1
#endif
#endif
#ifdef VORT_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }
// Nor does it list the suppression it used, on the standard error the message went to.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
