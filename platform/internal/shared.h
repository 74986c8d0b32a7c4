// Pieces of the shared platform that the backends use. Internal to platform/.
#pragma once

#include <string_view>

namespace platform {

void ResetHeapCounters();

// The locale name for character handling: "" (the environment's own) when the system has the
// locale that the environment names, or when that one does not ask for UTF-8; "C.UTF-8" when it
// names a UTF-8 locale that is not installed, so that a UTF-8 terminal still gets UTF-8.
const char* CharacterLocale();

// The print spooler `lp` found on PATH, fed through a pipe; its own output goes nowhere.
bool SpoolerOpen();
bool SpoolerWrite(std::string_view bytes);
bool SpoolerClose();  // true when every byte went in and lp ended with 0

}  // namespace platform
