// The key decoder: what xterm, tmux, the Linux console and rxvt send for each key, and what
// curses names its keys, must give the PC's key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/keydecode.h"

namespace {

using platform::KeyDialect;

int CodeOf(platform::KeyEvent k) { return k.charCode != 0 ? k.charCode : 256 + k.scanCode; }

// Feeds the bytes, then lets the terminal fall quiet; the key codes that came out.
std::vector<int> Decode(const std::string& bytes, KeyDialect dialect = KeyDialect::Xterm, bool quiet = true) {
    platform::KeyDecoder decoder;
    decoder.dialect = dialect;
    std::vector<platform::KeyEvent> keys;
    for (char b : bytes) platform::KeyDecoderFeed(decoder, static_cast<std::uint8_t>(b), keys);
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
        {"Esc Esc", E + E, {27, 27}},
        {"Esc before Enter", E + "\r", {27, 13}},
        // Characters and control characters.
        {"Enter", "\r", {13}},
        {"Backspace DEL", "\x7f", {8}},
        {"Backspace ^H", "\b", {8}},
        {"Tab", "\t", {9}},
        {"Ctrl-C", "\x03", {3}},
        {"Ctrl-X", "\x18", {24}},
        {"Ctrl-@", std::string(1, '\0'), {259}},
        {"keypad Enter", E + "OM", {13}},
        {"keypad 7", E + "Ow", {'7'}},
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
        {"Alt with a symbol", E + "!" + "g", {'g'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes, c.dialect), c.codes);
    }
}

TEST(KeyDecoder, SplitSequencesWaitForTheirRestUntilTheTerminalFallsQuiet) {
    platform::KeyDecoder decoder;
    std::vector<platform::KeyEvent> keys;
    for (char b : E + "[15") platform::KeyDecoderFeed(decoder, static_cast<std::uint8_t>(b), keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(platform::KeyDecoderPending(decoder));
    for (char b : std::string(";5~")) platform::KeyDecoderFeed(decoder, static_cast<std::uint8_t>(b), keys);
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
        {"KEY_MOUSE", 0},
        {"KEY_B2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto key = platform::KeyFromCursesName(c.name, c.dialect);
        EXPECT_EQ(key ? CodeOf(*key) : 0, c.code);
    }
}

}  // namespace
