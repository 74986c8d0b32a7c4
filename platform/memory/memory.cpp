// The memory backend: the grid stays in memory, keys come from a script, the clock moves only
// while a key wait pauses.
#include <algorithm>
#include <cerrno>
#include <deque>

#include "platform/internal/backend.h"
#include "platform/internal/screen_state.h"
#include "platform/internal/shared.h"
#include "platform/memory/memory.h"

namespace platform {

namespace {
struct ScriptedKey {
    KeyEvent key;
    long dueAt = 0;  // hundredths since the reset at which the key is there
};

// Kept as one object so that Reset can replace all of it in a single assignment.
struct MemoryMachine {
    std::deque<ScriptedKey> keys;
    // Hundredths gathered by PushPause, which the next PushKey uses up.
    long pendingPause = 0;
    long lastDue = 0;
    long elapsed = 0;
    long wakeups = 0;
    long lateWakeUps = 0;
    long startOfDay = 10L * 360000;  // 10:00:00.00
    CalendarDay date{1998, 3, 5};
    memory::PrinterMode printerMode = memory::PrinterMode::Works;
    bool printerOpen = false;
    // Set by a failed write and kept until the next PrinterOpen, so that the close reports the
    // failure too.
    bool printerFailed = false;
    // The bytes of the print still going on; they join printed only when the close succeeds.
    std::string job;
    std::string printed;
    int jobs = 0;
    memory::KeyObserver keyObserver = nullptr;
    memory::PrinterObserver printerObserver = nullptr;
    int writes = 0;
    // What the printer's spooler says of each print, on its standard output and standard error,
    // and its error when it cannot start.
    std::string spoolerOutput;
    std::string spoolerErrors;
    int startError = ENOENT;
    std::vector<memory::ProgramRun> runs;
} machine;

// Looking at the front is enough, because PushKey never gives a key an earlier moment than the one
// before it.
bool HeadDue() { return !machine.keys.empty() && machine.keys.front().dueAt <= machine.elapsed; }
}  // namespace

void Start() {}
void Finish() {}

namespace backend {
void HandOver() {}
void TakeBack() {}
void ProgramRan(const std::string& path, const std::vector<std::string>& arguments, int result) {
    machine.runs.push_back(memory::ProgramRun{path, arguments, result});
}
void Shutdown() {}
int KeyInputFd() { return -1; }
bool EscapeTyped(int& askAgainMs) {
    askAgainMs = -1;
    // Keys lie in order of dueAt, so the search ends at the first one not yet due: an Esc scripted
    // for later is not seen early.
    for (auto k = machine.keys.begin(); k != machine.keys.end() && k->dueAt <= machine.elapsed; ++k)
        if (k->key.charCode == 27) {
            // Erasing invalidates k, so the loop is left at once. One call takes one Esc.
            machine.keys.erase(k);
            return true;
        }
    return false;
}
}  // namespace backend

bool KeyPressed() { return HeadDue(); }

KeyEvent ReadKey() {
    while (!HeadDue()) WaitForKey(NoDeadline);
    const KeyEvent key = machine.keys.front().key;
    machine.keys.pop_front();
    return key;
}

// The clock jumps to the deadline (plus the late wake-ups) or to the moment the next key is
// there, whichever comes first.
void WaitForKey(int hundredths) {
    // The observer may push keys, so emptiness is tested again after it. An empty script throws
    // even when the wait has a deadline.
    if (machine.keys.empty() && machine.keyObserver) machine.keyObserver();
    if (machine.keys.empty()) throw memory::KeysExhausted{};
    ++machine.wakeups;
    long until = std::max(machine.keys.front().dueAt, machine.elapsed);
    // A negative value means no deadline. With the clock at 100, a key due at 250, a wait of 50
    // and late wake-ups of 5, the clock stops at 155; a key due at 120 would stop it at 120.
    if (hundredths >= 0) until = std::min(until, machine.elapsed + hundredths + machine.lateWakeUps);
    machine.elapsed = until;
}

TimeOfDay GetTime() {
    // Wraps at midnight, while GetDate keeps its day. From 10:00:00.00, 6150 elapsed hundredths
    // make t 3606150, which reads 10:01:01.50.
    const long t = (machine.startOfDay + machine.elapsed) % (24L * 360000);
    return TimeOfDay{static_cast<int>(t / 360000), static_cast<int>(t / 6000 % 60), static_cast<int>(t / 100 % 60),
                     static_cast<int>(t % 100)};
}

CalendarDay GetDate() { return machine.date; }

bool PrinterOpen(PrinterAnswer& answer) {
    using memory::PrinterMode;
    answer = PrinterAnswer{};
    machine.job.clear();
    machine.printerFailed = false;
    switch (machine.printerMode) {
        case PrinterMode::CannotStart: answer.startError = machine.startError; return false;
        case PrinterMode::Spooler: machine.printerOpen = SpoolerOpen(answer); return machine.printerOpen;
        default: machine.printerOpen = true; return true;
    }
}

bool PrinterWrite(std::string_view bytes) {
    using memory::PrinterMode;
    if (!machine.printerOpen) return false;
    ++machine.writes;
    // Runs before the mode is looked at, so an observer that calls SetPrinter changes the outcome
    // of this very write.
    if (machine.printerObserver) machine.printerObserver();
    // The assignment yields true, so this both notes the failure and returns false.
    if (machine.printerMode == PrinterMode::WriteFails) return !(machine.printerFailed = true);
    if (machine.printerMode == PrinterMode::Spooler && !SpoolerWrite(bytes)) return !(machine.printerFailed = true);
    // In Spooler mode the bytes have already gone to lp here; the copy in job lets PrinterBytes
    // show them as well.
    if (machine.printed.size() + machine.job.size() + bytes.size() > memory::PrinterCap)
        throw memory::PrinterOverflow{};
    machine.job.append(bytes);
    return true;
}

PrintEnd PrinterClose(bool whole, PrinterAnswer& answer) {
    using memory::PrinterMode;
    answer = PrinterAnswer{};
    if (!machine.printerOpen) return PrintEnd::Failed;
    machine.printerOpen = false;
    PrintEnd end = !whole || machine.printerFailed || machine.printerMode == PrinterMode::Refuses ? PrintEnd::Failed
                                                                                                  : PrintEnd::Printed;
    if (machine.printerMode == PrinterMode::Spooler) {
        const PrintEnd spooled = SpoolerClose(whole, answer);
        // With the real spooler, the result is whatever SpoolerClose returned.
        if (end == PrintEnd::Printed || spooled != PrintEnd::Failed) end = spooled;
    } else {
        answer = SpoolerAnswer(machine.spoolerOutput, machine.spoolerErrors);
    }
    const bool ok = end == PrintEnd::Printed;
    // Any other end drops the job, leaving PrinterBytes and PrintJobs as they were.
    if (ok) {
        machine.printed += machine.job;
        ++machine.jobs;
    }
    machine.job.clear();
    return end;
}

namespace memory {

void Reset() {
    // Clears the observers, printer settings and recorded runs too. The calls below restore state
    // that lives outside machine.
    machine = MemoryMachine{};
    ResetScreenState(3);
    Screen().cursorShape = StartCursorShape;
    ResetHeapCounters();
    SetSpoolerPatience(std::chrono::seconds(30));
}

void PushKey(std::uint16_t keyCode) {
    const KeyEvent key = KeyEventOfCode(keyCode);
    // Counts from the last key's moment, or from now if that has passed. With the clock at 0, a
    // pause of 30 makes the next key due at 30, and one pushed right after it is also due at 30.
    // At clock 100, a new pause of 20 gives 120.
    const long base = std::max(machine.lastDue, machine.elapsed);
    machine.lastDue = base + machine.pendingPause;
    machine.pendingPause = 0;
    machine.keys.push_back(ScriptedKey{key, machine.lastDue});
}

void PushKeys(std::initializer_list<std::uint16_t> keyCodes) {
    for (auto k : keyCodes) PushKey(k);
}

void PushText(std::string_view cp850) {
    // A plain char may be signed: without the cast, 87h could widen to FF87h and no longer be a
    // character code below 256.
    for (char c : cp850) PushKey(static_cast<std::uint8_t>(c));
}

void PushPause(int hundredths) { machine.pendingPause += hundredths; }
std::size_t KeysLeft() { return machine.keys.size(); }
void SetKeyObserver(KeyObserver observer) { machine.keyObserver = observer; }

void SetTime(TimeOfDay time) {
    // Taking elapsed off makes GetTime show the given time now, without moving the clock that key
    // moments are measured on. The result may be negative: midnight set at elapsed 500 stores
    // -500, and GetTime's sum is 0.
    machine.startOfDay = ((time.hour * 60L + time.minute) * 60 + time.second) * 100 + time.hundredths - machine.elapsed;
}
void SetDate(CalendarDay date) { machine.date = date; }
long ElapsedHundredths() { return machine.elapsed; }
long Wakeups() { return machine.wakeups; }
void SetLateWakeUps(int hundredths) { machine.lateWakeUps = hundredths; }

void SetPrinter(PrinterMode mode) { machine.printerMode = mode; }
void SetPrinterAnswer(std::string_view output, std::string_view errors) {
    machine.spoolerOutput = output;
    machine.spoolerErrors = errors;
}
void SetPrinterStartError(int error) { machine.startError = error; }
const std::string& PrinterBytes() { return machine.printed; }
int PrintJobs() { return machine.jobs; }
int PrinterWrites() { return machine.writes; }
void SetPrinterObserver(PrinterObserver observer) { machine.printerObserver = observer; }
void SetPrinterPatience(std::chrono::milliseconds limit) { SetSpoolerPatience(limit); }

const std::vector<ProgramRun>& ProgramRuns() { return machine.runs; }

// Each cell is two bytes, character then attribute. With 80 columns, column 3 of row 2 has its
// character at offset 164 and its attribute at 165. Coordinates are not checked here.
std::uint8_t CharAt(int column, int row) { return ScreenMemory()[((row - 1) * ScreenColumns() + (column - 1)) * 2]; }
std::uint8_t AttrAt(int column, int row) {
    return ScreenMemory()[((row - 1) * ScreenColumns() + (column - 1)) * 2 + 1];
}
std::string TextAt(int column, int row, int count) {
    std::string s;
    // Cut at the right edge rather than running into the next row: 10 cells from column 78 of 80
    // give 3 characters.
    for (int i = 0; i < count && column + i <= ScreenColumns(); ++i)
        s.push_back(static_cast<char>(CharAt(column + i, row)));
    return s;
}
std::string RowText(int row) { return TextAt(1, row, ScreenColumns()); }

CursorLook CursorLookNow() {
    const auto shape = GetCursorShapeValue();
    // The hidden bit is tested first, since the rest of the shape may still be the underline's:
    // 2607h is Hidden, not Block.
    if (shape & 0x2000) return CursorLook::Hidden;
    return shape == StartCursorShape ? CursorLook::Underline : CursorLook::Block;
}

}  // namespace memory
}  // namespace platform
