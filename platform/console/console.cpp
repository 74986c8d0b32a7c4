// The console backend: for programs that only write lines to standard output and run other
// programs (the installer). There is no screen and no keyboard: the terminal is never taken, so
// there is nothing to hand over or take back around another program.
#include "platform/internal/backend.h"
#include "platform/platform.h"

namespace platform {

void Start() {}
void Finish() {}

namespace backend {
void HandOver() {}
void TakeBack() {}
void ProgramRan(const std::string&, const std::vector<std::string>&, int) {}
void Shutdown() {}
int KeyInputFd() { return -1; }
bool EscapeTyped(int& askAgainMs) {
    askAgainMs = -1;
    return false;
}
}  // namespace backend

}  // namespace platform
