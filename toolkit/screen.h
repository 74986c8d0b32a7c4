// The text screen: colour scheme, direct output into the cell grid, rectangles, window state
// and the cursor's shape.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

struct ScreenCell {
    std::uint8_t character;
    std::uint8_t attribute;
};

using Palette = std::uint8_t;     // 1 to 5
using ColourRole = std::uint8_t;  // 1 to 5
constexpr ColourRole RoleTitle = 1;
constexpr ColourRole RoleNormal = 2;
constexpr ColourRole RoleActive = 3;
constexpr ColourRole RoleHotKey = 4;
constexpr ColourRole RoleActiveHotKey = 5;

// 5 palettes of 5 roles: the byte of palette p, role r is at (p - 1) * 5 + (r - 1).
using ColourScheme = std::array<std::uint8_t, 25>;
extern const ColourScheme ColourTable;
extern const ColourScheme MonoTable;
extern ColourScheme colourScheme;  // the scheme in force, chosen by InitToolkit

std::uint8_t SchemeAttr(Palette palette, ColourRole role);

// The current rectangle of the screen, as the platform keeps it (0-based corners).
using OutputWindow = platform::WindowCorners;
OutputWindow CurrentOutputWindow();

// A saved output window with its cursor (1-based, relative) and text attribute.
struct WindowState {
    std::uint8_t left, top;      // top-left corner, 0-based screen column and row
    std::uint8_t right, bottom;  // bottom-right corner
    std::uint8_t cursorX, cursorY;
    std::uint8_t textAttr;
};

using CursorShape = std::uint16_t;  // first scan line high byte, last low byte; 2000h hidden
using CursorKind = std::uint8_t;    // 0 hidden, 1 normal, other alternate
extern CursorShape NormalCursorShape;

void InitToolkit();

void WriteAt(std::uint8_t column, std::uint8_t row, std::string_view text, std::uint8_t attr);
void FillAt(std::uint8_t column, std::uint8_t row, std::uint8_t count, char character, std::uint8_t attr);
void ClearWindow(char character, std::uint8_t attr);

std::uint16_t RectBytes();
void SaveRect(std::uint8_t* buffer);
void RestoreRect(const std::uint8_t* buffer);

void SaveWindowState(WindowState& state);
void RestoreWindowState(const WindowState& state);
void GrowWindow();
void ShrinkWindow();

CursorShape GetCursorShape();
void SetCursorShape(CursorShape shape);
void SetCursorKind(CursorKind kind);
