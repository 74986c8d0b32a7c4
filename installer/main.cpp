// The installer program: runs the installation from the folder it was started from.
#include <csignal>
#include <string>
#include <vector>

#include "installer/installer.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // Whatever was inherited: nothing blocked, and the interpreter it starts is waited for (an
    // ignored SIGCHLD would make its status vanish).
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGCHLD, SIG_DFL);
    // A standard output that went away (a closed pipe) is a failed write like any other: it ends
    // the program with the run-time error report and its error number, not with a signal.
    std::signal(SIGPIPE, SIG_IGN);
    return installer::RunInstallerCommand(platform::ProgramPath(), std::vector<std::string>(argv + 1, argv + argc));
}
