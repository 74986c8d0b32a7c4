// What the toolkit's tests share: a fresh memory machine with the toolkit started, and a
// snapshot of everything a window or a box must give back when it closes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/memory.h"
#include "platform/platform.h"
#include "toolkit/screen.h"

namespace toolkit_test {

namespace mem = platform::memory;

// The screen's cells, the output window with its cursor and attribute, the cursor's shape, and
// the heap in use.
struct Snapshot {
    std::vector<std::uint8_t> cells;
    platform::WindowCorners window;
    int cursorX, cursorY;
    std::uint8_t textAttr;
    std::uint16_t cursorShape;
    std::size_t heap;

    static Snapshot Take() {
        const std::uint8_t* grid = platform::ScreenMemory();
        return Snapshot{std::vector<std::uint8_t>(grid, grid + platform::ScreenColumns() * platform::ScreenRows() * 2),
                        platform::GetWindowCorners(),
                        platform::WhereX(),
                        platform::WhereY(),
                        platform::TextAttr(),
                        platform::GetCursorShapeValue(),
                        platform::HeapInUse()};
    }
};

inline void ExpectSame(const Snapshot& before, const Snapshot& after) {
    EXPECT_TRUE(before.cells == after.cells) << "the screen's cells differ";
    EXPECT_EQ(before.window.left, after.window.left);
    EXPECT_EQ(before.window.top, after.window.top);
    EXPECT_EQ(before.window.right, after.window.right);
    EXPECT_EQ(before.window.bottom, after.window.bottom);
    EXPECT_EQ(before.cursorX, after.cursorX);
    EXPECT_EQ(before.cursorY, after.cursorY);
    EXPECT_EQ(before.textAttr, after.textAttr);
    EXPECT_EQ(before.cursorShape, after.cursorShape);
    EXPECT_EQ(before.heap, after.heap) << "memory was not given back";
}

// Every cell of the screen gets a character and an attribute of its own, so that a cell put
// back in the wrong place shows.
inline void PatternScreen() {
    std::uint8_t* grid = platform::ScreenMemory();
    const int cells = platform::ScreenColumns() * platform::ScreenRows();
    for (int i = 0; i < cells; ++i) {
        grid[2 * i] = static_cast<std::uint8_t>('!' + i % 90);
        grid[2 * i + 1] = static_cast<std::uint8_t>(i % 251);
    }
}

// A patterned screen with an output window of its own (1-based screen corners), a cursor inside
// it and a text attribute of its own, so that an operation that must give them back shows
// whether it does.
inline void BusyScreen(int x1, int y1, int x2, int y2) {
    PatternScreen();
    platform::SetWindow(x1, y1, x2, y2);
    platform::GotoXY(4, 3);
    platform::SetTextAttr(0x1E);
}

class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mem::Reset();
        InitToolkit();
    }
};

}  // namespace toolkit_test
