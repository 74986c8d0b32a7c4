/*
 * Draws by writing character and attribute bytes straight into the platform's cell memory.
 * Positions count from the output window, whose corners the platform holds and the drawing and
 * rectangle functions read afresh on each call, so moving the window redirects them. InitToolkit
 * picks the scheme that SchemeAttr reads and the cursor shape that SetCursorKind uses; until it
 * runs, the colour table and 0607h apply. The save and restore pairs let a window cover cells and
 * later put them back.
 */
#include "toolkit/screen.h"

#include <algorithm>
#include <cstring>

#include "toolkit/keyboard.h"

const ColourScheme ColourTable = {
    0x0F, 0x07, 0x7C, 0x0E, 0x07,  //
    0x1F, 0x1E, 0x71, 0x17, 0x70,  //
    0x1F, 0x70, 0x0F, 0x74, 0x0F,  //
    0x3F, 0x4F, 0x74, 0x0F, 0x0F,  //
    0x7F, 0x30, 0x03, 0x34, 0x43,
};
const ColourScheme MonoTable = {
    0x0F, 0x07, 0x0F, 0x07, 0x07,  //
    0x7F, 0x07, 0x70, 0x0F, 0x7F,  //
    0x7F, 0x70, 0x07, 0x7F, 0x0F,  //
    0x7F, 0x70, 0x07, 0x7F, 0x0F,  //
    0x7F, 0x70, 0x07, 0x7F, 0x0F,
};
ColourScheme colourScheme = ColourTable;
CursorShape NormalCursorShape = 0x0607;

// Palette 2, role 3 gives 1 * 5 + 2 = 7, which is 71h in ColourTable. The modulo keeps the index
// inside the table: palette 6, role 1 gives 25 and wraps to 0.
std::uint8_t SchemeAttr(Palette palette, ColourRole role) {
    return colourScheme[static_cast<std::size_t>((palette - 1) * 5 + (role - 1)) % colourScheme.size()];
}

OutputWindow CurrentOutputWindow() { return platform::GetWindowCorners(); }

void InitToolkit() {
    const int mode = platform::VideoMode();
    colourScheme = mode == 7 ? MonoTable : ColourTable;
    // Modes 0 to 3 and 7 stay as they are; any other is switched to 3, which suits the colour
    // table just chosen.
    if (mode != 7 && (mode < 0 || mode > 3)) platform::SetVideoMode(3);
    // Read after the possible mode switch, so the shape kept is the one in force in the final
    // mode.
    NormalCursorShape = platform::GetCursorShapeValue();
    ResetIdleSettingsAndHooks();
}

namespace {
// Takes 0-based screen coordinates and checks nothing, so callers must clip first. With 80
// columns, x 5 and y 2 give byte (160 + 5) * 2 = 330.
std::uint8_t* Cell(int x, int y) {
    return platform::ScreenMemory() + static_cast<std::size_t>((y * platform::ScreenColumns() + x) * 2);
}

// The run of cells that direct output writes from (column, row) of the output window: the
// screen position of its first cell and its length, 0 when nothing is written.
int Run(std::uint8_t column, std::uint8_t row, std::size_t length, int& x, int& y) {
    const OutputWindow w = platform::GetWindowCorners();
    x = w.left + column - 1;
    y = w.top + row - 1;
    if (column == 0 || row == 0 || x < w.left || x > w.right || y < w.top || y > w.bottom) return 0;
    if (x >= platform::ScreenColumns() || y >= platform::ScreenRows()) return 0;
    // Text is cut at the window's right edge or the screen's, whichever comes first, and never
    // wraps. With corners 10 to 19, column 8 is x 17, leaving room for 3 cells.
    const int room = std::min<int>(w.right, platform::ScreenColumns() - 1) - x + 1;
    return static_cast<int>(std::min<std::size_t>(length, static_cast<std::size_t>(room)));
}

// The output window clipped to the grid, for the rectangle operations.
bool RectRows(int& left, int& top, int& right, int& bottom) {
    const OutputWindow w = platform::GetWindowCorners();
    left = w.left;
    top = w.top;
    right = w.right;
    bottom = w.bottom;
    return left <= right && top <= bottom;
}
}  // namespace

void WriteAt(std::uint8_t column, std::uint8_t row, std::string_view text, std::uint8_t attr) {
    int x, y;
    const int n = Run(column, row, text.size(), x, y);
    if (n == 0) return;
    std::uint8_t* c = Cell(x, y);
    for (int i = 0; i < n; ++i) {
        c[2 * i] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
        c[2 * i + 1] = attr;
    }
}

void FillAt(std::uint8_t column, std::uint8_t row, std::uint8_t count, char character, std::uint8_t attr) {
    int x, y;
    const int n = Run(column, row, count, x, y);
    if (n == 0) return;
    std::uint8_t* c = Cell(x, y);
    for (int i = 0; i < n; ++i) {
        c[2 * i] = static_cast<std::uint8_t>(character);
        c[2 * i + 1] = attr;
    }
}

namespace {
// Visits each cell of the output window that lies on the grid, row by row, with its index in
// a rectangle buffer.
template <typename F>
void ForEachWindowCell(F&& f) {
    int left, top, right, bottom;
    if (!RectRows(left, top, right, bottom)) return;
    std::size_t index = 0;
    // The index also advances over cells off the grid, so a cell's place in the buffer depends
    // only on the window's corners.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x, index += 2)
            if (x < platform::ScreenColumns() && y < platform::ScreenRows()) f(Cell(x, y), index);
}
}  // namespace

void ClearWindow(char character, std::uint8_t attr) {
    ForEachWindowCell([&](std::uint8_t* c, std::size_t) {
        c[0] = static_cast<std::uint8_t>(character);
        c[1] = attr;
    });
}

// Counts the whole window, off-grid cells included, to match the indexes of ForEachWindowCell; 10
// by 4 cells need 80 bytes.
std::uint16_t RectBytes() {
    const OutputWindow w = platform::GetWindowCorners();
    return static_cast<std::uint16_t>((w.right - w.left + 1) * (w.bottom - w.top + 1) * 2);
}

void SaveRect(std::uint8_t* buffer) {
    ForEachWindowCell([&](const std::uint8_t* c, std::size_t i) { std::memcpy(buffer + i, c, 2); });
}

// The corners must equal those at SaveRect, or cells land elsewhere; CloseWindow therefore
// restores frameState first.
void RestoreRect(const std::uint8_t* buffer) {
    ForEachWindowCell([&](std::uint8_t* c, std::size_t i) { std::memcpy(c, buffer + i, 2); });
}

void SaveWindowState(WindowState& state) {
    const OutputWindow w = platform::GetWindowCorners();
    state = WindowState{w.left,
                        w.top,
                        w.right,
                        w.bottom,
                        static_cast<std::uint8_t>(platform::WhereX()),
                        static_cast<std::uint8_t>(platform::WhereY()),
                        platform::TextAttr()};
}

void RestoreWindowState(const WindowState& state) {
    // Corners come first because the saved cursor position is relative to them.
    platform::SetWindowCorners(OutputWindow{state.left, state.top, state.right, state.bottom});
    platform::GotoXY(state.cursorX, state.cursorY);
    platform::SetTextAttr(state.textAttr);
}

// Exact inverse of ShrinkWindow; DrawSeparator uses the pair to reach the frame's sides from the
// interior and return.
void GrowWindow() {
    OutputWindow w = platform::GetWindowCorners();
    --w.left;
    --w.top;
    ++w.right;
    ++w.bottom;
    platform::SetWindowCorners(w);
}

void ShrinkWindow() {
    OutputWindow w = platform::GetWindowCorners();
    ++w.left;
    ++w.top;
    --w.right;
    --w.bottom;
    platform::SetWindowCorners(w);
}

CursorShape GetCursorShape() { return platform::GetCursorShapeValue(); }
void SetCursorShape(CursorShape shape) { platform::SetCursorShapeValue(shape); }

void SetCursorKind(CursorKind kind) {
    CursorShape shape;
    if (kind == 0) shape = 0x2000;
    else if (kind == 1) shape = NormalCursorShape;
    else shape = static_cast<CursorShape>((NormalCursorShape & 0xFF00) | ((NormalCursorShape & 0xFF) / 2));
    SetCursorShape(shape);
}
