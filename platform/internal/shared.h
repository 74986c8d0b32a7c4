// Pieces of the shared platform that the backends use. Internal to platform/.
#pragma once

#include <string_view>

namespace platform {

void ResetHeapCounters();

// The print spooler `lp` found on PATH, fed through a pipe; its own output goes nowhere.
bool SpoolerOpen();
bool SpoolerWrite(std::string_view bytes);
bool SpoolerClose();  // true when every byte went in and lp ended with 0

}  // namespace platform
