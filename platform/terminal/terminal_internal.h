// The pieces of the terminal backend that its units share. Internal to platform/.
//
// terminal.cpp starts and ends curses, hands the terminal over and takes it back, and catches
// the signals; terminal_screen.cpp presents the cell grid; terminal_keys.cpp turns input into
// key events; terminal_caps.cpp reads the terminal description.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/terminal/keydecode.h"

struct screen;

namespace platform::terminal {

struct TerminalState {
    bool started = false;   // Start ran and Finish did not
    bool inCurses = false;  // curses mode: false while another program has the terminal
    struct screen* screen = nullptr;
    std::FILE* tty = nullptr;  // /dev/tty, or null when standard input and output serve
    int inputFd = 0;
    int wakeFd = -1;  // readable when a signal handler has something for the key wait
    KeyDialect dialect = KeyDialect::Xterm;
    // The terminal's modes as the shell left them, and as the program runs it.
    bool haveModes = false;
    termios shellMode{}, programMode{};
};
TerminalState& Term();
// Empties the signal handlers' notification once the key wait has woken on it.
void DrainWake();
// Waits up to this long for the terminal to report a new size.
void WaitForNewSize(int milliseconds);
// Gives the terminal back and ends the program with this signal's default action.
[[noreturn]] void EndWithSignal(int signal);

// Set by the signal handlers: the terminal was suspended or resized behind our back, and must
// be drawn anew from scratch.
extern volatile std::sig_atomic_t redrawPending;
// Set when the terminal changed its size: curses must be asked (it answers with KEY_RESIZE).
extern volatile std::sig_atomic_t resizePending;

// ---------------------------------------------------------------- the screen
// Prepares colours and characters once curses is on; true when the terminal has colours.
bool SetUpScreen();
// Brings the terminal up to date with the grid: changed cells only, one update at the end.
void Present();
// Forgets what the terminal shows, so that the next Present draws every cell.
void ForgetShown();
// Whether the terminal holds the 80 x 25 grid; while it does not, keys wait in their queue.
bool LargeEnough();
// Gives the terminal its own cursor style back (before leaving curses mode).
void ResetCursorStyle();
// After endwin: gives the terminal its own size back where the program made it grow, writes the
// last grid as plain text on the normal screen, then shows the cursor. The bytes are prepared at
// each update of the terminal, so that a signal handler may call it.
void WriteLastScreen();
// From a signal handler, in place of endwin: leaves the program's modes and the alternate screen
// with bytes prepared at start, then writes the last screen.
void WriteLeaveAndLastScreen();
// From the stop signal's handler: leaves the program's modes; and after the stop takes them again.
void WriteSuspend();
void WriteResume();
// In a terminal smaller than the grid that takes window-size requests (by its description, then
// by its type): asks it to grow to the grid's size and waits briefly for its answer. Its own size
// is given back at the end while it is still at the size asked for; a size the user chose since
// stays.
void AskForGridSize();

// ---------------------------------------------------------------- the keys
void ResetKeys();
// Bytes the terminal sent before curses reads its input (keys typed while the program waited for
// an answer of the terminal): decoded into the key queue.
void TakeTypedAhead(std::string_view bytes);

// ---------------------------------------------------------------- the terminal's type
// The terminal's type by its answer to the Secondary Device Attributes request (the first number
// of ESC [ > type ; version ; ... c), waited for briefly; UnknownTerminalType without an answer.
// Keys typed meanwhile are kept.
constexpr int UnknownTerminalType = -1;
int AskTerminalType();
// Whether a terminal of this type takes a request to change its size and survives it: one that
// answers as a VT100 (type 0, PuTTY's answer) or does not answer is not asked.
constexpr bool TypeTakesSizeRequests(int type) { return type > 0; }

// ---------------------------------------------------------------- Alt keys
// Terminals of the xterm family may send Alt with a key as the key's character with the eighth
// bit set; private mode 1036 asks for ESC before the key instead. The terminal's own setting is
// saved when the mode is asked for and given back on every way out (end, run-time error,
// signals, suspend, another program). The bytes are fixed and the choice of terminal made once
// at start, so that a signal handler may give the setting back.
void PrepareAltKeys(const char* term, int fd);
// Saves the terminal's setting and asks for ESC before Alt keys; does nothing while asked.
void AskAltAsEscape();
// Gives the saved setting back; does nothing when it is not asked. Only write(2): safe in a
// signal handler.
void GiveAltBack();

// ---------------------------------------------------------------- the keypad
// Keeps the numeric keypad in numeric mode while curses has the cursor keys in application mode:
// the current description's keypad string asks for numeric mode in place of application mode.
// st (TERM st or st-...), whose editing keys change with the keypad's mode, keeps its own.
void KeepKeypadNumeric(const char* term);

// ---------------------------------------------------------------- the terminal description
// Whether the terminal curses opened can address the cursor: its description only, read by
// curses when it opened the terminal.
bool CanAddressCursor();
// Strings of the current terminal's description; empty when it lacks them.
std::string CursorStyleString(int style);  // DECSCUSR: 2 steady block, 4 steady underline
std::string CursorStyleResetString();      // Se, or the style 0 where only Ss is known
std::string CapabilityString(const char* name);
// The terminal's move of the cursor to column 1 of a row (0-based); empty when it has none.
std::string CursorToRowString(int row);
// Whether the terminal takes colour numbers as red, green and blue (its description says RGB, or
// it has more than 256 colours).
bool DirectColours();
// Whether the terminal is an xterm-compatible emulator, which takes window-size requests.
bool WindowSizeRequests();
// Writes bytes straight to the terminal, after curses has flushed its own output.
void WriteToTerminal(const char* bytes, std::size_t size);
inline void WriteToTerminal(const std::string& bytes) { WriteToTerminal(bytes.data(), bytes.size()); }

}  // namespace platform::terminal
