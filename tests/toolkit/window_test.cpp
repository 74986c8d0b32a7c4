// Framed windows: what they draw, where the output window goes, and what closing gives back.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp850.h"
#include "toolkit/window.h"
#include "toolkit_fixture.h"

namespace {
using namespace toolkit_test;

class WindowTest : public ToolkitTest {
  protected:
    // A screen with something on every cell, an output window of its own, a cursor inside it
    // and a text attribute, so that closing must restore each of them.
    void SetUp() override {
        ToolkitTest::SetUp();
        BusyScreen(3, 2, 78, 24);
    }
};

// A frame row: its first character, the second one inner times, its third.
std::string FrameRow(std::string_view ends, std::size_t inner) {
    return ends[0] + std::string(inner, ends[1]) + ends[2];
}

struct Rect {
    int x1, y1, x2, y2;
};

TEST_F(WindowTest, ClosingGivesBackScreenOutputWindowCursorAttributeAndMemory) {
    const Rect cases[] = {
        {10, 10, 53, 22},  // the main window
        {6, 10, 72, 17},   // a one-line message box
        {1, 1, 80, 25},    // the whole screen
        {30, 5, 34, 8},    // one interior row
        {0, 5, 20, 10},    // refused: a corner off the screen
        {20, 5, 81, 10},   // refused
        {40, 5, 30, 10},   // refused: x1 > x2
    };
    for (const Rect& r : cases) {
        SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << "-" << r.x2 << "," << r.y2);
        const Snapshot before = Snapshot::Take();
        Window* w =
            OpenWindow(static_cast<std::uint8_t>(r.x1), static_cast<std::uint8_t>(r.y1),
                       static_cast<std::uint8_t>(r.x2), static_cast<std::uint8_t>(r.y2), "Janela", '.', 3, SingleFrame);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(Snapshot::Take().cells == before.cells);
        CloseWindow(w);
        ExpectSame(before, Snapshot::Take());
    }
}

TEST_F(WindowTest, NestedWindowsClosedInReverseOrderRestoreTheScreen) {
    const Snapshot before = Snapshot::Take();
    Window* outer = OpenWindow(10, 10, 53, 22, "Fora", ' ', 3, SingleFrame);
    WriteAt(3, 3, "texto", 0x70);
    const Snapshot betweenWindows = Snapshot::Take();
    Window* inner = OpenWindow(6, 10, 72, 17, "Dentro", ' ', 4, DoubleFrame);
    CloseWindow(inner);
    ExpectSame(betweenWindows, Snapshot::Take());
    CloseWindow(outer);
    ExpectSame(before, Snapshot::Take());
}

TEST_F(WindowTest, MainWindowLayoutAndSeparator) {
    Window* w = OpenWindow(10, 10, 53, 22, "Declinação"_cp850, ' ', 3, SingleFrame);
    const std::uint8_t title = 0x1F, normal = 0x70;  // palette 3: white on blue, black on light grey

    // Title bar on row 10: blank at both ends, the title from column 11.
    EXPECT_EQ(mem::TextAt(10, 10, 44), " " + std::string("Declinação"_cp850) + std::string(33, ' '));
    for (int x = 10; x <= 53; ++x) EXPECT_EQ(mem::AttrAt(x, 10), title) << x;
    // Frame lines on rows 11 and 22, sides in between.
    EXPECT_EQ(mem::TextAt(10, 11, 44), FrameRow("┌─┐"_cp850, 42));
    EXPECT_EQ(mem::TextAt(10, 22, 44), FrameRow("└─┘"_cp850, 42));
    for (int y = 12; y <= 21; ++y) {
        EXPECT_EQ(mem::TextAt(10, y, 1), "│"_cp850) << y;
        EXPECT_EQ(mem::TextAt(53, y, 1), "│"_cp850) << y;
        EXPECT_EQ(mem::TextAt(11, y, 42), std::string(42, ' ')) << y;
        for (int x = 10; x <= 53; ++x) ASSERT_EQ(mem::AttrAt(x, y), normal) << x << "," << y;
    }
    // The interior, 42 x 10 cells, is the output window.
    const OutputWindow interior = CurrentOutputWindow();
    EXPECT_EQ(interior.left, 10);
    EXPECT_EQ(interior.top, 11);
    EXPECT_EQ(interior.right, 51);
    EXPECT_EQ(interior.bottom, 20);

    // A pattern left of the window must survive the separator.
    EXPECT_NE(mem::TextAt(9, 20, 1), " ");
    const std::string leftOfWindow = mem::TextAt(9, 20, 1);
    DrawSeparator(9, 3, SingleFrame);
    EXPECT_EQ(mem::TextAt(10, 20, 44), FrameRow("├─┤"_cp850, 42));
    EXPECT_EQ(mem::TextAt(9, 20, 1), leftOfWindow);
    EXPECT_EQ(mem::TextAt(10, 19, 1), "│"_cp850);
    EXPECT_EQ(mem::TextAt(10, 21, 1), "│"_cp850);
    const OutputWindow after = CurrentOutputWindow();
    EXPECT_EQ(after.left, interior.left);
    EXPECT_EQ(after.top, interior.top);
    EXPECT_EQ(after.right, interior.right);
    EXPECT_EQ(after.bottom, interior.bottom);
    CloseWindow(w);
}

TEST_F(WindowTest, DoubleFrameAndFillCharacter) {
    Window* w = OpenWindow(20, 5, 30, 9, "", "░"_cp850[0], 2, DoubleFrame);
    EXPECT_EQ(mem::TextAt(20, 6, 11), "╔═════════╗"_cp850);
    EXPECT_EQ(mem::TextAt(20, 7, 11), "║░░░░░░░░░║"_cp850);
    EXPECT_EQ(mem::TextAt(20, 8, 11), "║░░░░░░░░░║"_cp850);
    EXPECT_EQ(mem::TextAt(20, 9, 11), "╚═════════╝"_cp850);
    DrawSeparator(1, 2, DoubleFrame);
    EXPECT_EQ(mem::TextAt(20, 7, 11), "╠═════════╣"_cp850);
    CloseWindow(w);
}

TEST_F(WindowTest, TitleIsCutToTheBarAndTo63Characters) {
    struct Case {
        int x1, x2;
        std::size_t titleLength, shown;
    } cases[] = {
        {10, 20, 9, 9},   // exactly w - 2
        {10, 20, 20, 9},  // longer than the bar
        {10, 20, 3, 3},
        {1, 80, 100, 63},  // the window keeps at most 63 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.x2 - c.x1 + 1 << ", title " << c.titleLength);
        std::string title;
        for (std::size_t i = 0; i < c.titleLength; ++i) title.push_back(static_cast<char>('a' + i % 26));
        Window* w = OpenWindow(static_cast<std::uint8_t>(c.x1), 3, static_cast<std::uint8_t>(c.x2), 8, title, ' ', 3,
                               SingleFrame);
        const int width = c.x2 - c.x1 + 1;
        EXPECT_EQ(mem::TextAt(c.x1, 3, width),
                  " " + title.substr(0, c.shown) + std::string(static_cast<std::size_t>(width) - 1 - c.shown, ' '));
        EXPECT_EQ(w->titleLength, std::min<std::size_t>(c.titleLength, 63));
        CloseWindow(w);
    }
}

TEST_F(WindowTest, HeightFourHasOneInteriorRow) {
    Window* w = OpenWindow(30, 5, 40, 8, "x", ' ', 3, SingleFrame);
    const OutputWindow interior = CurrentOutputWindow();
    EXPECT_EQ(interior.top, 6);
    EXPECT_EQ(interior.bottom, 6);
    EXPECT_EQ(mem::TextAt(30, 7, 11), "│         │"_cp850);
    EXPECT_EQ(mem::TextAt(30, 8, 11), "└─────────┘"_cp850);
    CloseWindow(w);
}

TEST_F(WindowTest, RefusedRectangleTakesTheOutputWindow) {
    // The output window is (3,2)-(78,24); the window is drawn over it instead.
    Window* w = OpenWindow(70, 5, 90, 10, "Recusada", ' ', 3, SingleFrame);
    EXPECT_EQ(mem::TextAt(3, 2, 10), " Recusada ");
    EXPECT_EQ(mem::TextAt(3, 3, 1), "┌"_cp850);
    EXPECT_EQ(mem::TextAt(78, 24, 1), "┘"_cp850);
    const OutputWindow interior = CurrentOutputWindow();
    EXPECT_EQ(interior.left, 3);
    EXPECT_EQ(interior.top, 3);
    EXPECT_EQ(interior.right, 76);
    EXPECT_EQ(interior.bottom, 22);
    CloseWindow(w);
}

TEST_F(WindowTest, NullHandleDoesNothing) {
    const Snapshot before = Snapshot::Take();
    Window* none = nullptr;
    CloseWindow(none);
    ExpectSame(before, Snapshot::Take());
}

TEST_F(WindowTest, RunningOutOfMemoryEndsWithError203) {
    EXPECT_EXIT(
        {
            for (int i = 0; i < 100; ++i) OpenWindow(1, 1, 80, 25, "", ' ', 3, SingleFrame);
        },
        testing::ExitedWithCode(203), "");
}

}  // namespace
