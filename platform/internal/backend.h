// What the shared part of the platform asks of the backend that is linked in (terminal or
// memory). Internal to platform/.
#pragma once

#include <string>
#include <vector>

namespace platform::backend {

// Before another program runs: the terminal is left and the screen flushed.
void HandOver();
// After it: the terminal is taken again and the grid drawn anew.
void TakeBack();
// After another program was started (result 0) or could not be (the system's error number).
void ProgramRan(const std::string& path, const std::vector<std::string>& arguments, int result);
// On the way out through the run-time error report: the terminal is given back.
void Shutdown();
// While the printer is waited on: the descriptor that shows typed keys (-1 when none does), and
// a look at the keys typed so far. An Esc among them is taken and answers true; the others stay
// for the key wait, in their order. askAgainMs is set when a key is still being told (a lone ESC),
// to how soon the look must be repeated even without input.
int KeyInputFd();
bool EscapeTyped(int& askAgainMs);

}  // namespace platform::backend
