// The print spooler `lp`, fed the printout through a pipe; what it says is kept for the answer.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/backend.h"
#include "platform/internal/shared.h"
#include "platform/internal/spawn.h"
#include "platform/platform.h"

namespace platform {

// The printout goes to `lp` through a pipe whose writing end never blocks: each wait for room in
// the pipe, and the wait for lp's end, sleeps on the pipe, lp's process descriptor and the
// keyboard together, until progress, lp's end, an Esc, or PrinterPatience without progress. A
// copy of the pipe's reading end stays open here, so that once lp has ended the pipe still tells
// whether it left any of the printout unread. A spooler that is given up is stopped with its
// process group and reaped; one that does not die even then is reaped at a later print. lp's
// standard output and standard error go to files in memory, read once it has ended: its request
// id and its complaint.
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
    int outFd = -1;   // what lp writes on its standard output and its standard error; -1 where
    int errFd = -1;   // no file in memory can be made (it then goes nowhere)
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
// Stops lp's group; lp's wait status once it has ended, -1 when it would not end.
int StopSpooler() {
    int status = 0;
    ::kill(-spooler.pid, SIGTERM);
    if (WaitForEnd(StopGrace, false, status) == Wait::Ended) return status;
    ::kill(-spooler.pid, SIGKILL);
    if (WaitForEnd(StopGrace, false, status) == Wait::Ended) return status;
    abandoned.push_back(spooler.pid);
    return -1;
}

// Why lp could not be executed, as a search of PATH finds it: EACCES when an lp lies there that
// may not be executed, ENOENT when none does.
int LpSearchError() {
    const std::string path = GetEnvironment("PATH").value_or("/usr/bin:/bin");
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find(':', at), path.size());
        const std::string folder = end > at ? path.substr(at, end - at) : ".";
        const std::string lp = folder + "/lp";
        if (::access(lp.c_str(), F_OK) == 0 && ::access(lp.c_str(), X_OK) != 0) return EACCES;
        at = end + 1;
    }
    return ENOENT;
}

// The start's error of an lp whose process started but whose program could not be executed,
// where the system's start tells it only by the child's exit status (127, as a shell does) and
// lp itself said nothing.
int StartErrorOf(int status, const PrinterAnswer& answer) {
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 127 || !answer.complaint.empty()) return 0;
    return LpSearchError();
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
int StartSpooler(int readFd, int outFd, int errFd, pid_t& pid) {
    sigset_t all, previous;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous);
    const int rc = Spawn("lp", {}, readFd, outFd, errFd, pid, true);
    if (rc == 0) NoteSpoolerGroup(pid);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return rc;
}

// Whether lp, having ended with status 0, read the whole printout: the pipe holds none of it.
bool NothingLeftUnread() {
    int unread = 0;
    return ::ioctl(spooler.readFd, FIONREAD, &unread) == 0 && unread == 0;
}

// A file in memory for what lp writes, or /dev/null where none can be made.
int OutputFile(const char* name) {
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    return fd >= 0 ? fd : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

// The first bytes lp wrote to one of its files in memory: as many as an answer needs.
std::string Said(int fd) {
    constexpr std::size_t Most = 4096;
    std::string text(Most, '\0');
    const ssize_t n = fd >= 0 ? ::pread(fd, text.data(), Most, 0) : -1;
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Whether a word is a request id: a destination's name, a hyphen and the job's number.
bool IsRequestId(std::string_view word) {
    const auto hyphen = word.rfind('-');
    if (hyphen == std::string_view::npos || hyphen == 0 || hyphen + 1 == word.size()) return false;
    return word.find_first_not_of("0123456789", hyphen + 1) == std::string_view::npos;
}
}  // namespace

PrinterAnswer SpoolerAnswer(std::string_view output, std::string_view errors) {
    PrinterAnswer answer;
    // The request id is the first word of the form NAME-NUMBER on lp's first line, whatever the
    // language of the words around it ("request id is PDF-3 (1 file(s))", "id de requisição é
    // PDF-3 (1 arquivo(s))").
    const std::string_view first = output.substr(0, output.find('\n'));
    for (std::size_t at = 0; at < first.size() && answer.requestId.empty();) {
        const std::size_t start = first.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) break;
        const std::size_t stop = std::min(first.find_first_of(" \t\r", start), first.size());
        if (IsRequestId(first.substr(start, stop - start))) answer.requestId = first.substr(start, stop - start);
        at = stop;
    }
    // The complaint is the first line that says something.
    for (std::size_t at = 0; at < errors.size() && answer.complaint.empty();) {
        const std::size_t end = std::min(errors.find('\n', at), errors.size());
        std::string_view line = errors.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") != std::string_view::npos) answer.complaint = line;
        at = end + 1;
    }
    return answer;
}

void SetSpoolerPatience(std::chrono::milliseconds limit) { patience = limit; }

bool SpoolerOpen(PrinterAnswer& answer) {
    answer = PrinterAnswer{};
    if (spooler.pid > 0) {
        PrinterAnswer ignored;
        SpoolerClose(true, ignored);
    }
    ReapAbandoned();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        answer.startError = errno;
        return false;
    }
    ::fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
    // A pipe of several pieces lets the printout run ahead of the spooler instead of waking
    // it at every piece; where the system refuses the size, the pipe stays as it is.
    ::fcntl(pipeFds[1], F_SETPIPE_SZ, static_cast<int>(SpoolerPipeSize));
    int outFd = OutputFile("lp-output");
    int errFd = OutputFile("lp-errors");
    pid_t pid = 0;
    const int rc = StartSpooler(pipeFds[0], outFd, errFd, pid);
    if (rc != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        CloseIfOpen(outFd);
        CloseIfOpen(errFd);
        answer.startError = rc;
        return false;
    }
    spooler = Spooler{};
    spooler.pid = pid;
    spooler.fd = pipeFds[1];
    spooler.readFd = pipeFds[0];
    spooler.outFd = outFd;
    spooler.errFd = errFd;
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

PrintEnd SpoolerClose(bool whole, PrinterAnswer& answer) {
    answer = PrinterAnswer{};
    if (spooler.pid <= 0) return PrintEnd::Failed;
    PrintEnd end = spooler.end;
    if (!whole && end == PrintEnd::Printed) end = PrintEnd::Failed;
    int status = -1;
    if (end != PrintEnd::Printed) {
        // Given up, failed, or the printout is not whole: lp is stopped before its input ends, so
        // that it submits nothing.
        status = StopSpooler();
    } else {
        if (spooler.fd >= 0) ::close(spooler.fd);
        spooler.fd = -1;
        const Wait w = WaitForEnd(patience, true, status);
        if (w != Wait::Ended) {
            end = EndOf(w);
            status = StopSpooler();
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !NothingLeftUnread()) {
            end = PrintEnd::Failed;
        }
    }
    NoteSpoolerGroup(0);
    answer = SpoolerAnswer(Said(spooler.outFd), Said(spooler.errFd));
    if (end == PrintEnd::Failed) answer.startError = StartErrorOf(status, answer);
    CloseIfOpen(spooler.fd);
    CloseIfOpen(spooler.readFd);
    CloseIfOpen(spooler.pidFd);
    CloseIfOpen(spooler.outFd);
    CloseIfOpen(spooler.errFd);
    ::sigaction(SIGPIPE, &spooler.previousPipe, nullptr);
    spooler = Spooler{};
    return end;
}

}  // namespace platform
