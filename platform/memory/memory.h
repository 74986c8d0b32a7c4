// The memory backend of the platform, for tests: the cell grid without a terminal, a scripted
// key queue, a settable clock and date, and the printer's bytes. Files are real files (tests
// run in a temporary folder); programs are really started, and each run is recorded.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::memory {

// A fresh machine: mode 3, a blank grid in attribute 07h, the whole screen as output window,
// cursor at (1, 1), text attribute 07h, cursor shape 0607h, no keys, the clock at 10:00:00.00 on
// 05/03/1998, the printer working and empty, no program runs, the heap counters at zero.
void Reset();

// Key script. A key code below 256 is a character; from 256 on it is 256 + the scan code.
void PushKey(std::uint16_t keyCode);
void PushKeys(std::initializer_list<std::uint16_t> keyCodes);
void PushText(std::string_view cp850);  // one key per character
// The next key pushed after this is available only after this many hundredths of waiting.
void PushPause(int hundredths);
std::size_t KeysLeft();
// Called when a key wait finds the script used up, with the screen as the program left it; it
// may push further keys, and the wait goes on with them. Reset removes it.
using KeyObserver = void (*)();
void SetKeyObserver(KeyObserver observer);
// Thrown by a key wait that finds the script used up, so that a test never hangs.
struct KeysExhausted {};

void SetTime(TimeOfDay time);
void SetDate(CalendarDay date);
// Hundredths of a second the clock has moved on since the last Reset.
long ElapsedHundredths();
// Key waits since the last Reset that slept (each one a wake-up of the real program).
long Wakeups();
// Every key wait with a deadline wakes this many hundredths after it, as on a busy or stopped
// machine; a key still wakes it at once.
void SetLateWakeUps(int hundredths);

// The printer behind PRN.
enum class PrinterMode {
    Works,        // the bytes are kept in memory
    CannotStart,  // PrinterOpen fails, with the start error (ENOENT at Reset: no lp on PATH)
    WriteFails,   // every write fails
    Refuses,      // everything is accepted, but the print fails at close (like lp exiting 1)
    Spooler,      // the real spooler `lp` on PATH, as the terminal backend uses it
};
void SetPrinter(PrinterMode mode);
// What the printer's spooler writes on its standard output and its standard error at the close
// of each print (none at Reset), read as lp's own: "request id is PDF-3 (1 file(s))" names the
// job, the first line of the errors is its complaint. Not for the real spooler.
void SetPrinterAnswer(std::string_view output, std::string_view errors);
// The system's error of a printer that cannot start (PrinterMode::CannotStart).
void SetPrinterStartError(int error);
// The most the printer keeps, over all prints since the last Reset. A write beyond it throws
// PrinterOverflow, so that a print that never ends fails its test at once instead of eating
// the machine's memory.
constexpr std::size_t PrinterCap = 64 * 1024 * 1024;
struct PrinterOverflow : std::runtime_error {
    PrinterOverflow() : std::runtime_error("the memory printer is full: a print that never ends?") {}
};
const std::string& PrinterBytes();  // what reached the printer through successful prints
int PrintJobs();                    // successful prints
int PrinterWrites();                // writes to the printer, successful or not
// Called at each write to the printer, before it is taken: a print that is still going on.
// Reset removes it.
using PrinterObserver = void (*)();
void SetPrinterObserver(PrinterObserver observer);
// How long the spooler may go without progress before the print is given up (30 s at Reset).
void SetPrinterPatience(std::chrono::milliseconds limit);

struct ProgramRun {
    std::string path;
    std::vector<std::string> arguments;
    int result = 0;
};
const std::vector<ProgramRun>& ProgramRuns();

// Reading the grid back, 1-based screen coordinates.
std::uint8_t CharAt(int column, int row);
std::uint8_t AttrAt(int column, int row);
// The characters of a screen row from a column, count cells long (code page 850).
std::string TextAt(int column, int row, int count);
std::string RowText(int row);
// Whether the cursor is currently hidden, underline (normal) or block.
enum class CursorLook { Hidden, Underline, Block };
CursorLook CursorLookNow();

}  // namespace platform::memory
