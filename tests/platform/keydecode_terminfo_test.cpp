// The keys of the terminal descriptions people use: every key string that the description of
// each terminal gives for a key the system reads must give that key's code, both as curses names
// it and as our own decoder reads its bytes. The rows come from the descriptions themselves (the
// ncurses-term package), so that a new terminal is one more entry in the list.
#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/keydecode.h"

namespace {

constexpr const char* Terminals[] = {"xterm-256color", "rxvt-unicode-256color", "screen-256color", "tmux-256color",
                                     "linux",          "putty-256color",        "vte-256color",    "konsole-256color"};

// Capability name, and the key code of that key.
struct KeyRow {
    const char* capability;
    int code;
    bool keypad = false;
};
constexpr KeyRow Keys[] = {
    {"kbs", 8},
    {"kcbt", 271},
    {"kent", 13, true},
    {"kf1", 315},
    {"kf2", 316},
    {"kf3", 317},
    {"kf4", 318},
    {"kf5", 319},
    {"kf6", 320},
    {"kf7", 321},
    {"kf8", 322},
    {"kf9", 323},
    {"kf10", 324},
    {"khome", 327},
    {"kfnd", 327},
    {"kcuu1", 328},
    {"kpp", 329},
    {"kcub1", 331},
    {"kcuf1", 333},
    {"kend", 335},
    {"kslt", 335},
    {"kcud1", 336},
    {"knp", 337},
    {"kich1", 338},
    {"kdch1", 339},
    {"kLFT5", 371},
    {"kRIT5", 372},
    {"kEND5", 373},
    {"kel", 373},
    {"kNXT5", 374},
    {"kHOM5", 375},
    {"kPRV5", 388},
    // The numeric keypad, NumLock on.
    {"ka1", '7', true},
    {"ka2", '8', true},
    {"ka3", '9', true},
    {"kb1", '4', true},
    {"kb2", '5', true},
    {"kb3", '6', true},
    {"kc1", '1', true},
    {"kc2", '2', true},
    {"kc3", '3', true},
    {"kpZRO", '0', true},
    {"kpDOT", '.', true},
    {"kpCMA", ',', true},
    {"kpADD", '+', true},
    {"kpSUB", '-', true},
    {"kpMUL", '*', true},
    {"kpDIV", '/', true},
};
// Ctrl-F5 is the 29th function key of the xterm family only; the Linux console and rxvt count
// their shifted keys from F11.
constexpr KeyRow XtermFamilyKeys[] = {{"kf29", 354}};

// What our decoder makes of bytes: ESC [ and ESC O sequences and single bytes are its own.
std::vector<int> DecodeRaw(const std::string& bytes, platform::KeyDialect dialect) {
    platform::KeyDecoder decoder;
    decoder.dialect = dialect;
    std::vector<platform::KeyEvent> keys;
    for (char c : bytes) platform::KeyDecoderFeed(decoder, static_cast<std::uint8_t>(c), keys);
    platform::KeyDecoderQuiet(decoder, keys);
    std::vector<int> codes;
    for (auto k : keys) codes.push_back(platform::KeyEventCode(k));
    return codes;
}

class TerminalKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalKeys, EveryKeyOfTheDescriptionGivesItsCode) {
    const char* term = GetParam();
    std::FILE* out = std::fopen("/dev/null", "w");
    std::FILE* in = std::fopen("/dev/null", "r");
    ASSERT_TRUE(out && in);
    SCREEN* screen = newterm(term, out, in);
    ASSERT_NE(screen, nullptr) << "no description of " << term << " (Debian's ncurses-term has it)";
    set_term(screen);
    keypad(stdscr, TRUE);  // curses learns the description's keys here
    const platform::KeyDialect dialect = platform::DialectOfTerm(term);
    std::vector<KeyRow> rows(std::begin(Keys), std::end(Keys));
    if (dialect == platform::KeyDialect::Xterm)
        rows.insert(rows.end(), std::begin(XtermFamilyKeys), std::end(XtermFamilyKeys));
    int tried = 0;
    for (const auto& row : rows) {
        const char* s = tigetstr(row.capability);
        if (s == nullptr || s == reinterpret_cast<const char*>(-1) || *s == '\0') continue;
        ++tried;
        const std::string bytes(s);
        SCOPED_TRACE(std::string(term) + " " + row.capability);
        // putty's description names its keypad by other positions (ka1 is ESC O q, the key 1):
        // its keypad rows are not the layout's, and are left out.
        if (row.keypad && std::string_view(term).starts_with("putty")) continue;
        const bool ours = bytes.size() == 1 || bytes.starts_with("\x1b[") || bytes.starts_with("\x1bO");
        if (ours) {
            EXPECT_EQ(DecodeRaw(bytes, dialect), std::vector<int>{row.code}) << "raw bytes";
        }
        // The keypad's ESC O sequences are left to our decoder, whatever curses calls them.
        if (row.keypad && bytes.starts_with("\x1bO")) continue;
        const int keyNumber = key_defined(s);
        ASSERT_GT(keyNumber, 0);
        const char* name = keyname(keyNumber);
        ASSERT_NE(name, nullptr);
        const auto key = platform::KeyFromCursesName(name, dialect);
        EXPECT_EQ(key ? platform::KeyEventCode(*key) : 0, row.code) << "curses name " << name;
    }
    EXPECT_GT(tried, 10);
    endwin();
    delscreen(screen);
    std::fclose(out);
    std::fclose(in);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, TerminalKeys, ::testing::ValuesIn(Terminals),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
