// The key decoder: what xterm, tmux, the Linux console and rxvt send for each key, and what
// curses names its keys, must give the PC's key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/keydecode.h"

namespace {

using platform::KeyDialect;

int CodeOf(platform::KeyEvent k) { return platform::KeyEventCode(k); }

// In a case's bytes: the terminal falls quiet here (FEh is no byte a UTF-8 terminal sends).
constexpr char Quiet = '\xfe';

// Feeds the bytes, then lets the terminal fall quiet; the key codes that came out.
std::vector<int> Decode(const std::string& bytes, KeyDialect dialect = KeyDialect::Xterm, bool quiet = true) {
    platform::KeyDecoder decoder;
    decoder.dialect = dialect;
    std::vector<platform::KeyEvent> keys;
    for (char c : bytes) {
        if (c == Quiet) platform::KeyDecoderQuiet(decoder, keys);
        else platform::KeyDecoderFeed(decoder, static_cast<std::uint8_t>(c), keys);
    }
    if (quiet) platform::KeyDecoderQuiet(decoder, keys);
    std::vector<int> codes;
    for (auto k : keys) codes.push_back(CodeOf(k));
    return codes;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> codes;
    KeyDialect dialect = KeyDialect::Xterm;
};

const std::string E = "\x1b";

TEST(KeyDecoder, SequencesOfTheTerminalsGiveThePcKeys) {
    const Case cases[] = {
        // Cursor block: xterm normal and application mode, VT220 keypad as tmux and screen send it.
        {"Up", E + "[A", {328}},
        {"Up app", E + "OA", {328}},
        {"Down", E + "[B", {336}},
        {"Right", E + "OC", {333}},
        {"Left", E + "[D", {331}},
        {"Home", E + "[H", {327}},
        {"Home app", E + "OH", {327}},
        {"Home vt220", E + "[1~", {327}},
        {"Home rxvt", E + "[7~", {327}},
        {"End", E + "[F", {335}},
        {"End vt220", E + "[4~", {335}},
        {"End rxvt", E + "[8~", {335}},
        {"Ins", E + "[2~", {338}},
        {"Del", E + "[3~", {339}},
        {"PgUp", E + "[5~", {329}},
        {"PgDn", E + "[6~", {337}},
        // Function keys alone.
        {"F1", E + "OP", {315}},
        {"F4", E + "OS", {318}},
        {"F1 rxvt", E + "[11~", {315}},
        {"F5", E + "[15~", {319}},
        {"F6", E + "[17~", {320}},
        {"F10", E + "[21~", {324}},
        {"F11", E + "[23~", {389}},
        {"F12", E + "[24~", {390}},
        // xterm and tmux modifier parameters.
        {"Shift-F1", E + "[1;2P", {340}},
        {"Shift-F1 old xterm", E + "O2P", {340}},
        {"Shift-F5", E + "[15;2~", {344}},
        {"Shift-F10", E + "[21;2~", {349}},
        {"Ctrl-F1", E + "[1;5P", {350}},
        {"Ctrl-F5", E + "[15;5~", {354}},
        {"Alt-F1", E + "[1;3P", {360}},
        {"Alt-F10", E + "[21;3~", {369}},
        {"Meta-F1 counts as Alt", E + "[1;9P", {360}},
        {"Ctrl-Shift-F5 is Ctrl-F5", E + "[15;6~", {354}},
        {"Ctrl-Left", E + "[1;5D", {371}},
        {"Ctrl-Right", E + "[1;5C", {372}},
        {"Ctrl-Home", E + "[1;5H", {375}},
        {"Ctrl-End", E + "[1;5F", {373}},
        {"Ctrl-PgUp", E + "[5;5~", {388}},
        {"Ctrl-PgDn", E + "[6;5~", {374}},
        {"Shift-Up is Up", E + "[1;2A", {328}},
        {"Alt-Left", E + "[1;3D", {411}},
        {"Shift-Tab", E + "[Z", {271}},
        // Linux console and rxvt.
        {"F1 linux", E + "[[A", {315}, KeyDialect::LinuxConsole},
        {"F5 linux", E + "[[E", {319}, KeyDialect::LinuxConsole},
        {"Shift-F1 linux", E + "[23~", {340}, KeyDialect::LinuxConsole},
        {"Shift-F3 linux", E + "[25~", {342}, KeyDialect::LinuxConsole},
        {"Shift-F10 linux", E + "[34~", {349}, KeyDialect::LinuxConsole},
        {"Ctrl-F1 rxvt", E + "[11^", {350}, KeyDialect::LinuxConsole},
        {"Ctrl-Left rxvt", E + "Od", {371}},
        {"Shift-Left rxvt", E + "[d", {331}},
        // Alt with letters and digits, Esc alone, Alt-O told from ESC O by the quiet.
        {"Alt-X", E + "x", {301}},
        {"Alt-A", E + "a", {286}},
        {"Alt-Z", E + "Z", {300}},
        {"Alt-1", E + "1", {376}},
        {"Esc", E, {27}},
        {"Alt-O", E + "O", {280}},
        {"Esc, then Esc", E + Quiet + E, {27, 27}},
        // Characters and control characters.
        {"Enter", "\r", {13}},
        {"Backspace DEL", "\x7f", {8}},
        {"Backspace ^H", "\b", {8}},
        {"Tab", "\t", {9}},
        {"Ctrl-C", "\x03", {3}},
        {"Ctrl-X", "\x18", {24}},
        {"Ctrl-@", std::string(1, '\0'), {259}},
        {"letters", "aZ", {'a', 'Z'}},
        // UTF-8 letters map to code page 850; characters without a form are dropped.
        {"é", "\xc3\xa9", {130}},
        {"ã", "\xc3\xa3", {198}},
        {"Ó", "\xc3\x93", {224}},
        {"€ has no form",
         "\xe2\x82\xac"
         "a",
         {'a'}},
        {"♥ is no key", "\xe2\x99\xa5", {}},
        // Broken and unknown input is dropped, and what follows it still counts.
        {"unknown final", E + "[99~" + "a", {'a'}},
        {"unfinished", E + "[1;5", {}},
        {"private marker", E + "[?1;2c" + "b", {'b'}},
        {"paste marker", E + "[200~", {}},
        {"broken by Enter", E + "[1;\r", {13}},
        {"broken by ESC", E + "[1" + E + "[A", {328}},
        {"stray continuation",
         "\x80\xbf"
         "c",
         {'c'}},
        {"impossible byte",
         "\xff\xc0"
         "d",
         {'d'}},
        {"cut UTF-8",
         "\xc3"
         "e",
         {'e'}},
        {"too many numbers", E + "[1;2;3A", {}},
        {"overlong sequence", E + "[" + std::string(40, '1') + "A" + "f", {'f'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes, c.dialect), c.codes);
    }
}

// The numeric keypad types what its keys show, in application mode (ESC O and a final) and in
// numeric mode (the characters themselves), on the raw path and through curses' names.
TEST(KeyDecoder, KeypadTypesWhatItsKeysShow) {
    const struct {
        char shows;
        const char* application;  // the bytes after ESC O
        const char* cursesName;   // empty: curses has no name for the key
    } keypad[] = {
        {'0', "p", "kpZRO"}, {'1', "q", "KEY_C1"},     {'2', "r", "kc2"},   {'3', "s", "KEY_C3"},
        {'4', "t", "kb1"},   {'5', "u", "KEY_B2"},     {'6', "v", "kb3"},   {'7', "w", "KEY_A1"},
        {'8', "x", "ka2"},   {'9', "y", "KEY_A3"},     {'.', "n", "kpDOT"}, {',', "l", "kpCMA"},
        {'+', "k", "kpADD"}, {'-', "m", "kpSUB"},      {'*', "j", "kpMUL"}, {'/', "o", "kpDIV"},
        {'=', "X", ""},      {'\r', "M", "KEY_ENTER"},
    };
    for (const auto& k : keypad) {
        SCOPED_TRACE(std::string("keypad ") + (k.shows == '\r' ? "Enter" : std::string(1, k.shows)));
        EXPECT_EQ(Decode(E + "O" + k.application), std::vector<int>{k.shows});
        EXPECT_EQ(Decode(std::string(1, k.shows)), std::vector<int>{k.shows});
        if (*k.cursesName) {
            const auto key = platform::KeyFromCursesName(k.cursesName, KeyDialect::Xterm);
            EXPECT_EQ(key ? CodeOf(*key) : 0, k.shows);
        }
    }
    // The 5 with NumLock off, as the Linux console and xterm send it, types 5 as well.
    EXPECT_EQ(Decode(E + "[G" + E + "OE" + E + "[E"), (std::vector<int>{'5', '5', '5'}));
    EXPECT_EQ(CodeOf(*platform::KeyFromCursesName("KEY_BEG", KeyDialect::Xterm)), '5');
    // Enter, whatever the terminal sends for it: CR, LF (alacritty), ESC O M.
    EXPECT_EQ(Decode("\r\n" + E + "OM"), (std::vector<int>{13, 13, 13}));
    // In application mode a VT100's keypad top row (NumLock / * -, PuTTY's as well) sends the PF
    // keys, the same bytes as F1 to F4: they are F1 to F4, which is why the keypad is kept in
    // numeric mode.
    EXPECT_EQ(Decode(E + "OP" + E + "OQ" + E + "OR" + E + "OS"), (std::vector<int>{315, 316, 317, 318}));
}

// ESC before another key, in one read: Alt with a letter or a digit, a symbol alone, Alt with
// the key of a sequence after ESC ESC (rxvt). Before ESC, Enter, Tab, Backspace, another control
// or a non-ASCII character it is the Esc key, and the key after it counts: tmux and screen hold a
// lone Esc back (500 and 300 ms) and hand it over together with the next key.
TEST(KeyDecoder, EscBeforeAKey) {
    const Case cases[] = {
        // Alt with a letter or a digit; a symbol is the symbol.
        {"Alt-P", E + "P", {281}},
        {"Alt-X", E + "X", {301}},
        {"Alt-1", E + "1", {376}},
        {"Esc and a symbol", E + "!" + "g", {'!', 'g'}},
        {"Esc and minus", E + "-", {'-'}},
        {"Esc and [", E + "[", {'['}},
        {"Esc and ]", E + "]", {']'}},
        // rxvt's Alt with a cursor or function key: a sequence after ESC ESC.
        {"Alt-Up, rxvt", E + E + "[A", {408}},
        {"Alt-F5, rxvt", E + E + "[15~", {364}},
        {"Alt-Ctrl-F5 is Alt-F5", E + E + "[15;5~", {364}},
        {"Alt-Shift-F1", E + E + "[1;2P", {360}},
        {"Alt-Del", E + E + "[3~", {419}},
        {"Alt-keypad-Enter", E + E + "OM", {284}},
        {"Alt-Shift-Tab is Shift-Tab", E + E + "[Z", {271}},
        // The Esc key held back by a multiplexer, and the key typed after it.
        {"Esc, Esc", E + E, {27, 27}},
        {"Esc, Enter", E + "\r", {27, 13}},
        {"Esc, Tab", E + "\t", {27, 9}},
        {"Esc, Backspace", E + "\x7f", {27, 8}},
        {"Esc, Ctrl-X", E + "\x18", {27, 24}},
        {"Esc, é", E + "\xc3\xa9", {27, 130}},
        {"Esc, Alt-S", E + E + "s", {27, 287}},
        {"Esc, Esc, Esc", E + E + E, {27, 27, 27}},
        {"Esc, Up", E + E + E + "[A", {27, 408}},
        {"Esc, Alt-O", E + E + "O", {27, 280}},
        {"Esc, Esc and [", E + E + "[", {27, '['}},
        {"Esc, Esc and Enter", E + E + "\r", {27, 27, 13}},
        // What follows ESC ESC and names no key shows the first ESC was the Esc key.
        {"Esc, a terminal answer", E + E + "]11;rgb:0/0/0\a" + "a", {27, 'a'}},
        {"Esc, a mouse report", E + E + "[M !!" + "b", {27, 'b'}},
        {"Esc, an unknown sequence", E + E + "[99~" + "c", {27, 'c'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes, c.dialect), c.codes);
    }

    // rxvt's Alt-F5 as curses reads it: the ESC reaches the decoder, ESC [ 1 5 ~ comes as a key;
    // a second ESC before that one was the Esc key.
    const struct {
        const char* name;
        int plain, afterEsc;
    } curses[] = {{"KEY_F(5)", 319, 364}, {"KEY_UP", 328, 408}, {"KEY_ENTER", 13, 284}, {"KEY_BTAB", 271, 271}};
    for (const auto& c : curses) {
        SCOPED_TRACE(c.name);
        platform::KeyDecoder decoder;
        std::vector<platform::KeyEvent> keys;
        platform::KeyDecoderCursesKey(decoder, c.name, keys);
        platform::KeyDecoderFeed(decoder, 0x1b, keys);
        platform::KeyDecoderCursesKey(decoder, c.name, keys);
        platform::KeyDecoderQuiet(decoder, keys);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(CodeOf(keys[0]), c.plain);
        EXPECT_EQ(CodeOf(keys[1]), c.afterEsc);
    }
    platform::KeyDecoder decoder;
    std::vector<platform::KeyEvent> keys;
    platform::KeyDecoderFeed(decoder, 0x1b, keys);
    platform::KeyDecoderFeed(decoder, 0x1b, keys);
    platform::KeyDecoderCursesKey(decoder, "KEY_F(5)", keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(CodeOf(keys[0]), 27);
    EXPECT_EQ(CodeOf(keys[1]), 364);
}

// What the terminal sends that is no key (its answers, mouse reports, sequences of other grammar)
// is read to its end and dropped, and the key typed after it still counts.
TEST(KeyDecoder, TerminalAnswersAndMouseReportsAreDroppedWhole) {
    const Case cases[] = {
        {"OSC ended by BEL", E + "]52;c;QUJD\a" + "a", {'a'}},
        {"OSC ended by ST", E + "]11;rgb:0000/0000/0000" + E + "\\" + "b", {'b'}},
        {"DCS", E + "P1$r0m" + E + "\\" + "c", {'c'}},
        {"APC", E + "_Gi=1;OK" + E + "\\" + "d", {'d'}},
        {"PM", E + "^private" + E + "\\" + "e", {'e'}},
        {"SOS", E + "Xstring" + E + "\\" + "f", {'f'}},
        {"ESC in a string begins anew", E + "]0;title" + E + "[A", {328}},
        {"unended string, dropped when the terminal falls quiet", E + "]52;c;QUJD" + Quiet + "g", {'g'}},
        {"X10 mouse report", E + "[M !!" + "h", {'h'}},
        {"X10 mouse report far right", E + "[M\xc0\xff\x80" + "i", {'i'}},
        {"SGR mouse press", E + "[<0;10;10M" + "j", {'j'}},
        {"SGR mouse release", E + "[<0;10;10m" + "k", {'k'}},
        {"intermediate byte", E + "[1 @" + "l", {'l'}},
        {"parameter after intermediate", E + "[1 1~" + "m", {'m'}},
        {"rxvt Shift-F11", E + "[23$" + "n", {391, 'n'}},
        {"rxvt Shift-F12", E + "[24$", {392}},
        {"rxvt Shift-F11 as Linux console", E + "[23$", {391}, KeyDialect::LinuxConsole},
        {"rxvt Ctrl-F11", E + "[23^", {393}, KeyDialect::LinuxConsole},
        {"rxvt Shift-Ins", E + "[2$", {338}, KeyDialect::LinuxConsole},
        {"rxvt Ctrl-End", E + "[8^", {373}, KeyDialect::LinuxConsole},
        {"DECRQM answer", E + "[?1036;2$y" + "o", {'o'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes, c.dialect), c.codes);
    }

    // curses reads a mouse report's introducer as its mouse key and leaves the rest to us.
    for (bool sgr : {true, false}) {
        SCOPED_TRACE(sgr ? "after ESC [ <" : "after ESC [ M");
        platform::KeyDecoder decoder;
        decoder.mouseSgr = sgr;
        std::vector<platform::KeyEvent> keys;
        platform::KeyDecoderCursesKey(decoder, "KEY_MOUSE", keys);
        for (char c : std::string(sgr ? "0;10;10M" : " !!") + "p")
            platform::KeyDecoderFeed(decoder, static_cast<std::uint8_t>(c), keys);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(CodeOf(keys[0]), 'p');
    }
}

TEST(KeyDecoder, SplitSequencesWaitForTheirRestUntilTheTerminalFallsQuiet) {
    platform::KeyDecoder decoder;
    std::vector<platform::KeyEvent> keys;
    for (char c : E + "[15") platform::KeyDecoderFeed(decoder, static_cast<std::uint8_t>(c), keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(platform::KeyDecoderPending(decoder));
    for (char c : std::string(";5~")) platform::KeyDecoderFeed(decoder, static_cast<std::uint8_t>(c), keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(CodeOf(keys[0]), 354);
    EXPECT_FALSE(platform::KeyDecoderPending(decoder));

    // Without the quiet an ESC waits; with it, the ESC is the Esc key and "[" a character.
    EXPECT_EQ(Decode(E, KeyDialect::Xterm, false), std::vector<int>{});
    keys.clear();
    platform::KeyDecoderFeed(decoder, 0x1b, keys);
    platform::KeyDecoderQuiet(decoder, keys);
    platform::KeyDecoderFeed(decoder, '[', keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(CodeOf(keys[0]), 27);
    EXPECT_EQ(CodeOf(keys[1]), '[');
}

TEST(KeyDecoder, CursesKeyNamesGiveThePcKeys) {
    const struct {
        const char* name;
        int code;  // 0: no PC key
        KeyDialect dialect = KeyDialect::Xterm;
    } cases[] = {
        {"KEY_UP", 328},
        {"KEY_DOWN", 336},
        {"KEY_LEFT", 331},
        {"KEY_RIGHT", 333},
        {"KEY_HOME", 327},
        {"KEY_END", 335},
        {"KEY_PPAGE", 329},
        {"KEY_NPAGE", 337},
        {"KEY_IC", 338},
        {"KEY_DC", 339},
        {"KEY_FIND", 327},
        {"KEY_SELECT", 335},
        {"KEY_SLEFT", 331},
        {"KEY_SR", 328},
        {"KEY_BTAB", 271},
        {"KEY_ENTER", 13},
        {"KEY_BACKSPACE", 8},
        {"kcbt2", 271},
        {"KEY_SUSPEND", 26},
        {"KEY_F(1)", 315},
        {"KEY_F(10)", 324},
        {"KEY_F(12)", 390},
        {"KEY_F(13)", 340},
        {"KEY_F(22)", 349},
        {"KEY_F(25)", 350},
        {"KEY_F(29)", 354},
        {"KEY_F(34)", 359},
        {"KEY_F(41)", 354},
        {"KEY_F(49)", 360},
        {"KEY_F(58)", 369},
        {"KEY_F(73)", 0},
        {"KEY_F(x)", 0},
        {"KEY_F(11)", 340, KeyDialect::LinuxConsole},
        {"KEY_F(13)", 342, KeyDialect::LinuxConsole},
        {"KEY_F(21)", 0, KeyDialect::LinuxConsole},
        {"kLFT5", 371},
        {"kRIT5", 372},
        {"kHOM5", 375},
        {"kEND5", 373},
        {"kNXT5", 374},
        {"kPRV5", 388},
        {"kUP5", 397},
        {"kDC3", 419},
        {"kLFT6", 371},
        {"kUP", 328},
        {"kLFT9", 0},
        {"KEY_EOL", 373},
        {"KEY_MOUSE", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto key = platform::KeyFromCursesName(c.name, c.dialect);
        EXPECT_EQ(key ? CodeOf(*key) : 0, c.code);
    }
}

}  // namespace
