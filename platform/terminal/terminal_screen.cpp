// Presenting the cell grid in the terminal.
//
// The grid is what the program drew; `shown` is what the terminal shows. Present passes only the
// cells that differ to curses and ends with one doupdate, so that a typed character costs a few
// dozen bytes and a repaint happens only when the terminal was cleared behind our back.
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/cp850.h"
#include "platform/internal/screen_state.h"
#include "platform/terminal/pc_colours.h"
#include "platform/terminal/terminal_internal.h"

namespace platform::terminal {

volatile std::sig_atomic_t redrawPending = 0;
volatile std::sig_atomic_t resizePending = 0;

namespace {

enum class ColourDepth { None, Eight, Sixteen };
enum class CursorLook { Unknown, Hidden, Underline, Block };

// How a code page 850 code appears: the wide character for curses, and its bytes in the
// locale's encoding for the plain text left behind at the end.
struct Glyph {
    wchar_t wide = L' ';
    char text[8] = " ";
    std::size_t textLength = 1;
};

// A byte string of fixed room, filled once and written without allocating.
template <std::size_t Room>
struct FixedBytes {
    char bytes[Room];
    std::size_t size = 0;
    void Clear() { size = 0; }
    void Add(const char* from, std::size_t count) {
        if (count > Room - size) return;
        std::memcpy(bytes + size, from, count);
        size += count;
    }
    void Add(const char* text) { Add(text, std::strlen(text)); }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
};

struct Shown {
    std::array<std::uint8_t, MaxColumns * MaxRows * 2> cells{};
    bool valid = false;   // false: the terminal's content is unknown, every cell goes out
    bool notice = false;  // the notice to enlarge the terminal is up
    unsigned generation = 0;
    int columns = 0;
    int cursorX = -1, cursorY = -1;
    CursorLook look = CursorLook::Unknown;
};

struct ScreenSetup {
    ColourDepth depth = ColourDepth::None;
    bool directColours = false;  // colour numbers are red, green and blue
    std::array<bool, 16 * 8 + 1> pairMade{};
    std::array<Glyph, 256> glyphs{};
    std::string styleUnderline, styleBlock, styleReset;
    bool styled = false;                     // a cursor style was sent, so the terminal's own must come back
    const std::string* sentStyle = nullptr;  // the style the terminal has now, null when unknown
    bool alternateScreen = false;
    // Bytes prepared for the signal handlers, which must not allocate or call curses.
    char resetAttributes[64] = "";
    char showCursor[64] = "";
    char cursorStyleReset[64] = "";
    // Leaving the program's modes: attributes and colours reset, keypad off, normal screen.
    FixedBytes<256> leave;
    // Taking them again after a stop: alternate screen, keypad on.
    FixedBytes<256> enter;
    // The terminal's own size, given back at the end while the terminal is still at the size the
    // program asked for (rows and columns; 0 when nothing was asked).
    FixedBytes<32> sizeBack;
    int askedRows = 0, askedColumns = 0;
    // Without an alternate screen: the moves to column 1 of each row.
    char rowStart[MaxRows][32] = {};
};

// The last screen as plain text on the normal screen, kept up to date after each update of the
// terminal: two copies, so that a signal handler always finds a whole one.
struct LastScreen {
    FixedBytes<MaxRows*(MaxColumns * 8 + 2) + 3 * 64> copies[2];
    volatile std::sig_atomic_t current = 0;
};
LastScreen lastScreen;

Shown shown;
ScreenSetup setup;

void PrepareLastScreen();

// The notice shown while the terminal is smaller than the grid, followed by its current size.
constexpr std::string_view EnlargeNotice = "Aumente o terminal para 80 x 25 (atual: "_cp850;

// The notice broken into lines of at most `columns` characters at its blanks; a size "W x H" is
// never broken, so that no line ends in a number that is only part of one. A word longer than a
// line is cut.
std::vector<std::string> NoticeLines(std::string_view text, std::size_t columns) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t end = std::min(text.find(' ', i), text.size());
        const std::string_view word = text.substr(i, end - i);
        if (!words.empty() && (word == "x" || words.back().ends_with(" x"))) words.back() += " " + std::string(word);
        else words.emplace_back(word);
        i = end + 1;
    }
    std::vector<std::string> lines;
    for (const auto& word : words) {
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= columns) lines.back() += " " + word;
        else
            for (std::size_t at = 0; at < word.size(); at += columns) lines.push_back(word.substr(at, columns));
    }
    return lines;
}

// How long a terminal asked to grow to the grid's size has to answer with its new size.
constexpr int GrowWaitMilliseconds = 300;

// The box-drawing and shade characters in a terminal that cannot show them.
wchar_t AsciiFallback(char32_t u) {
    if (u == U'─' || u == U'═') return L'-';
    if (u == U'│' || u == U'║') return L'|';
    if (u >= 0x2500 && u <= 0x257F) return L'+';
    if (u >= 0x2580 && u <= 0x259F) return L'#';
    return L'?';
}

void PrepareGlyphs() {
    for (int c = 0; c < 256; ++c) {
        const char32_t u = Cp850ToUnicode[static_cast<std::size_t>(c)];
        Glyph& g = setup.glyphs[static_cast<std::size_t>(c)];
        g.wide = ::wcwidth(static_cast<wchar_t>(u)) == 1 ? static_cast<wchar_t>(u) : AsciiFallback(u);
        std::mbstate_t state{};
        char bytes[MB_LEN_MAX];
        const std::size_t n = std::wcrtomb(bytes, g.wide, &state);
        if (n == static_cast<std::size_t>(-1) || n >= sizeof g.text) {
            g.text[0] = '?';
            g.textLength = 1;
        } else {
            std::memcpy(g.text, bytes, n);
            g.textLength = n;
        }
    }
}

void CopyCapability(const char* name, char (&to)[64]) {
    const std::string s = CapabilityString(name);
    std::snprintf(to, sizeof to, "%s", s.size() < sizeof to ? s.c_str() : "");
}

// PC colour numbers count blue, green, red from bit 0; the terminal's count red, green, blue.
short TerminalColour(int pc) { return static_cast<short>((pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2) | (pc & 8)); }

short PairNumber(int foreground, int background) {
    const int perBackground = setup.depth == ColourDepth::Sixteen ? 16 : 8;
    return static_cast<short>(background * perBackground + foreground + 1);
}

// The pair of a foreground and a background, made in curses the first time a cell needs it: a
// screen uses a few of them, and making all at start would cost more than drawing it. Making a
// pair sends nothing to the terminal.
short ColourPair(int foreground, int background) {
    const short pair = PairNumber(foreground, background);
    if (setup.pairMade[static_cast<std::size_t>(pair)]) return pair;
    setup.pairMade[static_cast<std::size_t>(pair)] = true;
    // A direct-colour terminal takes a colour number as its red, green and blue: it gets the
    // PC's own colour for each of the terminal's sixteen.
    if (setup.directColours)
        init_extended_pair(pair, PcColourRgb(TerminalColour(foreground)), PcColourRgb(TerminalColour(background)));
    else init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
    return pair;
}

// The curses form of a cell: its character, attributes and colour pair.
cchar_t CellLook(std::uint8_t code, std::uint8_t attr) {
    wchar_t text[2] = {setup.glyphs[code].wide, L'\0'};
    attr_t attributes = (attr & 0x80) ? A_BLINK : A_NORMAL;
    short pair = 0;
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    if (setup.depth == ColourDepth::None) {
        // Monochrome: a background is reverse video, a bright foreground bold, blue underline.
        if (bg != 0) attributes |= A_REVERSE;
        else if ((fg & 7) == 1) attributes |= A_UNDERLINE;
        else if ((fg & 7) == 0) text[0] = L' ';
        if (fg & 8) attributes |= A_BOLD;
    } else {
        short foreground = TerminalColour(fg & 7);
        const short background = TerminalColour(bg);
        if (fg & 8) {
            if (setup.depth == ColourDepth::Sixteen) foreground = static_cast<short>(foreground + 8);
            else attributes |= A_BOLD;
        }
        // A foreground equal to the background shows only the background: a blank does the
        // same with another pair, so that 8-colour terminals manage with their 63 pairs.
        if (foreground == background && !(attributes & A_BOLD)) {
            text[0] = L' ';
            foreground = static_cast<short>(background ^ 7);
        }
        // The one combination left without a pair there, white on light grey, shows black.
        pair = PairNumber(foreground, background) < COLOR_PAIRS ? ColourPair(foreground, background)
                                                                : ColourPair(0, background);
    }
    cchar_t cell{};
    setcchar(&cell, text, attributes, pair, nullptr);
    return cell;
}

void ShowNotice(int rows, int columns) {
    if (shown.notice) return;
    werase(stdscr);
    char size[32];
    std::snprintf(size, sizeof size, "%d x %d)", columns, rows);
    const auto lines =
        NoticeLines(std::string(EnlargeNotice) + size, static_cast<std::size_t>(columns > 0 ? columns : 1));
    for (int row = 0; row < rows && row < static_cast<int>(lines.size()); ++row) {
        const std::string& line = lines[static_cast<std::size_t>(row)];
        for (std::size_t i = 0; i < line.size(); ++i) {
            const cchar_t cell = CellLook(static_cast<std::uint8_t>(line[i]), 0x07);
            mvwadd_wch(stdscr, row, static_cast<int>(i), &cell);
        }
    }
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    shown.valid = false;
    shown.notice = true;
    shown.look = CursorLook::Unknown;
}

void ApplyCursorLook(CursorLook look) {
    if (look == shown.look) return;
    shown.look = look;
    switch (look) {
        case CursorLook::Hidden: curs_set(0); return;
        case CursorLook::Underline: curs_set(1); break;
        default: curs_set(setup.styleBlock.empty() ? 2 : 1); break;
    }
    const std::string& style = look == CursorLook::Underline ? setup.styleUnderline : setup.styleBlock;
    // Hiding and showing the cursor keeps its style: it is sent again only when it changes.
    if (!style.empty() && setup.sentStyle != &style) {
        WriteToTerminal(style);
        setup.styled = true;
        setup.sentStyle = &style;
    }
}

}  // namespace

bool SetUpScreen() {
    PrepareGlyphs();
    setup.depth = ColourDepth::None;
    setup.pairMade = {};
    if (has_colors() && start_color() == OK) {
        setup.depth = (COLORS >= 16 && COLOR_PAIRS > PairNumber(15, 7)) ? ColourDepth::Sixteen : ColourDepth::Eight;
        if (setup.depth == ColourDepth::Eight && COLOR_PAIRS <= PairNumber(6, 7)) setup.depth = ColourDepth::None;
        if (setup.depth != ColourDepth::None) {
            // Every cell has a pair of its own; the terminal's own colours (pair 0) are what
            // curses falls back to after each update, and leaving them costs only one reset.
            use_default_colors();
            setup.directColours = DirectColours();
        }
    }
    setup.styleUnderline = CursorStyleString(4);
    setup.styleBlock = CursorStyleString(2);
    setup.styleReset = CursorStyleResetString();
    setup.styled = false;
    setup.sentStyle = nullptr;
    setup.alternateScreen = !CapabilityString("smcup").empty();
    CopyCapability("sgr0", setup.resetAttributes);
    CopyCapability("cnorm", setup.showCursor);
    std::snprintf(setup.cursorStyleReset, sizeof setup.cursorStyleReset, "%s",
                  setup.styleReset.size() < sizeof setup.cursorStyleReset ? setup.styleReset.c_str() : "");
    setup.leave.Clear();
    for (const char* name : {"sgr0", "op", "rmkx", "rmcup"}) setup.leave.Add(CapabilityString(name));
    setup.enter.Clear();
    for (const char* name : {"smcup", "smkx"}) setup.enter.Add(CapabilityString(name));
    setup.sizeBack.Clear();
    for (int row = 0; row < MaxRows; ++row) {
        const std::string move = setup.alternateScreen ? std::string() : CursorToRowString(row);
        std::snprintf(setup.rowStart[row], sizeof setup.rowStart[row], "%s",
                      move.size() < sizeof setup.rowStart[row] ? move.c_str() : "");
    }
    shown = Shown{};
    return setup.depth != ColourDepth::None;
}

void ForgetShown() {
    shown.valid = false;
    shown.notice = false;
    shown.look = CursorLook::Unknown;
    shown.cursorX = shown.cursorY = -1;
    setup.sentStyle = nullptr;  // whatever ran meanwhile may have set a style of its own
    clearok(curscr, TRUE);
}

bool LargeEnough() { return getmaxy(stdscr) >= MaxRows && getmaxx(stdscr) >= MaxColumns; }

void Present() {
    const TerminalState& t = Term();
    if (!t.started || !t.inCurses) return;
    if (redrawPending) {
        redrawPending = 0;
        if (!isendwin()) reset_prog_mode();  // a shell may have changed the modes while we were stopped
        ForgetShown();
    }
    if (!LargeEnough()) {
        ShowNotice(getmaxy(stdscr), getmaxx(stdscr));
        PrepareLastScreen();
        return;
    }

    const ScreenState& s = Screen();
    if (shown.notice || shown.generation != s.generation || shown.columns != s.columns) shown.valid = false;
    bool changed = false;
    if (!shown.valid) {
        werase(stdscr);  // clears what lies beside a 40-column grid, or a notice
        changed = true;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(s.columns) * 2;
    for (int y = 0; y < MaxRows; ++y) {
        const std::uint8_t* row = &s.cells[static_cast<std::size_t>(y) * rowBytes];
        std::uint8_t* was = &shown.cells[static_cast<std::size_t>(y) * rowBytes];
        if (shown.valid && std::memcmp(row, was, rowBytes) == 0) continue;
        for (int x = 0; x < s.columns; ++x) {
            const std::size_t i = static_cast<std::size_t>(x) * 2;
            if (shown.valid && row[i] == was[i] && row[i + 1] == was[i + 1]) continue;
            const cchar_t cell = CellLook(row[i], row[i + 1]);
            mvwadd_wch(stdscr, y, x, &cell);
            was[i] = row[i];
            was[i + 1] = row[i + 1];
            changed = true;
        }
    }
    shown.valid = true;
    shown.notice = false;
    shown.generation = s.generation;
    shown.columns = s.columns;

    // The cursor: the platform's position relative to the output window.
    const int x = s.window.left + s.cursorX - 1;
    const int y = s.window.top + s.cursorY - 1;
    const bool onGrid = x >= 0 && x < s.columns && y >= 0 && y < MaxRows;
    CursorLook look = CursorLook::Block;
    if ((s.cursorShape & 0x2000) || !onGrid) look = CursorLook::Hidden;
    else if (s.cursorShape == StartCursorShape) look = CursorLook::Underline;
    if (onGrid && (changed || x != shown.cursorX || y != shown.cursorY)) {
        wmove(stdscr, y, x);
        shown.cursorX = x;
        shown.cursorY = y;
        changed = true;
    }
    if (changed) {
        wnoutrefresh(stdscr);
        doupdate();
        PrepareLastScreen();
    }
    ApplyCursorLook(look);
}

void ResetCursorStyle() {
    if (setup.styled && !setup.styleReset.empty()) WriteToTerminal(setup.styleReset);
    setup.styled = false;
    setup.sentStyle = nullptr;
    shown.look = CursorLook::Unknown;
}

namespace {
// Writes the last grid into the copy that signal handlers do not read now, then makes it theirs.
void PrepareLastScreen() {
    const std::sig_atomic_t next = 1 - lastScreen.current;
    auto& out = lastScreen.copies[next];
    out.Clear();
    out.Add(setup.resetAttributes);
    const ScreenState& s = Screen();
    const auto blank = [&](int x, int y) {
        return setup.glyphs[s.cells[static_cast<std::size_t>((y * s.columns + x) * 2)]].wide == L' ';
    };
    const auto rowEnd = [&](int y) {
        int end = s.columns;
        while (end > 0 && blank(end - 1, y)) --end;
        return end;
    };
    int lastRow = MaxRows - 1;
    while (lastRow >= 0 && rowEnd(lastRow) == 0) --lastRow;
    if (!setup.alternateScreen) {
        // The last screen is still there: the cursor goes to the row below the last written
        // one, so that what the shell prints next follows the screen instead of scrolling its
        // top rows away.
        if (lastRow + 1 < MaxRows) out.Add(setup.rowStart[lastRow + 1]);
    } else {
        for (int y = 0; y <= lastRow; ++y) {
            const int end = rowEnd(y);
            for (int x = 0; x < end; ++x) {
                const Glyph& g = setup.glyphs[s.cells[static_cast<std::size_t>((y * s.columns + x) * 2)]];
                out.Add(g.text, g.textLength);
            }
            out.Add("\r\n", 2);
        }
    }
    out.Add(setup.showCursor);
    lastScreen.current = next;
}
}  // namespace

void WriteLastScreen() {
    // The size now, from the terminal itself (safe in a signal handler): one the user chose after
    // the program's request stays.
    winsize now{};
    if (setup.askedRows > 0 && ::ioctl(Term().inputFd, TIOCGWINSZ, &now) == 0 && now.ws_row == setup.askedRows &&
        now.ws_col == setup.askedColumns)
        WriteToTerminal(setup.sizeBack.bytes, setup.sizeBack.size);
    const auto& copy = lastScreen.copies[lastScreen.current];
    WriteToTerminal(copy.bytes, copy.size);
}

void WriteLeaveAndLastScreen() {
    if (setup.styled) WriteToTerminal(setup.cursorStyleReset, std::strlen(setup.cursorStyleReset));
    WriteToTerminal(setup.leave.bytes, setup.leave.size);
    WriteLastScreen();
}

void WriteSuspend() {
    if (setup.styled) WriteToTerminal(setup.cursorStyleReset, std::strlen(setup.cursorStyleReset));
    WriteToTerminal(setup.leave.bytes, setup.leave.size);
    WriteToTerminal(setup.showCursor, std::strlen(setup.showCursor));
}

void WriteResume() { WriteToTerminal(setup.enter.bytes, setup.enter.size); }

void AskForGridSize() {
    const int rows = getmaxy(stdscr);
    const int columns = getmaxx(stdscr);
    setup.askedRows = setup.askedColumns = 0;
    if ((rows >= MaxRows && columns >= MaxColumns) || !WindowSizeRequests()) return;
    // Where the terminal's type does not show that it survives the request, the notice alone.
    if (!TypeTakesSizeRequests(AskTerminalType())) return;
    const int askedRows = std::max(rows, MaxRows);
    const int askedColumns = std::max(columns, MaxColumns);
    char request[32];
    std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", rows, columns);
    setup.sizeBack.Clear();
    setup.sizeBack.Add(request);
    setup.askedRows = askedRows;
    setup.askedColumns = askedColumns;
    std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", askedRows, askedColumns);
    WriteToTerminal(request, std::strlen(request));
    // A terminal that grows says so at once with a new size; one that does not keeps the notice.
    WaitForNewSize(GrowWaitMilliseconds);
}

}  // namespace platform::terminal
