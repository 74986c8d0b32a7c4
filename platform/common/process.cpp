// Programs, environment, own path, standard output and the run-time error report.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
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
int Spawn(const std::string& path, const std::vector<std::string>& arguments, int in, int out, int err, pid_t& pid) {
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
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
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

bool LocaleIsUtf8() {
    static const bool utf8 = [] {
        locale_t loc = newlocale(LC_CTYPE_MASK, CharacterLocale(), static_cast<locale_t>(0));
        if (loc == static_cast<locale_t>(0)) return false;
        const bool yes = std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") == 0;
        freelocale(loc);
        return yes;
    }();
    return utf8;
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
// Writes code page 850 text to a descriptor in the locale's encoding; 0 or the error number.
int WriteInLocale(int fd, std::string_view cp850) {
    const std::string bytes = LocaleIsUtf8() ? Cp850ToUtf8(cp850) : std::string(cp850);
    return WriteAll(fd, bytes);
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
namespace {
struct Spooler {
    pid_t pid = -1;
    int fd = -1;
    bool failed = false;
} spooler;
}  // namespace

bool SpoolerOpen() {
    if (spooler.pid > 0) SpoolerClose();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = 0;
    const int rc = Spawn("lp", {}, pipeFds[0], devNull, devNull, pid);
    ::close(pipeFds[0]);
    if (devNull >= 0) ::close(devNull);
    if (rc != 0) {
        ::close(pipeFds[1]);
        return false;
    }
    spooler = Spooler{pid, pipeFds[1], false};
    return true;
}

bool SpoolerWrite(std::string_view bytes) {
    if (spooler.fd < 0 || spooler.failed) return false;
    // A spooler that went away must not end the program with SIGPIPE.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous);
    if (WriteAll(spooler.fd, bytes) != 0) spooler.failed = true;
    ::sigaction(SIGPIPE, &previous, nullptr);
    return !spooler.failed;
}

bool SpoolerClose() {
    if (spooler.pid <= 0) return false;
    if (spooler.fd >= 0) ::close(spooler.fd);
    const int status = WaitFor(spooler.pid);
    const bool ok = !spooler.failed && status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    spooler = Spooler{};
    return ok;
}

}  // namespace platform
