// The screen: direct output at the window's edges, rectangles, window state, cursor kinds and
// the colour scheme chosen at start.
#include <gtest/gtest.h>

#include <string>

#include "toolkit_fixture.h"

namespace {
using namespace toolkit_test;

// Checks the toolkit's screen layer on a machine held in memory, by reading back cells, output
// window, cursor, attribute and video mode after each operation. The fixture resets the machine
// and starts the toolkit before each test, and the loops over case tables reset it again, so no
// case inherits what the one before it drew. Where an operation must leave things alone, a
// snapshot taken beforehand is the reference.
class ScreenTest : public ToolkitTest {};

TEST_F(ScreenTest, DirectOutputStaysInsideTheOutputWindow) {
    // Output window: screen columns 11 to 30, rows 5 to 10 (20 x 6 cells).
    const struct {
        const char* what;
        bool fill;
        int column, row;
        std::string text;  // for a fill: its count of '*'
        // The first cell expected to change, in 1-based screen positions, and how many cells
        // change. For the text cut at the right side, column 18 of a window starting at 11 is
        // screen column 28, and only 28 to 30 remain, so 3 of 6 characters land. With written 0
        // the position is not used.
        int screenColumn, screenRow, written;
    } cases[] = {
        {"text at the top-left", false, 1, 1, "abc", 11, 5, 3},
        {"text at the last column", false, 20, 1, "abc", 30, 5, 1},
        {"text cut at the right side", false, 18, 6, "abcdef", 28, 10, 3},
        {"column 0", false, 0, 1, "abc", 0, 0, 0},
        {"row 0", false, 1, 0, "abc", 0, 0, 0},
        {"right of the window", false, 21, 1, "abc", 0, 0, 0},
        {"below the window", false, 1, 7, "abc", 0, 0, 0},
        {"far right", false, 255, 1, "abc", 0, 0, 0},
        {"fill at the last column", true, 20, 3, "*****", 30, 7, 1},
        {"fill cut", true, 17, 2, "*****", 27, 6, 4},
        {"fill of count 0", true, 1, 1, "", 0, 0, 0},
        {"fill at column 0", true, 0, 2, "***", 0, 0, 0},
        {"fill below", true, 2, 7, "***", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mem::Reset();
        BusyScreen(11, 5, 30, 10);
        // Taken after the window, cursor and attribute 0x1E are set, so drawing with 0x4F must
        // also leave those three as they were.
        Snapshot expected = Snapshot::Take();
        for (int i = 0; i < c.written; ++i) {
            // Each cell takes two bytes, character first, then attribute. Screen column 28, row 10
            // gives (9 * 80 + 27) * 2 = 1494.
            const std::size_t at = static_cast<std::size_t>(((c.screenRow - 1) * 80 + c.screenColumn - 1 + i) * 2);
            expected.cells[at] = static_cast<std::uint8_t>(c.fill ? '*' : c.text[static_cast<std::size_t>(i)]);
            expected.cells[at + 1] = 0x4F;
        }
        // A fill passes only the length of its text as the count.
        if (c.fill)
            FillAt(static_cast<std::uint8_t>(c.column), static_cast<std::uint8_t>(c.row),
                   static_cast<std::uint8_t>(c.text.size()), '*', 0x4F);
        else WriteAt(static_cast<std::uint8_t>(c.column), static_cast<std::uint8_t>(c.row), c.text, 0x4F);
        ExpectSame(expected, Snapshot::Take());
    }
}

TEST_F(ScreenTest, RectanglesSaveAndRestoreEveryCell) {
    PatternScreen();
    platform::SetWindow(5, 3, 44, 12);
    // Columns 5 to 44 and rows 3 to 12, both ends included, at two bytes a cell: 800 bytes.
    EXPECT_EQ(RectBytes(), 40 * 10 * 2);
    const Snapshot before = Snapshot::Take();
    std::vector<std::uint8_t> buffer(RectBytes());
    SaveRect(buffer.data());
    ClearWindow('#', 0x2A);
    EXPECT_EQ(mem::TextAt(5, 3, 40), std::string(40, '#'));
    EXPECT_EQ(mem::AttrAt(44, 12), 0x2A);
    // The pattern holds '9' just right of the window here and 'a' just below it, so a '#' in
    // either place means the clear spilled over an edge.
    EXPECT_NE(mem::TextAt(45, 12, 1), "#");
    EXPECT_NE(mem::TextAt(5, 13, 1), "#");
    RestoreRect(buffer.data());
    ExpectSame(before, Snapshot::Take());
}

TEST_F(ScreenTest, WindowStateRoundTripAndGrowShrink) {
    platform::SetWindow(10, 5, 40, 15);
    platform::GotoXY(30, 11);
    platform::SetTextAttr(0x3B);
    WindowState saved{};
    SaveWindowState(saved);
    // Saved corners count from 0, one less than those given to SetWindow, while the cursor stays
    // 1-based within the window.
    EXPECT_EQ(saved.left, 9);
    EXPECT_EQ(saved.top, 4);
    EXPECT_EQ(saved.right, 39);
    EXPECT_EQ(saved.bottom, 14);
    EXPECT_EQ(saved.cursorX, 30);
    EXPECT_EQ(saved.cursorY, 11);
    EXPECT_EQ(saved.textAttr, 0x3B);

    ShrinkWindow();
    OutputWindow w = CurrentOutputWindow();
    EXPECT_EQ(w.left, 10);
    EXPECT_EQ(w.top, 5);
    EXPECT_EQ(w.right, 38);
    EXPECT_EQ(w.bottom, 13);
    GrowWindow();
    GrowWindow();
    w = CurrentOutputWindow();
    // Two grows after one shrink end one cell outside the start on each side: left goes 10, 9, 8
    // and bottom 13, 14, 15.
    EXPECT_EQ(w.left, 8);
    EXPECT_EQ(w.bottom, 15);

    // Window and attribute are changed first, so the restore has something to undo; it must bring
    // back the state without touching any cell.
    platform::SetWindow(1, 1, 5, 5);
    platform::SetTextAttr(0x07);
    const Snapshot elsewhere = Snapshot::Take();
    RestoreWindowState(saved);
    w = CurrentOutputWindow();
    EXPECT_EQ(w.left, 9);
    EXPECT_EQ(w.right, 39);
    EXPECT_EQ(platform::WhereX(), 30);
    EXPECT_EQ(platform::WhereY(), 11);
    EXPECT_EQ(platform::TextAttr(), 0x3B);
    EXPECT_TRUE(elsewhere.cells == Snapshot::Take().cells);

    // A cursor that lies outside the restored window is not moved there.
    WindowState small = saved;
    // Leaves a window five columns wide, so the saved cursor column 30 no longer fits, though its
    // row 11 still does.
    small.right = small.left + 4;
    platform::SetWindow(1, 1, 80, 25);
    platform::GotoXY(2, 3);
    RestoreWindowState(small);
    EXPECT_EQ(platform::WhereX(), 2);
    EXPECT_EQ(platform::WhereY(), 3);
}

TEST_F(ScreenTest, CursorKinds) {
    // Kind 0 gives 0x2000 and kind 1 the starting shape. Kind 2 keeps the high byte and halves the
    // low one, rounding down: 0x0607 becomes 0x0603. Kind 9 acts like 2.
    const struct {
        CursorShape normal;
        CursorKind kind;
        CursorShape shape;
    } cases[] = {
        {0x0607, 0, 0x2000}, {0x0607, 1, 0x0607}, {0x0607, 2, 0x0603},
        {0x0B0C, 2, 0x0B06}, {0x0B0C, 1, 0x0B0C}, {0x0B0C, 9, 0x0B06},
    };
    for (const auto& c : cases) {
        mem::Reset();
        // The shape must be set before InitToolkit, which takes the normal shape from the one it
        // finds.
        platform::SetCursorShapeValue(c.normal);
        InitToolkit();
        EXPECT_EQ(NormalCursorShape, c.normal);
        SetCursorKind(c.kind);
        EXPECT_EQ(GetCursorShape(), c.shape) << std::hex << c.normal << " kind " << int(c.kind);
    }
    // A shape read back can be set unchanged, and the three kinds look different.
    mem::Reset();
    InitToolkit();
    const mem::CursorLook looks[] = {mem::CursorLook::Hidden, mem::CursorLook::Underline, mem::CursorLook::Block};
    for (CursorKind kind = 0; kind <= 2; ++kind) {
        SetCursorKind(kind);
        EXPECT_EQ(mem::CursorLookNow(), looks[kind]);
        const CursorShape shape = GetCursorShape();
        // A different shape in between, so that the next call has to bring the look back itself.
        SetCursorShape(0x0102);
        SetCursorShape(shape);
        EXPECT_EQ(mem::CursorLookNow(), looks[kind]);
    }
}

TEST_F(ScreenTest, SchemeAndModeChosenAtStart) {
    // The two built-in schemes, palettes 1 to 5, roles 1 to 5 each.
    const ColourScheme Colour = {0x0F, 0x07, 0x7C, 0x0E, 0x07, 0x1F, 0x1E, 0x71, 0x17, 0x70, 0x1F, 0x70, 0x0F,
                                 0x74, 0x0F, 0x3F, 0x4F, 0x74, 0x0F, 0x0F, 0x7F, 0x30, 0x03, 0x34, 0x43};
    const ColourScheme Mono = {0x0F, 0x07, 0x0F, 0x07, 0x07, 0x7F, 0x07, 0x70, 0x0F, 0x7F, 0x7F, 0x70, 0x07,
                               0x7F, 0x0F, 0x7F, 0x70, 0x07, 0x7F, 0x0F, 0x7F, 0x70, 0x07, 0x7F, 0x0F};
    // Only mode 7 gets the mono scheme. Modes 4 and 19 are replaced by 3, while the 40-column
    // modes 0 and 1 are kept.
    const struct {
        int mode;
        bool mono;
        int modeAfter, columns;
    } cases[] = {
        {7, true, 7, 80},   {3, false, 3, 80}, {4, false, 3, 80},
        {19, false, 3, 80}, {1, false, 1, 40}, {0, false, 0, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        mem::Reset();
        // The mode has to be in place before InitToolkit, which picks the scheme from it.
        platform::SetVideoMode(c.mode);
        InitToolkit();
        EXPECT_TRUE(colourScheme == (c.mono ? Mono : Colour));
        EXPECT_EQ(platform::VideoMode(), c.modeAfter);
        EXPECT_EQ(platform::ScreenColumns(), c.columns);
    }
    // Without a mode set by the test, the start must give the colour scheme; these lookups tie the
    // role names to positions in the table.
    mem::Reset();
    InitToolkit();
    EXPECT_EQ(SchemeAttr(1, RoleTitle), 0x0F);
    EXPECT_EQ(SchemeAttr(2, RoleActive), 0x71);
    EXPECT_EQ(SchemeAttr(3, RoleNormal), 0x70);
    EXPECT_EQ(SchemeAttr(4, RoleNormal), 0x4F);
    EXPECT_EQ(SchemeAttr(5, RoleActiveHotKey), 0x43);
}

}  // namespace
