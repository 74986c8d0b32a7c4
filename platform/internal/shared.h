// Pieces of the shared platform that the backends use. Internal to platform/.
#pragma once

#include <chrono>
#include <string_view>

#include "platform/platform.h"

namespace platform {

void ResetHeapCounters();

// The print spooler `lp` found on PATH, fed through a pipe; its own output goes nowhere.
bool SpoolerOpen();
bool SpoolerWrite(std::string_view bytes);
// Printed when every byte went in and lp ended with 0. With whole false, lp is stopped at once.
PrintEnd SpoolerClose(bool whole = true);
// How long a write to the spooler, or the wait for its end, may go without progress (30 s
// unless a test sets it).
void SetSpoolerPatience(std::chrono::milliseconds limit);

}  // namespace platform
