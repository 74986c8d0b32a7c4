// Key events from curses key names and from raw terminal bytes.
#include "platform/terminal/keydecode.h"

#include <array>
#include <charconv>
#include <utility>

#include "platform/cp850.h"

namespace platform {

namespace {

// Scan codes of the function keys and the cursor block: alone (or with Shift, which the PC
// ignores on the cursor block), with Shift, with Ctrl, with Alt.
struct PcKeyCodes {
    std::uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<PcKeyCodes, 22> PcKeyTable = {{
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
}};

// The top row of the keyboard, 1 2 ... 9 0 - =, alone and with Shift.
constexpr std::string_view TopRow = "1234567890-=";
constexpr std::string_view TopRowShifted = "!@#$%^&*()_+";
constexpr std::uint8_t AltTopRowScan = 0x78;  // Alt-1; the rest of the row follows in order

// The other printable keys of the US layout: scan code, character alone, with Shift.
struct SymbolKey {
    std::uint8_t scan;
    char plain, shifted;
};
constexpr SymbolKey SymbolKeys[] = {{0x1A, '[', '{'}, {0x1B, ']', '}'},  {0x27, ';', ':'}, {0x28, '\'', '"'},
                                    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x33, ',', '<'}, {0x34, '.', '>'},
                                    {0x35, '/', '?'}, {0x39, ' ', ' '}};

constexpr KeyEvent Event(std::uint8_t charCode, std::uint8_t scanCode) { return KeyEvent{charCode, scanCode}; }
constexpr KeyEvent Scan(std::uint8_t scanCode) { return KeyEvent{0, scanCode}; }

constexpr KeyEvent BackspaceKey = Event(8, 0x0E);
constexpr KeyEvent EnterKey = Event(13, 0x1C);
constexpr KeyEvent EscKey = Event(27, 0x01);
constexpr KeyEvent ShiftTabKey = Scan(0x0F);

// The numeric keypad, NumLock on: what each key types, by the final byte of its ESC O sequence in
// application mode and by the name curses gives it. Numeric mode sends the characters themselves.
struct KeypadKey {
    char ss3Final;
    std::string_view cursesName;  // empty where curses has no name for it
    char shows;
};
constexpr KeypadKey KeypadKeys[] = {
    {'j', "kpMUL", '*'},  {'k', "kpADD", '+'},  {'l', "kpCMA", ','},      {'m', "kpSUB", '-'},  {'n', "kpDOT", '.'},
    {'o', "kpDIV", '/'},  {'p', "kpZRO", '0'},  {'q', "KEY_C1", '1'},     {'r', "kc2", '2'},    {'s', "KEY_C3", '3'},
    {'t', "kb1", '4'},    {'u', "KEY_B2", '5'}, {'v', "kb3", '6'},        {'w', "KEY_A1", '7'}, {'x', "ka2", '8'},
    {'y', "KEY_A3", '9'}, {'X', "", '='},       {'M', "KEY_ENTER", '\r'},
};
// The keypad's 5 with NumLock off has no key of its own on the PC: it types the 5 it shows
// (ESC [ G on the Linux console, ESC O E or ESC [ E in xterm).
constexpr std::string_view KeypadFiveNames[] = {"KEY_BEG", "kp5"};

std::optional<KeyEvent> KeypadKeyOfFinal(char final) {
    for (const auto& k : KeypadKeys)
        if (k.ss3Final == final) return CharKeyEvent(static_cast<std::uint8_t>(k.shows));
    if (final == 'E') return CharKeyEvent('5');
    return std::nullopt;
}

std::optional<KeyEvent> KeypadKeyOfName(std::string_view name) {
    for (const auto& k : KeypadKeys)
        if (!k.cursesName.empty() && k.cursesName == name) return CharKeyEvent(static_cast<std::uint8_t>(k.shows));
    for (auto five : KeypadFiveNames)
        if (five == name) return CharKeyEvent('5');
    return std::nullopt;
}

std::optional<KeyEvent> FunctionKey(int n, int modifiers) {
    if (n < 1 || n > 12) return std::nullopt;
    return PcKeyEvent(static_cast<PcKey>(static_cast<int>(PcKey::F1) + n - 1), modifiers);
}

// Modifiers from an xterm modifier parameter (1 + bits; Meta counts as Alt).
int ModifiersOf(int parameter) {
    if (parameter < 2 || parameter > 16) return 0;
    const int bits = parameter - 1;
    return (bits & 7) | ((bits & 8) ? ModAlt : 0);
}

// The key of ESC [ n ~ (the VT220 keypad and function keys), by n.
std::optional<KeyEvent> TildeKey(int n, int modifiers, KeyDialect dialect) {
    switch (n) {
        case 1:
        case 7: return PcKeyEvent(PcKey::Home, modifiers);
        case 2: return PcKeyEvent(PcKey::Ins, modifiers);
        case 3: return PcKeyEvent(PcKey::Del, modifiers);
        case 4:
        case 8: return PcKeyEvent(PcKey::End, modifiers);
        case 5: return PcKeyEvent(PcKey::PgUp, modifiers);
        case 6: return PcKeyEvent(PcKey::PgDn, modifiers);
        default: break;
    }
    if (n >= 11 && n <= 15) return FunctionKey(n - 10, modifiers);
    if (n >= 17 && n <= 21) return FunctionKey(n - 11, modifiers);
    if (n == 23 || n == 24) {
        if (dialect == KeyDialect::LinuxConsole) return FunctionKey(n - 22, modifiers | ModShift);
        return FunctionKey(n - 12, modifiers);
    }
    // F13 to F20 of the Linux console and rxvt: Shift with F3 to F10.
    if (n == 25 || n == 26) return FunctionKey(n - 22, modifiers | ModShift);
    if (n == 28 || n == 29) return FunctionKey(n - 23, modifiers | ModShift);
    if (n >= 31 && n <= 34) return FunctionKey(n - 24, modifiers | ModShift);
    return std::nullopt;
}

// The cursor and F1-F4 keys named by the final byte of ESC [ ... X or ESC O ... X.
std::optional<KeyEvent> LetterFinalKey(char final, int modifiers) {
    switch (final) {
        case 'A': return PcKeyEvent(PcKey::Up, modifiers);
        case 'B': return PcKeyEvent(PcKey::Down, modifiers);
        case 'C': return PcKeyEvent(PcKey::Right, modifiers);
        case 'D': return PcKeyEvent(PcKey::Left, modifiers);
        case 'H': return PcKeyEvent(PcKey::Home, modifiers);
        case 'F': return PcKeyEvent(PcKey::End, modifiers);
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return FunctionKey(final - 'P' + 1, modifiers);
        default: return std::nullopt;
    }
}

// rxvt's lower-case arrow finals: ESC [ a-d with Shift, ESC O a-d with Ctrl.
std::optional<KeyEvent> RxvtArrowKey(char final, int modifiers) {
    if (final < 'a' || final > 'd') return std::nullopt;
    return LetterFinalKey(static_cast<char>(final - 'a' + 'A'), modifiers);
}

// The numbers of a parameter string "n;m". False when it holds anything else (private markers,
// intermediates) or more than two numbers; missing numbers are 0.
bool ParseParameters(std::string_view text, int& first, int& second) {
    first = second = 0;
    int* target = &first;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ';') {
            if (target == &second) return false;
            target = &second;
            ++i;
            continue;
        }
        if (text[i] < '0' || text[i] > '9') return false;
        std::size_t j = i;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        if (j - i > 5) return false;
        std::from_chars(text.data() + i, text.data() + j, *target);
        i = j;
    }
    return true;
}

std::optional<KeyEvent> CsiKey(std::string_view parameters, char final, KeyDialect dialect) {
    int n = 0, m = 0;
    if (!ParseParameters(parameters, n, m)) return std::nullopt;
    const int modifiers = ModifiersOf(m);
    switch (final) {
        case '~': return TildeKey(n, modifiers, dialect);
        // rxvt's modified keys: "^" Ctrl, "$" Shift, "@" both. With them 23 and 24 are F11 and
        // F12 in every dialect.
        case '^':
        case '$':
        case '@': {
            const int held = modifiers | (final == '$' ? ModShift : final == '^' ? ModCtrl : ModCtrl | ModShift);
            if (n == 23 || n == 24) return FunctionKey(n - 12, held);
            return TildeKey(n, held, dialect);
        }
        case 'Z': return ShiftTabKey;
        case 'E':
        case 'G': return CharKeyEvent('5');  // the keypad's 5 with NumLock off
        default: break;
    }
    if (auto key = RxvtArrowKey(final, ModShift)) return key;
    return LetterFinalKey(final, modifiers);
}

std::optional<KeyEvent> Ss3Key(std::string_view parameters, char final) {
    int n = 0, m = 0;
    if (!ParseParameters(parameters, n, m)) return std::nullopt;
    // ESC O 5 P carries the modifier alone, ESC O 1 ; 5 P after a 1.
    const int modifiers = ModifiersOf(parameters.find(';') == std::string_view::npos ? n : m);
    if (auto key = KeypadKeyOfFinal(final)) return key;
    if (auto key = RxvtArrowKey(final, ModCtrl)) return key;
    return LetterFinalKey(final, modifiers);
}

constexpr bool IsLetterOrDigit(std::uint8_t b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
}

// The key of ESC and a printable ASCII character: Alt with a letter or a digit, else the
// character alone.
KeyEvent KeyAfterEscape(std::uint8_t byte) {
    if (IsLetterOrDigit(byte)) return *AltKeyEvent(byte);
    return CharKeyEvent(byte);
}

// An ESC typed before the key now read was the Esc key itself: it goes out first.
void EscBefore(KeyDecoder& d, std::vector<KeyEvent>& keys) {
    if (d.alt) keys.push_back(EscKey);
    d.alt = false;
}

// Passes on the key a sequence named; after ESC ESC it is given its Alt code. A sequence that
// names no key (dropped) shows that the ESC before it was the Esc key.
void Emit(KeyDecoder& d, std::optional<KeyEvent> key, std::vector<KeyEvent>& keys) {
    if (!key) return EscBefore(d, keys);
    keys.push_back(d.alt ? WithAlt(*key) : *key);
    d.alt = false;
}

bool IsParameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
// The bytes after ESC that begin a string sequence: OSC, DCS, SOS, PM, APC.
bool IsStringIntroducer(std::uint8_t b) { return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_'; }

void KeepSequenceByte(KeyDecoder& d, std::uint8_t byte) {
    if (d.length < static_cast<int>(sizeof d.sequence)) d.sequence[d.length++] = static_cast<char>(byte);
    else d.overlong = true;
}

void StartSequence(KeyDecoder& d, KeyDecoder::State state) {
    d.state = state;
    d.length = 0;
    d.overlong = false;
    d.intermediate = false;
}

// rxvt ends its shifted keys with "$" (ESC [ 2 3 $): after plain numbers it is a final byte,
// not an intermediate.
bool IsRxvtDollarFinal(const KeyDecoder& d, std::uint8_t byte) {
    if (byte != '$' || d.state != KeyDecoder::State::Csi || d.intermediate || d.length == 0 || d.overlong) return false;
    for (int i = 0; i < d.length; ++i)
        if ((d.sequence[i] < '0' || d.sequence[i] > '9') && d.sequence[i] != ';') return false;
    return true;
}

void FeedGround(KeyDecoder& d, std::uint8_t byte, std::vector<KeyEvent>& keys) {
    if (byte == 0x1B) {
        d.state = KeyDecoder::State::Escape;
    } else if (byte < 0x80) {
        Emit(d, CharKeyEvent(byte), keys);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        d.state = KeyDecoder::State::Utf8;
        d.bytesLeft = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        d.codePoint = byte & (0x3F >> d.bytesLeft);
    } else {
        d.alt = false;  // a stray continuation byte or an impossible lead byte is dropped
    }
}

// ESC and then a byte. A letter or a digit is Alt with that key; another printable character is
// the character alone. ESC, Enter, Tab, Backspace, any other control and the first byte of a
// non-ASCII character are keys of their own, and the ESC before them was the Esc key: a
// multiplexer that holds a lone Esc back hands it over in one read with the key typed after it.
void FeedAfterEscape(KeyDecoder& d, std::uint8_t byte, std::vector<KeyEvent>& keys) {
    using State = KeyDecoder::State;
    if (byte == '[') return StartSequence(d, State::Csi);
    if (byte == 'O') return StartSequence(d, State::Ss3);
    if (IsStringIntroducer(byte)) {
        d.state = State::StringStart;
        d.introducer = byte;
        return;
    }
    if (byte == 0x1B) {
        // ESC ESC: the second may begin a sequence that the first makes Alt (rxvt's Alt-F5 is
        // ESC ESC [ 1 5 ~). A third ESC shows the first was the Esc key itself.
        EscBefore(d, keys);
        d.alt = true;
        return;
    }
    EscBefore(d, keys);
    d.state = State::Ground;
    if (byte >= 0x20 && byte < 0x7F) {
        keys.push_back(KeyAfterEscape(byte));
    } else {
        keys.push_back(EscKey);
        FeedGround(d, byte, keys);
    }
}

void FeedSequence(KeyDecoder& d, std::uint8_t byte, std::vector<KeyEvent>& keys) {
    using State = KeyDecoder::State;
    if (d.state == State::Csi && d.length == 0 && byte == '[') return StartSequence(d, State::LinuxFunction);
    if (IsParameter(byte)) return KeepSequenceByte(d, byte);
    if (IsIntermediate(byte) && !IsRxvtDollarFinal(d, byte)) {
        d.intermediate = true;
        return KeepSequenceByte(d, byte);
    }
    if (IsFinal(byte) || byte == '$') {
        const std::string_view parameters(d.sequence, static_cast<std::size_t>(d.length));
        const char final = static_cast<char>(byte);
        const bool csi = d.state == State::Csi;
        d.state = State::Ground;
        if (csi && final == 'M' && d.length == 0) {
            // A mouse report of the xterm family: three bytes follow, of any value.
            d.state = State::MouseBytes;
            d.bytesLeft = 3;
            EscBefore(d, keys);
            return;
        }
        if (d.overlong) EscBefore(d, keys);
        else Emit(d, csi ? CsiKey(parameters, final, d.dialect) : Ss3Key(parameters, final), keys);
        return;
    }
    // A control or non-ASCII byte breaks the sequence off; the byte itself counts.
    d.state = State::Ground;
    EscBefore(d, keys);
    FeedGround(d, byte, keys);
}

// Inside a string sequence, up to BEL or ESC \; another ESC ends the string and begins anew.
void FeedString(KeyDecoder& d, std::uint8_t byte, std::vector<KeyEvent>& keys) {
    using State = KeyDecoder::State;
    if (d.state == State::StringEscape) {
        d.state = State::Ground;
        if (byte != '\\') FeedAfterEscape(d, byte, keys);
        return;
    }
    if (byte == 0x07) d.state = State::Ground;
    else if (byte == 0x1B) d.state = State::StringEscape;
}

}  // namespace

std::optional<KeyEvent> PcKeyEvent(PcKey key, int modifiers) {
    const PcKeyCodes& codes = PcKeyTable[static_cast<std::size_t>(key)];
    if (modifiers & ModAlt) return Scan(codes.alt);
    if (modifiers & ModCtrl) return Scan(codes.ctrl);
    if (modifiers & ModShift) return Scan(codes.shift);
    return Scan(codes.plain);
}

KeyEvent CharKeyEvent(std::uint8_t code) {
    switch (code) {
        case 0: return Scan(0x03);
        case 8:
        case 127: return BackspaceKey;
        case 9: return Event(9, 0x0F);
        case 10:  // LF: the keypad's Enter in some terminals (alacritty)
        case 13: return EnterKey;
        case 27: return EscKey;
        case 28: return Event(28, 0x2B);
        case 29: return Event(29, 0x1B);
        case 30: return Event(30, 0x07);
        case 31: return Event(31, 0x0C);
        default: break;
    }
    if (code <= 26) return Event(code, LetterScanCodes[code - 1]);
    if (code >= 'a' && code <= 'z') return Event(code, LetterScanCodes[code - 'a']);
    if (code >= 'A' && code <= 'Z') return Event(code, LetterScanCodes[code - 'A']);
    const char c = static_cast<char>(code);
    for (std::size_t i = 0; i < TopRow.size(); ++i)
        if (TopRow[i] == c || TopRowShifted[i] == c) return Event(code, static_cast<std::uint8_t>(0x02 + i));
    for (const auto& k : SymbolKeys)
        if (k.plain == c || k.shifted == c) return Event(code, k.scan);
    return Event(code, 0);  // letters of code page 850 beyond ASCII: no key of their own
}

std::optional<KeyEvent> AltKeyEvent(std::uint8_t ascii) {
    if (ascii >= 'a' && ascii <= 'z') return Scan(LetterScanCodes[ascii - 'a']);
    if (ascii >= 'A' && ascii <= 'Z') return Scan(LetterScanCodes[ascii - 'A']);
    if (auto at = TopRow.find(static_cast<char>(ascii)); at != std::string_view::npos)
        return Scan(static_cast<std::uint8_t>(AltTopRowScan + at));
    return std::nullopt;
}

KeyEvent WithAlt(KeyEvent key) {
    if (key.charCode == 0) {
        for (const auto& codes : PcKeyTable)
            if (key.scanCode == codes.plain || key.scanCode == codes.shift || key.scanCode == codes.ctrl)
                return Scan(codes.alt);
        return key;  // an Alt key already, Shift-Tab, Ctrl-@
    }
    switch (key.charCode) {
        case 8: return Scan(0x0E);   // Alt-Backspace
        case 9: return Scan(0xA5);   // Alt-Tab
        case 13: return Scan(0x1C);  // Alt-Enter
        case 27: return Scan(0x01);  // Alt-Esc
        default: break;
    }
    if (auto alt = AltKeyEvent(key.charCode)) return *alt;
    return key;
}

KeyDialect DialectOfTerm(std::string_view term) {
    if (term.starts_with("linux") || term.starts_with("con") || term.starts_with("rxvt"))
        return KeyDialect::LinuxConsole;
    return KeyDialect::Xterm;
}

std::optional<KeyEvent> KeyFromCursesName(std::string_view name, KeyDialect dialect) {
    // The cursor block; Shift with it is the plain key on the PC.
    static const std::pair<std::string_view, PcKey> cursorBlock[] = {
        {"KEY_UP", PcKey::Up},          {"KEY_DOWN", PcKey::Down},  {"KEY_LEFT", PcKey::Left},
        {"KEY_RIGHT", PcKey::Right},    {"KEY_HOME", PcKey::Home},  {"KEY_END", PcKey::End},
        {"KEY_PPAGE", PcKey::PgUp},     {"KEY_NPAGE", PcKey::PgDn}, {"KEY_IC", PcKey::Ins},
        {"KEY_DC", PcKey::Del},         {"KEY_FIND", PcKey::Home},  {"KEY_SELECT", PcKey::End},
        {"KEY_SR", PcKey::Up},          {"KEY_SF", PcKey::Down},    {"KEY_SLEFT", PcKey::Left},
        {"KEY_SRIGHT", PcKey::Right},   {"KEY_SHOME", PcKey::Home}, {"KEY_SEND", PcKey::End},
        {"KEY_SPREVIOUS", PcKey::PgUp}, {"KEY_SNEXT", PcKey::PgDn}, {"KEY_SIC", PcKey::Ins},
        {"KEY_SDC", PcKey::Del},        {"kUP", PcKey::Up},         {"kDN", PcKey::Down},
    };
    for (const auto& [cursesName, key] : cursorBlock)
        if (cursesName == name) return PcKeyEvent(key, 0);
    // rxvt sends Ctrl-End as ESC [ 8 ^, which its description calls the clear-to-end-of-line key.
    if (name == "KEY_EOL") return PcKeyEvent(PcKey::End, ModCtrl);
    if (auto key = KeypadKeyOfName(name)) return key;

    static const std::pair<std::string_view, KeyEvent> others[] = {
        {"KEY_BTAB", ShiftTabKey},
        {"KEY_BACKSPACE", BackspaceKey},
        // The Linux console's description names ESC [ Z apart from its own back-tab, and ^Z as
        // its suspend key: in raw mode both are keys like any other.
        {"kcbt2", ShiftTabKey},
        {"KEY_SUSPEND", CharKeyEvent(26)},
    };
    for (const auto& [cursesName, key] : others)
        if (cursesName == name) return key;

    // KEY_F(n): 1-12 alone; the xterm family counts on by twelves for Shift, Ctrl, Ctrl-Shift,
    // Alt, Alt-Shift; the Linux console has Shift-F1 to Shift-F10 as F11 to F20.
    if (name.starts_with("KEY_F(") && name.ends_with(")")) {
        int n = 0;
        const auto digits = name.substr(6, name.size() - 7);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
        if (dialect == KeyDialect::LinuxConsole) {
            if (n >= 11 && n <= 20) return FunctionKey(n - 10, ModShift);
            return n <= 10 ? FunctionKey(n, 0) : std::nullopt;
        }
        if (n < 1 || n > 72) return std::nullopt;
        constexpr int modifiersByTwelve[6] = {0, ModShift, ModCtrl, ModCtrl | ModShift, ModAlt, ModAlt | ModShift};
        return FunctionKey((n - 1) % 12 + 1, modifiersByTwelve[(n - 1) / 12]);
    }

    // The extended names of the modified cursor block: kLFT5 is Ctrl-Left, kHOM3 Alt-Home; the
    // digit is 1 + the modifier bits.
    static const std::pair<std::string_view, PcKey> blocks[] = {
        {"kLFT", PcKey::Left}, {"kRIT", PcKey::Right}, {"kUP", PcKey::Up},    {"kDN", PcKey::Down},
        {"kHOM", PcKey::Home}, {"kEND", PcKey::End},   {"kNXT", PcKey::PgDn}, {"kPRV", PcKey::PgUp},
        {"kIC", PcKey::Ins},   {"kDC", PcKey::Del},
    };
    for (const auto& [prefix, key] : blocks) {
        if (name.size() != prefix.size() + 1 || !name.starts_with(prefix)) continue;
        const char digit = name.back();
        if (digit < '2' || digit > '8') return std::nullopt;
        return PcKeyEvent(key, digit - '1');
    }
    return std::nullopt;
}

void KeyDecoderFeed(KeyDecoder& d, std::uint8_t byte, std::vector<KeyEvent>& keys) {
    using State = KeyDecoder::State;
    switch (d.state) {
        case State::Ground: FeedGround(d, byte, keys); return;

        case State::Utf8:
            if ((byte & 0xC0) != 0x80) {  // broken: drop what came, read the byte afresh
                d.state = State::Ground;
                d.alt = false;
                FeedGround(d, byte, keys);
                return;
            }
            d.codePoint = (d.codePoint << 6) | (byte & 0x3F);
            if (--d.bytesLeft > 0) return;
            d.state = State::Ground;
            // Only letters with a code page 850 form come through; the glyphs of the control
            // codes (a typed ♥) are not keys.
            if (const int code = UnicodeToCp850(d.codePoint); code >= 128)
                Emit(d, CharKeyEvent(static_cast<std::uint8_t>(code)), keys);
            else d.alt = false;
            return;

        case State::Escape: FeedAfterEscape(d, byte, keys); return;

        case State::Csi:
        case State::Ss3: FeedSequence(d, byte, keys); return;

        case State::LinuxFunction:  // ESC [ [ A to ESC [ [ E: F1 to F5 of the Linux console
            d.state = State::Ground;
            if (byte >= 'A' && byte <= 'E') return Emit(d, FunctionKey(byte - 'A' + 1, 0), keys);
            EscBefore(d, keys);
            if (byte < 0x20 || byte >= 0x7F) FeedGround(d, byte, keys);
            return;

        case State::StringStart:
            // Anything after the introducer, at once, is the string itself.
            d.state = State::String;
            EscBefore(d, keys);
            FeedString(d, byte, keys);
            return;

        case State::String:
        case State::StringEscape: FeedString(d, byte, keys); return;

        case State::MouseBytes:
            if (--d.bytesLeft == 0) d.state = State::Ground;
            return;
    }
}

void KeyDecoderQuiet(KeyDecoder& d, std::vector<KeyEvent>& keys) {
    using State = KeyDecoder::State;
    // ESC, ESC O, ESC [ or a string introducer that nothing followed: the Esc key alone, or the
    // ESC and that character typed together. An ESC before them was the Esc key.
    const bool sequenceStart = (d.state == State::Ss3 || d.state == State::Csi) && d.length == 0;
    const State state = d.state;
    EscBefore(d, keys);
    if (state == State::Escape) keys.push_back(EscKey);
    else if (sequenceStart) keys.push_back(KeyAfterEscape(state == State::Ss3 ? 'O' : '['));
    else if (state == State::StringStart) keys.push_back(KeyAfterEscape(d.introducer));
    // anything else is an unfinished sequence, and dropped
    KeyDecoderReset(d);
}

bool KeyDecoderPending(const KeyDecoder& d) { return d.state != KeyDecoder::State::Ground; }

void KeyDecoderReset(KeyDecoder& d) {
    d.state = KeyDecoder::State::Ground;
    d.alt = false;
    d.length = 0;
    d.overlong = false;
    d.intermediate = false;
    d.bytesLeft = 0;
}

void KeyDecoderCursesKey(KeyDecoder& d, std::string_view name, std::vector<KeyEvent>& keys) {
    // curses decodes sequences: the last ESC before one is its Alt prefix, and an ESC before
    // that one, or before an unfinished sequence that the key breaks off, was the Esc key.
    const bool alt = d.state == KeyDecoder::State::Escape;
    EscBefore(d, keys);
    KeyDecoderReset(d);
    if (name == "KEY_MOUSE") {
        if (alt) keys.push_back(EscKey);  // a mouse report is no key: the ESC was the Esc key
        // curses has read only the report's introducer; its rest follows as bytes.
        if (d.mouseSgr) {
            StartSequence(d, KeyDecoder::State::Csi);
            KeepSequenceByte(d, '<');
        } else {
            d.state = KeyDecoder::State::MouseBytes;
            d.bytesLeft = 3;
        }
        return;
    }
    d.alt = alt;
    Emit(d, KeyFromCursesName(name, d.dialect), keys);
}

}  // namespace platform
