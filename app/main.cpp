// VORT: the magnetic declination in Brazil, on the terminal.
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/commandline.h"
#include "app/flow.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

// The stack the full-screen program needs: curses' start alone takes more than 100 KB.
constexpr rlim_t StackNeeded = 1024 * 1024;
constexpr rlim_t StackWanted = 8 * 1024 * 1024;  // the usual default

// Raises a soft stack limit below what the screen needs toward the hard one; false, once said
// why, when the hard limit itself is below it.
bool EnoughStack() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= StackNeeded)
        return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < StackNeeded) {
        platform::StderrWrite(std::string("vort: a pilha do processo é pequena demais ("_cp850) +
                              std::to_string(limit.rlim_max / 1024) + " KB; o programa precisa de " +
                              std::to_string(StackNeeded / 1024) + " KB): aumente-a com ulimit -s\n");
        return false;
    }
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? StackWanted : std::min(limit.rlim_max, StackWanted);
    ::setrlimit(RLIMIT_STACK, &limit);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ModelChoice form;
    if (const auto status = RunCommandLine(arguments, form)) return *status;
    if (!EnoughStack()) return 1;
    platform::Start();
    RunVort(form);
    platform::Finish();
    return 0;
}
