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
// DEL and ^H are both Backspace, CR and LF both Enter.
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

// Alt with a key, as ESC ESC before its sequence asks: the PC's Alt code where it has one
// (letters, digits, - and =, Enter, Esc, Backspace, Tab, the function keys and the cursor block),
// else the key itself.
KeyEvent WithAlt(KeyEvent key);

// The decoder of raw bytes. Bytes go in one at a time; a key comes out as soon as its last byte
// is in. A lone ESC cannot be told from the start of a sequence until the terminal has been quiet
// for a short while: the caller says so with KeyDecoderQuiet, which finishes what is pending (ESC
// alone is the Esc key, ESC O alone is Alt-O, an unfinished sequence is dropped).
//
// ESC before a letter or a digit is Alt with it, before another printable character that
// character alone, before a CSI or SS3 sequence after ESC ESC (rxvt's Alt) that key with Alt.
// Before ESC, Enter, Tab, Backspace, another control or a non-ASCII character the ESC is the Esc
// key and the key after it counts too: tmux and screen hold a lone Esc back and hand it over in
// one read with the key typed after it.
//
// Control sequences are read by their grammar (parameter bytes 30h-3Fh, intermediates 20h-2Fh, a
// final byte 40h-7Eh; rxvt ends its shifted keys with "$"), and an unknown one is dropped whole.
// String sequences (ESC ] ESC P ESC X ESC ^ ESC _, up to ESC \ or BEL) and mouse reports are
// answers of the terminal, never keys: they are read to their end and dropped.
struct KeyDecoder {
    enum class State {
        Ground,
        Escape,
        Csi,
        LinuxFunction,
        Ss3,
        Utf8,
        StringStart,   // ESC and a string introducer: a string, or Alt with that key
        String,        // inside a string sequence
        StringEscape,  // an ESC inside a string sequence: its end, or a new sequence
        MouseBytes,    // the three bytes of a mouse report after ESC [ M
    } state = State::Ground;
    KeyDialect dialect = KeyDialect::Xterm;
    // The terminal description's mouse key is ESC [ <: after curses has read it, the report's
    // parameters and final byte follow as bytes.
    bool mouseSgr = false;
    // An ESC came before the ESC being read: Alt with the key that its sequence names, else the
    // Esc key.
    bool alt = false;
    char sequence[16]{};  // parameter and intermediate bytes of the sequence being read
    int length = 0;
    bool overlong = false;        // the sequence outgrew the buffer: it is read to its end and dropped
    bool intermediate = false;    // the sequence has an intermediate byte
    std::uint8_t introducer = 0;  // the byte after ESC that began a string sequence
    char32_t codePoint = 0;
    int bytesLeft = 0;  // UTF-8 continuation bytes, or mouse report bytes, still to come
};

void KeyDecoderFeed(KeyDecoder& decoder, std::uint8_t byte, std::vector<KeyEvent>& keys);
void KeyDecoderQuiet(KeyDecoder& decoder, std::vector<KeyEvent>& keys);
bool KeyDecoderPending(const KeyDecoder& decoder);
// Forgets whatever is half read; the dialect and the mouse setting stay.
void KeyDecoderReset(KeyDecoder& decoder);
// A key that curses decoded, by its keyname(). An ESC pending before it was its Alt prefix; the
// rest of a mouse report that curses leaves behind is read and dropped.
void KeyDecoderCursesKey(KeyDecoder& decoder, std::string_view name, std::vector<KeyEvent>& keys);

}  // namespace platform
