// Turning what a terminal sends into the PC's key events (character code, scan code).
//
// Two roads lead here. Keys that the terminal description knows arrive from curses as key
// numbers, and are named with keyname(): KeyFromCursesName maps those names. Everything else
// arrives as bytes: letters (UTF-8), control characters and the raw ESC [ / ESC O sequences that
// the terminal description lacks; a KeyDecoder turns them into key events. Nothing here touches
// the terminal, so both are plain functions of their input.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

// The keys without a character: function keys and the cursor block.
enum class PcKey {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home,
    Up,
    PgUp,
    Left,
    Right,
    End,
    Down,
    PgDn,
    Ins,
    Del,
};

// Modifier bits as the xterm family counts them (the parameter of ESC [ 1 ; m X is 1 + these).
constexpr int ModShift = 1;
constexpr int ModAlt = 2;
constexpr int ModCtrl = 4;

// The PC's event for a key held with modifiers. Alt wins over Ctrl, Ctrl over Shift, as on the
// PC; Shift changes nothing on the cursor block. Empty when the PC has no code for it.
std::optional<KeyEvent> PcKeyEvent(PcKey key, int modifiers);

// The event of a typed character: a code page 850 code (1-255) with the scan code of its key on
// the PC keyboard where it has one. Code 0 (Ctrl-@) gives the scan code of the 2 key alone;
// DEL and ^H are both Backspace.
KeyEvent CharKeyEvent(std::uint8_t code);

// Alt with a letter or a digit key, or empty.
std::optional<KeyEvent> AltKeyEvent(std::uint8_t ascii);

// How the terminal numbers its shifted function keys. The xterm family sends modifier
// parameters (ESC [ 1 ; 2 P); the Linux console and rxvt send Shift-F1 to Shift-F10 as the keys
// F11 to F20 (ESC [ 23 ~ to ESC [ 34 ~).
enum class KeyDialect { Xterm, LinuxConsole };
KeyDialect DialectOfTerm(std::string_view term);

// The event of a key that curses decoded, by its keyname() ("KEY_UP", "KEY_F(29)", "kLFT5").
// Empty for names without a PC key (they are dropped).
std::optional<KeyEvent> KeyFromCursesName(std::string_view name, KeyDialect dialect);

// The decoder of raw bytes. Bytes go in one at a time; a key comes out as soon as its last byte
// is in. A lone ESC cannot be told from the start of a sequence until the terminal has been quiet
// for a short while: the caller says so with KeyDecoderQuiet, which finishes what is pending (ESC
// alone is the Esc key, ESC O alone is Alt-O, an unfinished sequence is dropped).
struct KeyDecoder {
    enum class State { Ground, Escape, Csi, LinuxFunction, Ss3, Utf8 } state = State::Ground;
    KeyDialect dialect = KeyDialect::Xterm;
    char sequence[16]{};  // parameter and intermediate bytes of the sequence being read
    int length = 0;
    bool overlong = false;  // the sequence outgrew the buffer: it is read to its end and dropped
    char32_t codePoint = 0;
    int continuationLeft = 0;
};

void KeyDecoderFeed(KeyDecoder& decoder, std::uint8_t byte, std::vector<KeyEvent>& keys);
void KeyDecoderQuiet(KeyDecoder& decoder, std::vector<KeyEvent>& keys);
bool KeyDecoderPending(const KeyDecoder& decoder);

}  // namespace platform
