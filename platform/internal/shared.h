// Pieces of the shared platform that the backends use. Internal to platform/.
#pragma once

#include <chrono>
#include <string_view>

#include "platform/platform.h"

namespace platform {

void ResetHeapCounters();

// The locale name for character handling: "" (the environment's own) when the system has the
// locale that the environment names, or when that one does not ask for UTF-8; "C.UTF-8" when it
// names a UTF-8 locale that is not installed, so that a UTF-8 terminal still gets UTF-8.
const char* CharacterLocale();

// The print spooler `lp` found on PATH, fed through a pipe; its own output goes nowhere.
bool SpoolerOpen();
bool SpoolerWrite(std::string_view bytes);
// Printed when every byte went in and lp ended with 0. With whole false, lp is stopped at once.
PrintEnd SpoolerClose(bool whole = true);
// How long a write to the spooler, or the wait for its end, may go without progress (30 s
// unless a test sets it).
void SetSpoolerPatience(std::chrono::milliseconds limit);

}  // namespace platform
