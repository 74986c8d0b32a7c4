#include "toolkit/window.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/cp850.h"
#include "platform/platform.h"

namespace {
// A frame style from its eleven characters in code page 850.
constexpr FrameStyle Frame(std::string_view characters) {
    FrameStyle frame{};
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = characters[i];
    return frame;
}
static_assert("┌─┐││└─┘├─┤"_cp850.size() == 11 && "╔═╗║║╚═╝╠═╣"_cp850.size() == 11);
}  // namespace

const FrameStyle SingleFrame = Frame("┌─┐││└─┘├─┤"_cp850);
const FrameStyle DoubleFrame = Frame("╔═╗║║╚═╝╠═╣"_cp850);

namespace {
constexpr std::size_t MaxTitleLength = 63;

int WindowWidth(const OutputWindow& w) { return w.right - w.left + 1; }
int WindowHeight(const OutputWindow& w) { return w.bottom - w.top + 1; }

// The count of cells between the two ends of a line of width w, never below zero.
std::uint8_t Inner(int w) { return static_cast<std::uint8_t>(std::clamp(w - 2, 0, 255)); }

// One frame line: the left character, the middle character w - 2 times and the right character.
void FrameLine(std::uint8_t row, int w, char leftEnd, char middle, char rightEnd, std::uint8_t attr) {
    FillAt(1, row, 1, leftEnd, attr);
    FillAt(2, row, Inner(w), middle, attr);
    FillAt(static_cast<std::uint8_t>(w), row, 1, rightEnd, attr);
}
}  // namespace

void DrawFrame(std::string_view title, const FrameStyle& frame, Palette palette) {
    const OutputWindow w = CurrentOutputWindow();
    const int width = WindowWidth(w);
    const int height = WindowHeight(w);
    const std::uint8_t titleAttr = SchemeAttr(palette, RoleTitle);
    const std::uint8_t normalAttr = SchemeAttr(palette, RoleNormal);

    // The title bar sits above the frame's top line.
    FillAt(1, 1, static_cast<std::uint8_t>(std::min(width, 255)), ' ', titleAttr);
    WriteAt(2, 1, title.substr(0, Inner(width)), titleAttr);

    FrameLine(2, width, frame[0], frame[1], frame[2], normalAttr);
    for (int row = 3; row <= height - 1; ++row) {
        FillAt(1, static_cast<std::uint8_t>(row), 1, frame[3], normalAttr);
        FillAt(static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(row), 1, frame[4], normalAttr);
    }
    FrameLine(static_cast<std::uint8_t>(height), width, frame[5], frame[6], frame[7], normalAttr);

    // The interior: inside the frame and below the title bar.
    ShrinkWindow();
    OutputWindow interior = CurrentOutputWindow();
    ++interior.top;
    platform::SetWindowCorners(interior);
}

void DrawSeparator(std::uint8_t row, Palette palette, const FrameStyle& frame) {
    GrowWindow();
    const int width = WindowWidth(CurrentOutputWindow());
    FrameLine(static_cast<std::uint8_t>(row + 1), width, frame[8], frame[9], frame[10],
              SchemeAttr(palette, RoleNormal));
    ShrinkWindow();
}

Window* OpenWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::string_view title,
                   char fillChar, Palette palette, FrameStyle frame) {
    title = title.substr(0, MaxTitleLength);

    auto* window = new (platform::GetMem(sizeof(Window))) Window{};
    SaveWindowState(window->outerState);

    window->titleLength = static_cast<std::uint8_t>(title.size());
    window->title = static_cast<char*>(platform::GetMem(title.size()));
    if (!title.empty()) std::memcpy(window->title, title.data(), title.size());
    window->palette = palette;
    window->frame = frame;
    window->fillChar = fillChar;

    // A refused rectangle leaves the output window as it is; the window then takes that one.
    platform::SetWindow(x1, y1, x2, y2);
    SaveWindowState(window->frameState);

    window->savedBytes = RectBytes();
    window->savedCells = static_cast<std::uint8_t*>(platform::GetMem(window->savedBytes));
    SaveRect(window->savedCells);

    DrawFrame(std::string_view(window->title, window->titleLength), frame, palette);
    ClearWindow(fillChar, SchemeAttr(palette, RoleNormal));
    return window;
}

void CloseWindow(Window*& handle) {
    if (handle == nullptr) return;
    Window* window = handle;
    RestoreWindowState(window->frameState);
    RestoreRect(window->savedCells);
    platform::FreeMem(window->savedCells, window->savedBytes);
    platform::FreeMem(window->title, window->titleLength);
    const WindowState outer = window->outerState;
    window->~Window();
    platform::FreeMem(window, sizeof(Window));
    RestoreWindowState(outer);
}
