// Pieces of the shared platform that the backends use. Internal to platform/.
#pragma once

#include <chrono>
#include <string_view>

#include <sys/types.h>

#include "platform/platform.h"

namespace platform {

void ResetHeapCounters();

// The locale name for character handling: "" (the environment's own) when the system has the
// locale that the environment names, or when that one does not ask for UTF-8; "C.UTF-8" when it
// names a UTF-8 locale that is not installed, so that a UTF-8 terminal still gets UTF-8.
const char* CharacterLocale();

// The print spooler `lp` found on PATH, fed through a pipe.
// Its standard output and standard error are kept for the answer; a start that fails gives the
// error.
bool SpoolerOpen(PrinterAnswer& answer);
bool SpoolerWrite(std::string_view bytes);
// Printed when every byte went in and lp ended with 0. With whole false, lp is stopped at once.
PrintEnd SpoolerClose(bool whole, PrinterAnswer& answer);
// The spooler's answer read from what it wrote on its standard output and its standard error.
PrinterAnswer SpoolerAnswer(std::string_view output, std::string_view errors);
// How long a write to the spooler, or the wait for its end, may go without progress (30 s
// unless a test sets it).
void SetSpoolerPatience(std::chrono::milliseconds limit);

// What an ending signal must undo before the program ends, besides giving the terminal back: the
// spooler's process group still reading a printout is killed, so that no cut printout is ever
// submitted, a temporary file being prepared is removed, and a file whose append is not yet
// whole on the disk is cut back to the end it had. The notes are kept in fixed storage
// so that the handler does only what is safe in a signal handler (kill, unlink, ftruncate).
void NoteSpoolerGroup(pid_t group);             // 0: no spooler runs
void NoteTemporaryFile(std::string_view path);  // empty: none is being prepared
void NoteAppending(int fd, off_t end);          // fd -1: none is being appended to
void UndoOnEndingSignal();                      // safe in a signal handler

}  // namespace platform
