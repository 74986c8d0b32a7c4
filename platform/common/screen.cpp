// The cell grid, the output window, the cursor and the console text: the same for every backend.
#include <algorithm>
#include <cstring>

#include "platform/internal/screen_state.h"
#include "platform/platform.h"

namespace platform {

namespace {
// Holds the one screen state that the functions here read and change, with no drawing to a device.
// Each cell is two bytes, character then attribute, in rows of the current column count. Window
// corners are 0-based screen positions, while the cursor is 1-based and relative to the window, so
// text output adds the two and subtracts 1. Console text passes through ConsoleWrite, which wraps
// and scrolls inside the window.
ScreenState state;
}

ScreenState& Screen() { return state; }

void ResetScreenState(int mode) {
    // A fresh state also resets the text attribute and cursor shape, which SetVideoMode leaves as
    // they are.
    state = ScreenState{};
    SetVideoMode(mode);
}

std::uint8_t* ScreenMemory() { return state.cells.data(); }
int ScreenColumns() { return state.columns; }
int ScreenRows() { return MaxRows; }
int VideoMode() { return state.videoMode; }

void SetVideoMode(int mode) {
    state.videoMode = mode;
    state.columns = (mode == 0 || mode == 1) ? 40 : MaxColumns;
    // The whole array is blanked, not just the visible part, because a new column count changes
    // which cell each offset belongs to.
    for (std::size_t i = 0; i < state.cells.size(); i += 2) {
        state.cells[i] = ' ';
        state.cells[i + 1] = 0x07;
    }
    state.window = WindowCorners{0, 0, static_cast<std::uint8_t>(state.columns - 1), MaxRows - 1};
    state.cursorX = state.cursorY = 1;
    ++state.generation;
}

bool SetWindow(int x1, int y1, int x2, int y2) {
    // A refused window leaves both the old window and the cursor untouched.
    if (!(1 <= x1 && x1 <= x2 && x2 <= state.columns && 1 <= y1 && y1 <= y2 && y2 <= MaxRows)) return false;
    state.window = WindowCorners{static_cast<std::uint8_t>(x1 - 1), static_cast<std::uint8_t>(y1 - 1),
                                 static_cast<std::uint8_t>(x2 - 1), static_cast<std::uint8_t>(y2 - 1)};
    state.cursorX = state.cursorY = 1;
    return true;
}

WindowCorners GetWindowCorners() { return state.window; }
// Unlike SetWindow, this neither checks the corners nor moves the cursor.
void SetWindowCorners(WindowCorners corners) { state.window = corners; }

void GotoXY(int column, int row) {
    const int w = state.window.right - state.window.left + 1;
    const int h = state.window.bottom - state.window.top + 1;
    // A position outside the window is ignored, not clamped.
    if (column < 1 || row < 1 || column > w || row > h) return;
    state.cursorX = column;
    state.cursorY = row;
}
int WhereX() { return state.cursorX; }
int WhereY() { return state.cursorY; }

std::uint8_t TextAttr() { return state.textAttr; }
void SetTextAttr(std::uint8_t attr) { state.textAttr = attr; }

namespace {
// A cell of the grid by 0-based screen column and row, or null when it lies off the grid.
std::uint8_t* CellAt(int x, int y) {
    if (x < 0 || y < 0 || x >= state.columns || y >= MaxRows) return nullptr;
    // With 80 columns, x 5 and y 2 give offset (2 * 80 + 5) * 2 = 330.
    return &state.cells[static_cast<std::size_t>((y * state.columns + x) * 2)];
}

void FillRow(int y, int x1, int x2, std::uint8_t attr) {
    for (int x = x1; x <= x2; ++x)
        if (auto* c = CellAt(x, y)) {
            c[0] = ' ';
            c[1] = attr;
        }
}

void ScrollWindowUp() {
    const auto& w = state.window;
    // Rows are copied from the top down, so each one is read before it is overwritten.
    for (int y = w.top; y < w.bottom; ++y)
        for (int x = w.left; x <= w.right; ++x) {
            auto* to = CellAt(x, y);
            auto* from = CellAt(x, y + 1);
            if (to && from) {
                to[0] = from[0];
                to[1] = from[1];
            }
        }
    FillRow(w.bottom, w.left, w.right, state.textAttr);
}

void NewLine() {
    const int h = state.window.bottom - state.window.top + 1;
    state.cursorX = 1;
    // On the window's last row the cursor stays there and the text moves up instead.
    if (state.cursorY < h) ++state.cursorY;
    else ScrollWindowUp();
}
}  // namespace

void ClearOutputWindow() {
    for (int y = state.window.top; y <= state.window.bottom; ++y)
        FillRow(y, state.window.left, state.window.right, state.textAttr);
    state.cursorX = state.cursorY = 1;
}

std::uint16_t GetCursorShapeValue() { return state.cursorShape; }
void SetCursorShapeValue(std::uint16_t shape) { state.cursorShape = shape; }

void ConsoleWrite(std::string_view text) {
    const int w = state.window.right - state.window.left + 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<std::uint8_t>(text[i]);
        if (ch == '\r') {
            // CR LF within one call counts as a single line break; a CR or LF alone is also a full
            // one.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            NewLine();
        } else if (ch == '\n') {
            NewLine();
        } else {
            if (auto* c = CellAt(state.window.left + state.cursorX - 1, state.window.top + state.cursorY - 1)) {
                c[0] = ch;
                c[1] = state.textAttr;
            }
            // The wrap comes right after the last column is filled, so a character in the bottom
            // right corner scrolls the window at once.
            if (state.cursorX < w) ++state.cursorX;
            else NewLine();
        }
    }
}

void ConsoleWriteLine(std::string_view text) {
    ConsoleWrite(text);
    NewLine();
}

std::string ConsoleReadLine() {
    std::string line;
    for (;;) {
        while (!KeyPressed()) WaitForKey(NoDeadline);
        const KeyEvent key = ReadKey();
        if (key.charCode == '\r') break;
        if (key.charCode == 8) {
            if (!line.empty()) {
                line.pop_back();
                if (state.cursorX > 1) --state.cursorX;
                if (auto* c = CellAt(state.window.left + state.cursorX - 1, state.window.top + state.cursorY - 1)) {
                    c[0] = ' ';
                    c[1] = state.textAttr;
                }
            }
        } else if (key.charCode >= 32) {
            // Codes below 32 other than Enter and Backspace are dropped; the echo goes through
            // ConsoleWrite, so long input wraps and scrolls like other text.
            line.push_back(static_cast<char>(key.charCode));
            ConsoleWrite(std::string_view(&line.back(), 1));
        }
    }
    NewLine();
    return line;
}

}  // namespace platform
