// Other programs: starting one and waiting for its end, and whether a program file is safe to run.
#include "platform/internal/spawn.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include "platform/internal/backend.h"
#include "platform/platform.h"

namespace platform {

// Starts child programs through posix_spawn and checks files before they are run. Spawn only
// starts a child and returns 0 or an error number; pid means something only after 0, and the
// caller must then reap it. RunProgram brackets the whole life of its child between HandOver and
// TakeBack, which also run when the start fails, and then reports the start result to the backend.
int Spawn(const std::string& path, const std::vector<std::string>& arguments, int in, int out, int err, pid_t& pid,
          bool ownGroup) {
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
    // The signal mask is inherited, and StartSpooler calls with every signal blocked; without the
    // empty mask, lp would begin with SIGTERM blocked.
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownGroup) {
        // Group 0 makes the child's own pid its group number, so kill(-pid) reaches it and its
        // descendants.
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

namespace {
// Gives the raw wait status, not an exit code, or -1 when waiting fails; an interrupted wait is
// resumed.
int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}
}  // namespace

int RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
    backend::HandOver();
    pid_t pid = 0;
    int rc = Spawn(path, arguments, -1, -1, -1, pid);
    // The wait status is dropped: a program that starts and exits with 3 still gives 0.
    if (rc == 0) WaitFor(pid);
    backend::TakeBack();
    backend::ProgramRan(path, arguments, rc);
    return rc;
}

bool SafeToRun(const std::string& path) {
    struct stat file {};
    // lstat looks at the name itself, so a symbolic link is refused whatever it points to.
    if (::lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
    const uid_t user = ::geteuid();
    // Mode 0755 passes, 0775 does not.
    if ((file.st_uid != user && file.st_uid != 0) || (file.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    const std::string folderName = DirectoryPart(path);
    struct stat folder {};
    if (::stat(folderName.empty() ? "." : folderName.c_str(), &folder) != 0) return false;
    // A folder writable by others passes only when it is sticky and belongs to the user: mode 1777
    // owned by root fails for an ordinary user.
    return (folder.st_mode & S_IWOTH) == 0 || ((folder.st_mode & S_ISVTX) != 0 && folder.st_uid == user);
}

}  // namespace platform
