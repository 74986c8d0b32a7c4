// Framed, titled windows that save the cells they cover.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "toolkit/screen.h"

// Top-left, top line, top-right, left side, right side, bottom-left, bottom line, bottom-right,
// left T-piece, separator line, right T-piece.
using FrameStyle = std::array<char, 11>;
extern const FrameStyle SingleFrame;
extern const FrameStyle DoubleFrame;

struct Window {
    WindowState outerState;  // before opening
    WindowState frameState;  // the window's full rectangle
    char* title;             // owned copy, at most 63 characters
    std::uint8_t titleLength;
    Palette palette;
    FrameStyle frame;
    char fillChar;
    std::uint8_t* savedCells;  // owned, RectBytes of the full rectangle
    std::uint16_t savedBytes;
};

Window* OpenWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::string_view title,
                   char fillChar, Palette palette, FrameStyle frame);
void CloseWindow(Window*& handle);
void DrawFrame(std::string_view title, const FrameStyle& frame, Palette palette);
void DrawSeparator(std::uint8_t row, Palette palette, const FrameStyle& frame);
