// The platform: everything the system asks of the machine, behind one narrow seam.
//
// The screen is our own grid of cells (code page 850 character byte, attribute byte), row after
// row as on the PC text screen; the current output window, the cursor and the text attribute are
// kept here too. Which backend presents the grid and delivers the keys is decided at link time:
// `vort_platform_terminal` for people (ncursesw), `vort_platform_memory` for tests,
// `vort_platform_console` for the installer (standard output only, no screen). Nothing above
// this header knows which one runs.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---------------------------------------------------------------- start and end
// For a command that runs without the screen (the batch, the map): an ending signal (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT) first undoes what it undoes for the full-screen program (a new
// file not yet named is removed), then ends the program as the signal does; and a file-size
// limit makes a write fail with EFBIG rather than kill the program.
void GuardCommand();

// Starts the backend (the terminal: locale, curses, raw mode, signal handlers). Idempotent.
void Start();
// Gives the terminal back, leaving the last screen readable. Idempotent.
void Finish();

// ---------------------------------------------------------------- text screen
constexpr int MaxColumns = 80;
constexpr int MaxRows = 25;

// The cell grid: ScreenColumns() * ScreenRows() cells of two bytes, row after row.
std::uint8_t* ScreenMemory();
int ScreenColumns();
int ScreenRows();

// Video mode: 3 is 80 x 25 colour text, 7 monochrome, 0 and 1 the 40-column modes.
int VideoMode();
void SetVideoMode(int mode);  // a text mode: the grid takes its columns and is cleared

// ---------------------------------------------------------------- output window and cursor
// Corners of the current output window, 0-based screen columns and rows.
struct WindowCorners {
    std::uint8_t left = 0, top = 0, right = MaxColumns - 1, bottom = MaxRows - 1;
};
// Sets the output window by 1-based screen corners; refused (false, nothing changes) unless
// 1 <= x1 <= x2 <= columns and 1 <= y1 <= y2 <= rows. On success the cursor goes to (1, 1).
bool SetWindow(int x1, int y1, int x2, int y2);
WindowCorners GetWindowCorners();
void SetWindowCorners(WindowCorners corners);  // written directly, unchecked

// The cursor, 1-based relative to the output window. A move outside the window does nothing.
void GotoXY(int column, int row);
int WhereX();
int WhereY();

std::uint8_t TextAttr();
void SetTextAttr(std::uint8_t attr);

// Fills the output window with blanks in the text attribute; the cursor goes to (1, 1).
void ClearOutputWindow();

// Cursor shape: first scan line in the high byte, last in the low byte; 2000h hides it.
std::uint16_t GetCursorShapeValue();
void SetCursorShapeValue(std::uint16_t shape);

// ---------------------------------------------------------------- console text
// Writes text (code page 850) at the cursor in the text attribute inside the output window; CR LF
// or LF moves to column 1 of the next row, scrolling the window up at its bottom; a line that
// reaches the right side wraps.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);
// Reads a line with echo; Backspace removes the last character; Enter ends it.
std::string ConsoleReadLine();

// ---------------------------------------------------------------- keyboard
struct KeyEvent {
    std::uint8_t charCode = 0;
    std::uint8_t scanCode = 0;
};
// The number of a key event: its character code (1 to 255), or 256 + its scan code when the
// character code is 0.
constexpr std::uint16_t KeyEventCode(KeyEvent key) {
    return key.charCode != 0 ? key.charCode : static_cast<std::uint16_t>(256 + key.scanCode);
}
// The key event of such a number.
constexpr KeyEvent KeyEventOfCode(std::uint16_t code) {
    if (code < 256) return KeyEvent{static_cast<std::uint8_t>(code), 0};
    return KeyEvent{0, static_cast<std::uint8_t>(code - 256)};
}
// The scan codes of the letter keys A to Z of the PC keyboard, in alphabetical order.
inline constexpr std::uint8_t LetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
bool KeyPressed();   // never waits
KeyEvent ReadKey();  // waits for a key when none is there
// The key wait: shows what the grid holds, then sleeps until input arrives (a key, a new size of
// the terminal, a signal) or the time of day's hundredths have moved on `hundredths` times;
// NoDeadline sleeps until input. It may return early; the caller looks at the keys and the
// clock again. The memory backend moves its clock on to the deadline or the next key instead.
constexpr int NoDeadline = -1;
void WaitForKey(int hundredths);

// ---------------------------------------------------------------- clock and date
struct TimeOfDay {
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct CalendarDay {
    int year = 1998, month = 1, day = 1;
};
TimeOfDay GetTime();
CalendarDay GetDate();

// ---------------------------------------------------------------- text files
// A text file bound to a name. Writes are gathered and reach the file in one write when it is
// closed, so that an entry appended to a log is whole or absent. Only a regular file is ever
// opened: a folder, a pipe, a socket or a device of that name (or a link to one) is refused at
// once, never waited on. A file closes itself when it goes, whatever way out its owner takes.
// Reading takes the file in pieces of ReadPiece bytes, up to the size it had when it was opened,
// so that memory stays the same whatever the file's size. Opening for appending, and the size
// taken at opening for reading, hold the file's advisory lock, so that an append is never
// half-seen by a reader.
constexpr std::size_t ReadPiece = 64 * 1024;
struct TextFile {
    std::string name;
    int fd = -1;
    enum class Mode { Closed, Reading, Writing, Replacing, Scratch } mode = Mode::Closed;
    std::string pending;     // bytes written, not yet on the file
    std::string readBuffer;  // the piece of the file being read
    std::size_t readPos = 0;
    std::string line;            // when reading: the line handed back, when it is not in readBuffer
    std::uint64_t size = 0;      // when reading: the file's size at opening; no byte beyond it is read;
                                 // when appending: the size under the lock, where a failed write is cut back to
    std::uint64_t readDone = 0;  // when reading: bytes of the file taken into readBuffer so far
    std::string sizeTail;        // when reading: the last (at most 128) bytes below size
    std::string newName;  // when replacing: the new file, which takes the name at close; a scratch file's own name
    int error = 0;        // the last failure's system error number, 0 when none
    // When replacing: whether a folder that refuses a new file lets an existing file of the name
    // be rewritten where it lies (a failed write may then leave it cut); if not, the replacing
    // fails with the folder's reason and the old file stays as it was.
    bool rewriteInPlace = true;

    TextFile() = default;
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();
};
// The error of an open refused because the name is there but is not a regular file (a pipe, a
// socket, a device); a folder gives EISDIR.
constexpr int NotRegularFile = EINVAL;

// Whether the folder that holds the named file (the current folder, for a name without one) has
// been removed, as another program may do while this one runs: why a file there is missing and
// none can be made.
bool FolderRemoved(std::string_view fileName);

void AssignFile(TextFile& file, std::string_view name);
bool ResetFile(TextFile& file);    // open for reading
bool RewriteFile(TextFile& file);  // create, or empty, for writing
// Opens an existing file for appending (fails when it is missing). A file that ends with
// characters 26 (an end-of-file mark, among its last 128 bytes) is first cut before them; a
// character 26 that other text follows stays, with that text, and the new text goes after it.
bool AppendFile(TextFile& file);
// Opens a new file that replaces the named one when it is closed: the text goes to a new file
// in the same folder, which then takes the name in one rename. The name so holds either the old
// file or the whole new one, never part of it, and a link of that name is replaced rather than
// written through. Where the folder refuses a new file (the user may not write it), an existing
// regular file of that name is rewritten where it lies, and cut to the new text at close, unless
// the file's rewriteInPlace is false. The new file's name is the name's own, cut short enough
// that it and ".<pid>.tmp" make a legal name. A new
// file takes the text a piece at a time as it is written, so that a long text costs no more
// memory than a short one; an ending signal removes it.
bool ReplaceFile(TextFile& file);
// Opens a scratch file beside the named one: a new file of this process's own name (removed by an
// ending signal), written a piece at a time as ReplaceFile's new file is, that never takes the
// name; closing it removes it.
bool ScratchFile(TextFile& file);
// Adds to the end of the named file (created when missing) the head, then everything written to
// the scratch file, which is then removed. Whole or not at all: under the file's exclusive lock
// and on the disk before it gives true; a failure, or an ending signal meanwhile, cuts the file
// back to the end it had. False with the error kept in file.
bool AppendScratch(TextFile& file, std::string_view head, TextFile& scratch);
bool WriteText(TextFile& file, std::string_view text);
bool WriteLineEnd(TextFile& file);  // CR LF
// Reads one line, ended by CR LF, LF or the end; at most maxLength characters are kept, the
// rest of the line is skipped. Reading ends at the end of the file or at a character 26.
// The line is shown in the file's own memory, and stays valid until the next reading or the
// close. False, with the error kept, when the file could not be read or ended before its size.
bool ReadLine(TextFile& file, std::string_view& line, std::size_t maxLength = 255);
bool EndOfFile(const TextFile& file);
// Reads at once the next lines of a file open for reading that ReadLine would give unchanged:
// up to maxLines lines that lie in the piece being read, each of at most maxLength characters
// and ended by CR LF. Gives them as the file holds them, line ends included (valid until the
// next reading or the close), and their count; none when the next line is not such a
// line, which is then read with ReadLine.
std::string_view ReadPlainLines(TextFile& file, std::size_t maxLines, std::size_t maxLength, std::size_t& count);
// On a file open for reading: removes from the file what was read, under its lock, keeping what
// lies beyond it (moved to its start): what was appended since, and, when a character 26 ended
// the reading, what follows that character (the character itself goes with what was read). When
// an append cut the file at that character 26 meanwhile, what it appended is kept. False, the
// file untouched, when it was replaced or no longer holds what was read.
bool RemoveReadPart(TextFile& file);
// Writes what is pending; false when that fails, and then the file is as it was before it was
// opened (an append is taken back, a replacement is dropped).
bool CloseFile(TextFile& file);

// ---------------------------------------------------------------- printer
// The printer PRN. Open fails when the spooler cannot be started; Close tells whether the
// whole printout reached it (a failed write or a refusing spooler is a failed print). A spooler
// that takes nothing for 30 seconds, or does not end within them, is given up, and so is one
// the user stops with Esc meanwhile; other keys typed meanwhile wait for after the print. A
// printout that is not whole (its source could not be read) is closed with whole false: the
// spooler is then stopped before it can print any of it.
enum class PrintEnd { Printed, Failed, Cancelled, TimedOut };
// What the spooler said of a print: the job's request id that it wrote on its standard output
// ("PDF-3" of "request id is PDF-3 (1 file(s))", in whatever language), empty when it named none;
// the first line it wrote on its standard error, as it wrote it (the locale's character set);
// and, when it could not be started, the system's error (ENOENT: no lp on PATH).
struct PrinterAnswer {
    std::string requestId;
    std::string complaint;
    int startError = 0;
};
bool PrinterOpen(PrinterAnswer& answer);
bool PrinterWrite(std::string_view bytes);
PrintEnd PrinterClose(bool whole, PrinterAnswer& answer);

// ---------------------------------------------------------------- programs and environment
// Starts a program (no shell, not looked up on PATH unless the name holds no "/") with its
// arguments and waits for its end. The terminal is handed over and taken back around it.
// Returns 0 when it could be started, else the system's error number.
int RunProgram(const std::string& path, const std::vector<std::string>& arguments);
// Whether a program file is safe to run on the user's behalf: a regular file (not a link) owned
// by the user or by root, writable by neither its group nor others, in a folder that others
// cannot write unless it is sticky and the user's own; nobody else can have put it there.
bool SafeToRun(const std::string& path);
std::optional<std::string> GetEnvironment(const std::string& name);
// The executable's absolute path, and the directory part of a path: up to and including the
// last "/", "\" or ":"; empty when it has none.
std::string ProgramPath();
std::string DirectoryPart(std::string_view path);

// ---------------------------------------------------------------- modules
// A module is a part of the program kept in a shared object of its own, so that the heavy
// libraries it needs (cairo for the map's pictures, PROJ for coordinate systems) are loaded only
// by a command that uses it, never at every start of the form. A module `NAME` is the file
// "NAME.so" (built by the CMake function `vort_module`) and has one entry: the function
// "NAME_entry", defined as `VORT_MODULE_ENTRY(NAME_entry) { return &table; }`, which returns the address of the module's own
// table of functions (a record its header declares, shared with the caller).
using ModuleEntry = const void* (*)();
#define VORT_MODULE_ENTRY(entry)                                           \
    extern "C" __attribute__((visibility("default"))) const void* entry(); \
    extern "C" __attribute__((visibility("default"))) const void* entry()
// The places a module is looked for by a program at programPath, in order: the modules' folder
// of its installation beside its folder of programs (PREFIX/lib/<arch>/vort beside PREFIX/bin by
// default), then, for a program in the build tree, the lib/vort the build puts beside it. Only
// the program's own folder is looked at: never the current folder, PATH or the environment.
std::vector<std::string> ModulePlaces(const std::string& programPath, std::string_view name);
// Opens the module `name` from the first of its places that holds it and returns its entry;
// nullptr when none could be opened, with why set to the places tried and the loader's reason.
// An opened module stays loaded until the program ends; opening it again costs nothing.
ModuleEntry OpenModule(std::string_view name, std::string& why);
// The same from one file, with the entry named entryName.
ModuleEntry OpenModuleFile(const std::string& path, const std::string& entryName, std::string& why);

// ---------------------------------------------------------------- standard output, errors
// Writes code page 850 text to standard output in the locale's encoding (UTF-8 under a UTF-8
// locale). Returns 0 or the system's error number.
int StdoutWrite(std::string_view cp850);
int StderrWrite(std::string_view cp850);  // the same, to standard error
int StdoutFlush();
// The same text in the locale's character set, and writing bytes so made as they are; for text
// made ahead of its writing (by several threads at once). Returns 0 or the system's error number.
std::string TextInLocale(std::string_view cp850);
int StdoutWriteBytes(std::string_view bytes);
int StderrWriteBytes(std::string_view bytes);
// UTF-8 text (what a file gave, to be passed on as it is) in the locale's character set: the same
// bytes under a UTF-8 locale; "?" for a character the character set has no place for, or a byte
// that is no character, each counted in `unplaced`.
std::string Utf8InLocale(std::string_view utf8, std::size_t& unplaced);
// Text in the locale's character set that a user gave (an argument, a file name) as code page
// 850, to be quoted in a message: "?" for a character code page 850 lacks or a byte that is no
// character. Under an ASCII locale (C, POSIX) it is read as UTF-8.
std::string TextFromLocale(std::string_view text);
// The processors this process may run on (at least 1).
unsigned AvailableProcessors();
// Why a system call failed, in the short Portuguese words of the warning boxes ("Disco cheio",
// "Acesso negado", ...), code page 850; "Erro NNN do sistema" for a number it has no words for.
std::string SystemErrorText(int error);
// The same for a failure met while reading: a transfer that failed is told as a reading's ("Erro de
// leitura do disco"), every other error as SystemErrorText tells it.
std::string ReadErrorText(int error);
// The run-time error report: gives the terminal back, writes
// "Runtime error NNN at XXXX:XXXX." CR LF to standard output and ends with exit code NNN.
[[noreturn]] void RuntimeError(int code);

// ---------------------------------------------------------------- dynamic memory
// The system's own heap (windows, saved cells, titles, menu items): at most HeapLimit bytes in
// use; a request beyond it, or one the machine refuses, ends the program with run-time error 203.
constexpr std::size_t HeapLimit = 64 * 1024;
void* GetMem(std::size_t size);
void FreeMem(void* block, std::size_t size);
std::size_t HeapInUse();
std::size_t HeapPeak();

}  // namespace platform
