// Programs, environment, own path, standard output and the run-time error report.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp850.h"
#include "platform/internal/backend.h"
#include "platform/internal/fd_io.h"
#include "platform/internal/shared.h"
#include "platform/platform.h"

namespace platform {

namespace {
// Spawns path with arguments; with a name holding no "/", PATH is searched. The child gets the
// given descriptors as its standard input and output (or keeps ours when -1).
// With ownGroup the child leads a process group of its own, so that it and its children can be
// stopped together.
int Spawn(const std::string& path, const std::vector<std::string>& arguments, int in, int out, int err, pid_t& pid,
          bool ownGroup = false) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 0);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, 2);
    // The child starts with the default action for every signal the program catches.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownGroup) {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);
    const bool search = path.find('/') == std::string::npos;
    const int rc = search ? posix_spawnp(&pid, path.c_str(), &actions, &attr, argv.data(), environ)
                          : posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// The character set of the locale's texts: UTF-8, ISO-8859-1, or ASCII for every other (the C
// and POSIX locales among them).
enum class Charset { Utf8, Latin1, Ascii };
Charset LocaleCharset() {
    static const Charset charset = [] {
        locale_t loc = newlocale(LC_CTYPE_MASK, CharacterLocale(), static_cast<locale_t>(0));
        if (loc == static_cast<locale_t>(0)) return Charset::Ascii;
        const char* codeset = nl_langinfo_l(CODESET, loc);
        const Charset found = std::strcmp(codeset, "UTF-8") == 0        ? Charset::Utf8
                              : std::strcmp(codeset, "ISO-8859-1") == 0 ? Charset::Latin1
                                                                        : Charset::Ascii;
        freelocale(loc);
        return found;
    }();
    return charset;
}

std::size_t heapInUse = 0;
std::size_t heapPeak = 0;
}  // namespace

int RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
    backend::HandOver();
    pid_t pid = 0;
    int rc = Spawn(path, arguments, -1, -1, -1, pid);
    if (rc == 0) WaitFor(pid);
    backend::TakeBack();
    backend::ProgramRan(path, arguments, rc);
    return rc;
}

bool SafeToRun(const std::string& path) {
    struct stat file {};
    if (::lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
    const uid_t user = ::geteuid();
    if ((file.st_uid != user && file.st_uid != 0) || (file.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    const std::string folderName = DirectoryPart(path);
    struct stat folder {};
    if (::stat(folderName.empty() ? "." : folderName.c_str(), &folder) != 0) return false;
    return (folder.st_mode & S_IWOTH) == 0 || ((folder.st_mode & S_ISVTX) != 0 && folder.st_uid == user);
}

std::optional<std::string> GetEnvironment(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string ProgramPath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string DirectoryPart(std::string_view path) {
    const auto p = path.find_last_of("/\\:");
    if (p == std::string_view::npos) return {};
    return std::string(path.substr(0, p + 1));
}

namespace {
// Writes code page 850 text to a descriptor in the locale's character set; 0 or the error number.
int WriteInLocale(int fd, std::string_view cp850) {
    switch (LocaleCharset()) {
        case Charset::Utf8: return WriteAll(fd, Cp850ToUtf8(cp850));
        case Charset::Latin1: return WriteAll(fd, Cp850ToLatin1(cp850));
        case Charset::Ascii: break;
    }
    return WriteAll(fd, Cp850ToAscii(cp850));
}
}  // namespace

int StdoutWrite(std::string_view cp850) { return WriteInLocale(1, cp850); }
int StderrWrite(std::string_view cp850) { return WriteInLocale(2, cp850); }

int StdoutFlush() {
    // Standard output is written straight to the descriptor: nothing waits in a buffer.
    return 0;
}

[[noreturn]] void RuntimeError(int code) {
    backend::Shutdown();
    const auto where = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", code % 1000,
                  static_cast<unsigned>((where >> 16) & 0xFFFF), static_cast<unsigned>(where & 0xFFFF));
    StdoutWrite(line);
    std::fflush(nullptr);
    ::_exit(code);
}

void* GetMem(std::size_t size) {
    if (size > HeapLimit - heapInUse) RuntimeError(203);
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) RuntimeError(203);
    heapInUse += size;
    if (heapInUse > heapPeak) heapPeak = heapInUse;
    return block;
}

void FreeMem(void* block, std::size_t size) {
    if (!block) return;
    std::free(block);
    heapInUse -= size <= heapInUse ? size : heapInUse;
}

std::size_t HeapInUse() { return heapInUse; }
std::size_t HeapPeak() { return heapPeak; }
void ResetHeapCounters() {
    heapInUse = 0;
    heapPeak = 0;
}

// ---------------------------------------------------------------- the spooler `lp`
// The printout goes to `lp` through a pipe whose writing end never blocks: each wait for room in
// the pipe, and the wait for lp's end, sleeps on the pipe, lp's process descriptor and the
// keyboard together, until progress, lp's end, an Esc, or PrinterPatience without progress. A
// copy of the pipe's reading end stays open here, so that once lp has ended the pipe still tells
// whether it left any of the printout unread. A spooler that is given up is stopped with its
// process group and reaped; one that does not die even then is reaped at a later print.
namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr auto DefaultPatience = milliseconds(30'000);
// How long a spooler that was told to stop has to end before it is killed, and then reaped.
constexpr auto StopGrace = milliseconds(1'000);
constexpr std::size_t SpoolerPipeSize = 1024 * 1024;
// The longest single sleep while the spooler is waited on, and how much longer than asked a sleep
// may last before the time counts as time the program did not run (stopped and continued, or
// the machine asleep): the patience then starts again.
constexpr auto WaitSlice = milliseconds(250);
constexpr auto Overslept = milliseconds(500);

struct Spooler {
    pid_t pid = -1;
    int fd = -1;
    int readFd = -1;  // the pipe's reading end, to ask what lp left unread
    int pidFd = -1;   // lp's process descriptor, to sleep on its end; -1 where the system lacks it
    PrintEnd end = PrintEnd::Printed;
    struct sigaction previousPipe {};
} spooler;
std::chrono::milliseconds patience = DefaultPatience;
std::vector<pid_t> abandoned;  // spoolers that did not end even when killed

enum class Wait { Ready, Ended, TimedOut, Cancelled, Failed };

// Whether the spooler has ended, without reaping it.
bool SpoolerEnded() {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(spooler.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

// Sleeps until fd shows events (none with fd -1), the spooler ends (with watchEnd), the patience
// passes in time the program runs, or Esc is typed; keys other than Esc stay for later. Without a
// descriptor for the spooler, its end is looked for every hundredth. The patience is over only
// after a sleep that looked at the descriptors and found nothing, so that a spooler that ended
// while the program was stopped is seen to have ended.
Wait WaitUntil(int fd, short events, bool watchEnd, milliseconds limit, bool escapeStops) {
    int keyFd = backend::KeyInputFd();
    auto left = std::chrono::duration_cast<Clock::duration>(limit);
    for (;;) {
        int askAgainMs = -1;
        if (escapeStops && backend::EscapeTyped(askAgainMs)) return Wait::Cancelled;
        const int endFd = watchEnd ? spooler.pidFd : -1;
        if (watchEnd && endFd < 0) {
            if (SpoolerEnded()) return Wait::Ended;
            askAgainMs = askAgainMs < 0 ? 10 : std::min(askAgainMs, 10);
        }
        auto askMs = std::chrono::ceil<milliseconds>(std::min<Clock::duration>(left, WaitSlice)).count();
        if (askMs < 0) askMs = 0;
        if (askAgainMs >= 0) askMs = std::min<decltype(askMs)>(askMs, askAgainMs);
        pollfd fds[3] = {{fd, events, 0}, {endFd, POLLIN, 0}, {escapeStops ? keyFd : -1, POLLIN, 0}};
        const auto before = Clock::now();
        const int n = ::poll(fds, 3, static_cast<int>(askMs));
        if (n < 0 && errno != EINTR) return Wait::Failed;
        if (n > 0 && fds[0].revents != 0) return Wait::Ready;
        if (n > 0 && fds[1].revents != 0) return Wait::Ended;
        // A keyboard that is gone is watched no longer.
        if (n > 0 && (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) keyFd = -1;
        const auto slept = Clock::now() - before;
        if (slept > milliseconds(askMs) + Overslept) left = limit;
        else left -= slept;
        if (n == 0 && left <= Clock::duration::zero()) return Wait::TimedOut;
    }
}

// Waits for the spooler's end and reaps it, giving its status.
Wait WaitForEnd(milliseconds limit, bool escapeStops, int& status) {
    const Wait w = WaitUntil(-1, 0, true, limit, escapeStops);
    if (w != Wait::Ended) return w;
    while (::waitpid(spooler.pid, &status, 0) < 0)
        if (errno != EINTR) return Wait::Failed;
    return Wait::Ended;
}

// Stops a spooler that is given up: its group is asked to end, then killed; it is reaped, or
// kept to be reaped later when even that does not end it.
void StopSpooler() {
    int status = 0;
    ::kill(-spooler.pid, SIGTERM);
    if (WaitForEnd(StopGrace, false, status) == Wait::Ended) return;
    ::kill(-spooler.pid, SIGKILL);
    if (WaitForEnd(StopGrace, false, status) != Wait::Ended) abandoned.push_back(spooler.pid);
}

void ReapAbandoned() {
    std::erase_if(abandoned, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

PrintEnd EndOf(Wait w) {
    return w == Wait::Cancelled ? PrintEnd::Cancelled : w == Wait::TimedOut ? PrintEnd::TimedOut : PrintEnd::Failed;
}

// Starts lp in a process group of its own, reading the pipe. The group is noted for the ending
// signals at once: no signal is taken between the start and the note, so that no lp ever
// outlives the program to submit the printout cut short.
int StartSpooler(int readFd, int devNull, pid_t& pid) {
    sigset_t all, previous;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous);
    const int rc = Spawn("lp", {}, readFd, devNull, devNull, pid, true);
    if (rc == 0) NoteSpoolerGroup(pid);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return rc;
}

// Whether lp, having ended with status 0, read the whole printout: the pipe holds none of it.
bool NothingLeftUnread() {
    int unread = 0;
    return ::ioctl(spooler.readFd, FIONREAD, &unread) == 0 && unread == 0;
}
}  // namespace

void SetSpoolerPatience(std::chrono::milliseconds limit) { patience = limit; }

bool SpoolerOpen() {
    if (spooler.pid > 0) SpoolerClose();
    ReapAbandoned();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    ::fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
    // A pipe of several pieces lets the printout run ahead of the spooler instead of waking
    // it at every piece; where the system refuses the size, the pipe stays as it is.
    ::fcntl(pipeFds[1], F_SETPIPE_SZ, static_cast<int>(SpoolerPipeSize));
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = 0;
    const int rc = StartSpooler(pipeFds[0], devNull, pid);
    if (devNull >= 0) ::close(devNull);
    if (rc != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    spooler = Spooler{};
    spooler.pid = pid;
    spooler.fd = pipeFds[1];
    spooler.readFd = pipeFds[0];
    spooler.pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (spooler.pidFd >= 0) ::fcntl(spooler.pidFd, F_SETFD, FD_CLOEXEC);
    // A spooler that goes away must not end the program with SIGPIPE: the write fails instead.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &spooler.previousPipe);
    return true;
}

bool SpoolerWrite(std::string_view bytes) {
    if (spooler.fd < 0 || spooler.end != PrintEnd::Printed) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(spooler.fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            spooler.end = PrintEnd::Failed;
            break;
        }
        // The pipe is full: wait for room, each time with the whole patience. A spooler that
        // ends before it has taken the printout has not printed it.
        const Wait w = WaitUntil(spooler.fd, POLLOUT, true, patience, true);
        if (w != Wait::Ready) {
            spooler.end = EndOf(w);
            break;
        }
    }
    return spooler.end == PrintEnd::Printed;
}

PrintEnd SpoolerClose(bool whole) {
    if (spooler.pid <= 0) return PrintEnd::Failed;
    PrintEnd end = spooler.end;
    if (!whole && end == PrintEnd::Printed) end = PrintEnd::Failed;
    if (end != PrintEnd::Printed) {
        // Given up, failed, or the printout is not whole: lp is stopped before its input ends, so
        // that it submits nothing.
        StopSpooler();
    } else {
        if (spooler.fd >= 0) ::close(spooler.fd);
        spooler.fd = -1;
        int status = 0;
        const Wait w = WaitForEnd(patience, true, status);
        if (w != Wait::Ended) {
            end = EndOf(w);
            StopSpooler();
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !NothingLeftUnread()) {
            end = PrintEnd::Failed;
        }
    }
    NoteSpoolerGroup(0);
    if (spooler.fd >= 0) ::close(spooler.fd);
    if (spooler.readFd >= 0) ::close(spooler.readFd);
    if (spooler.pidFd >= 0) ::close(spooler.pidFd);
    ::sigaction(SIGPIPE, &spooler.previousPipe, nullptr);
    spooler = Spooler{};
    return end;
}

}  // namespace platform
