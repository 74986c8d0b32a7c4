// What an ending signal undoes before the program ends: the notes are plain fixed storage that
// the signal handler reads without taking a lock or allocating.
#include <csignal>
#include <cstring>

#include <signal.h>
#include <unistd.h>

#include "platform/internal/shared.h"
#include "platform/platform.h"

namespace platform {

namespace {
volatile std::sig_atomic_t spoolerGroup = 0;
// The temporary file's name, written while no name is noted, so that the handler never reads a
// name half written.
char temporaryName[4096];
volatile std::sig_atomic_t temporaryNamed = 0;
// The file being appended to and the end it is cut back to; the end is written while no file is
// noted.
off_t appendedEnd = 0;
volatile std::sig_atomic_t appendedFd = -1;
}  // namespace

void NoteSpoolerGroup(pid_t group) { spoolerGroup = group; }

void NoteTemporaryFile(std::string_view path) {
    temporaryNamed = 0;
    if (path.empty() || path.size() >= sizeof temporaryName) return;
    std::memcpy(temporaryName, path.data(), path.size());
    temporaryName[path.size()] = '\0';
    temporaryNamed = 1;
}

void NoteAppending(int fd, off_t end) {
    appendedFd = -1;
    appendedEnd = end;
    appendedFd = fd;
}

void UndoOnEndingSignal() {
    if (spoolerGroup > 0) ::kill(-static_cast<pid_t>(spoolerGroup), SIGKILL);
    if (temporaryNamed) ::unlink(temporaryName);
    if (appendedFd >= 0 && ::ftruncate(appendedFd, appendedEnd) != 0) {
        // Nothing more can be done in a signal handler.
    }
}

namespace {
// An ending signal while a command runs: what it must undo, then the signal's own ending.
void EndCommand(int signal) {
    UndoOnEndingSignal();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}
}  // namespace

void GuardCommand() {
    struct sigaction action {};
    action.sa_handler = EndCommand;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaddset(&action.sa_mask, signal);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(signal, &action, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
