// Key events from curses key names and from raw terminal bytes.
#include "platform/terminal/keydecode.h"

#include <array>
#include <charconv>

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

// Scan codes of the letter keys A to Z, and of the top row 1 2 ... 9 0 - =.
constexpr std::uint8_t LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                         0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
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
        case '^': return TildeKey(n, modifiers | ModCtrl, dialect);
        case '$': return TildeKey(n, modifiers | ModShift, dialect);
        case '@': return TildeKey(n, modifiers | ModCtrl | ModShift, dialect);
        case 'Z': return ShiftTabKey;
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
    if (final == 'M') return EnterKey;
    // The keypad in application mode: ESC O j to ESC O y, and ESC O X for its "=".
    constexpr std::string_view keypadFinals = "jklmnopqrstuvwxyX";
    constexpr std::string_view keypadChars = "*+,-./0123456789=";
    if (auto at = keypadFinals.find(final); at != std::string_view::npos)
        return CharKeyEvent(static_cast<std::uint8_t>(keypadChars[at]));
    if (auto key = RxvtArrowKey(final, ModCtrl)) return key;
    return LetterFinalKey(final, modifiers);
}

void Emit(std::optional<KeyEvent> key, std::vector<KeyEvent>& keys) {
    if (key) keys.push_back(*key);
}

bool IsParameterOrIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

void KeepSequenceByte(KeyDecoder& d, std::uint8_t byte) {
    if (d.length < static_cast<int>(sizeof d.sequence)) d.sequence[d.length++] = static_cast<char>(byte);
    else d.overlong = true;
}

void StartSequence(KeyDecoder& d, KeyDecoder::State state) {
    d.state = state;
    d.length = 0;
    d.overlong = false;
}

void FeedGround(KeyDecoder& d, std::uint8_t byte, std::vector<KeyEvent>& keys) {
    if (byte == 0x1B) {
        d.state = KeyDecoder::State::Escape;
    } else if (byte < 0x80) {
        keys.push_back(CharKeyEvent(byte));
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        d.state = KeyDecoder::State::Utf8;
        d.continuationLeft = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        d.codePoint = byte & (0x3F >> d.continuationLeft);
    }
    // A stray continuation byte or an impossible lead byte is dropped.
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
        case 13: return EnterKey;
        case 27: return EscKey;
        case 28: return Event(28, 0x2B);
        case 29: return Event(29, 0x1B);
        case 30: return Event(30, 0x07);
        case 31: return Event(31, 0x0C);
        default: break;
    }
    if (code <= 26) return Event(code, LetterScan[code - 1]);
    if (code >= 'a' && code <= 'z') return Event(code, LetterScan[code - 'a']);
    if (code >= 'A' && code <= 'Z') return Event(code, LetterScan[code - 'A']);
    const char c = static_cast<char>(code);
    for (std::size_t i = 0; i < TopRow.size(); ++i)
        if (TopRow[i] == c || TopRowShifted[i] == c) return Event(code, static_cast<std::uint8_t>(0x02 + i));
    for (const auto& k : SymbolKeys)
        if (k.plain == c || k.shifted == c) return Event(code, k.scan);
    return Event(code, 0);  // letters of code page 850 beyond ASCII: no key of their own
}

std::optional<KeyEvent> AltKeyEvent(std::uint8_t ascii) {
    if (ascii >= 'a' && ascii <= 'z') return Scan(LetterScan[ascii - 'a']);
    if (ascii >= 'A' && ascii <= 'Z') return Scan(LetterScan[ascii - 'A']);
    if (auto at = TopRow.find(static_cast<char>(ascii)); at != std::string_view::npos)
        return Scan(static_cast<std::uint8_t>(AltTopRowScan + at));
    return std::nullopt;
}

KeyDialect DialectOfTerm(std::string_view term) {
    if (term.starts_with("linux") || term.starts_with("con") || term.starts_with("rxvt"))
        return KeyDialect::LinuxConsole;
    return KeyDialect::Xterm;
}

std::optional<KeyEvent> KeyFromCursesName(std::string_view name, KeyDialect dialect) {
    struct Named {
        std::string_view name;
        KeyEvent key;
    };
    // clang-format off
    static const Named simple[] = {
        {"KEY_UP", Scan(0x48)},     {"KEY_DOWN", Scan(0x50)},    {"KEY_LEFT", Scan(0x4B)},
        {"KEY_RIGHT", Scan(0x4D)},  {"KEY_HOME", Scan(0x47)},    {"KEY_END", Scan(0x4F)},
        {"KEY_PPAGE", Scan(0x49)},  {"KEY_NPAGE", Scan(0x51)},   {"KEY_IC", Scan(0x52)},
        {"KEY_DC", Scan(0x53)},     {"KEY_FIND", Scan(0x47)},    {"KEY_SELECT", Scan(0x4F)},
        // Shift with the cursor block is the plain key on the PC.
        {"KEY_SR", Scan(0x48)},     {"KEY_SF", Scan(0x50)},      {"KEY_SLEFT", Scan(0x4B)},
        {"KEY_SRIGHT", Scan(0x4D)}, {"KEY_SHOME", Scan(0x47)},   {"KEY_SEND", Scan(0x4F)},
        {"KEY_SPREVIOUS", Scan(0x49)}, {"KEY_SNEXT", Scan(0x51)}, {"KEY_SIC", Scan(0x52)},
        {"KEY_SDC", Scan(0x53)},
        // The keypad's corners and arrows where the terminal names them apart.
        {"KEY_A1", Scan(0x47)},     {"KEY_A3", Scan(0x49)},      {"KEY_C1", Scan(0x4F)},
        {"KEY_C3", Scan(0x51)},     {"ka2", Scan(0x48)},         {"kb1", Scan(0x4B)},
        {"kb3", Scan(0x4D)},        {"kc2", Scan(0x50)},         {"kUP", Scan(0x48)},
        {"kDN", Scan(0x50)},
        {"kpADD", CharKeyEvent('+')}, {"kpSUB", CharKeyEvent('-')}, {"kpMUL", CharKeyEvent('*')},
        {"kpDIV", CharKeyEvent('/')}, {"kpDOT", CharKeyEvent('.')}, {"kpCMA", CharKeyEvent(',')},
        {"kpZRO", CharKeyEvent('0')},
        {"KEY_BTAB", ShiftTabKey},  {"KEY_ENTER", EnterKey},     {"KEY_BACKSPACE", BackspaceKey},
        // The Linux console's description names ESC [ Z apart from its own back-tab, and ^Z as
        // its suspend key: in raw mode both are keys like any other.
        {"kcbt2", ShiftTabKey},     {"KEY_SUSPEND", CharKeyEvent(26)},
    };
    // clang-format on
    for (const auto& n : simple)
        if (n.name == name) return n.key;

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
                FeedGround(d, byte, keys);
                return;
            }
            d.codePoint = (d.codePoint << 6) | (byte & 0x3F);
            if (--d.continuationLeft > 0) return;
            d.state = State::Ground;
            // Only letters with a code page 850 form come through; the glyphs of the control
            // codes (a typed ♥) are not keys.
            if (const int code = UnicodeToCp850(d.codePoint); code >= 128)
                keys.push_back(CharKeyEvent(static_cast<std::uint8_t>(code)));
            return;

        case State::Escape:
            if (byte == '[') return StartSequence(d, State::Csi);
            if (byte == 'O') return StartSequence(d, State::Ss3);
            if (byte == 0x1B) {  // Esc, and another ESC begins
                keys.push_back(EscKey);
                return;
            }
            d.state = State::Ground;
            if (auto alt = AltKeyEvent(byte)) {
                keys.push_back(*alt);
            } else if (byte < 0x20 || byte >= 0x7F) {
                // Esc pressed just before another key: both count.
                keys.push_back(EscKey);
                FeedGround(d, byte, keys);
            }
            // Alt with another printable key has no PC code: dropped.
            return;

        case State::Csi:
        case State::Ss3:
            if (d.state == State::Csi && d.length == 0 && byte == '[') return StartSequence(d, State::LinuxFunction);
            if (IsParameterOrIntermediate(byte)) return KeepSequenceByte(d, byte);
            if (IsFinal(byte)) {
                const std::string_view parameters(d.sequence, static_cast<std::size_t>(d.length));
                if (!d.overlong)
                    Emit(d.state == State::Csi ? CsiKey(parameters, static_cast<char>(byte), d.dialect)
                                               : Ss3Key(parameters, static_cast<char>(byte)),
                         keys);
                d.state = State::Ground;
                return;
            }
            // A control or non-ASCII byte breaks the sequence off; the byte itself counts.
            d.state = State::Ground;
            FeedGround(d, byte, keys);
            return;

        case State::LinuxFunction:  // ESC [ [ A to ESC [ [ E: F1 to F5 of the Linux console
            d.state = State::Ground;
            if (byte >= 'A' && byte <= 'E') Emit(FunctionKey(byte - 'A' + 1, 0), keys);
            else if (byte < 0x20 || byte >= 0x7F) FeedGround(d, byte, keys);
            return;
    }
}

void KeyDecoderQuiet(KeyDecoder& d, std::vector<KeyEvent>& keys) {
    using State = KeyDecoder::State;
    if (d.state == State::Escape) keys.push_back(EscKey);
    else if (d.state == State::Ss3 && d.length == 0) Emit(AltKeyEvent('O'), keys);
    d.state = State::Ground;
}

bool KeyDecoderPending(const KeyDecoder& d) { return d.state != KeyDecoder::State::Ground; }

}  // namespace platform
