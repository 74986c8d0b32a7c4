// Single-line text entry: the editor and the entry field.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

constexpr KeyCode TextChangedFlag = 0x200;

extern const std::array<KeyCode, 7> FieldMoveKeys;
extern const std::array<KeyCode, 104> FieldExitKeys;

// How EditLine starts: replaceFirst, the next character typed replaces the whole text; changed,
// the edited flag's start value.
struct EditLineStart {
    bool replaceFirst = false;
    bool changed = false;
};

// Width-and-alignment word: low byte the width, high byte 0 left, 1 right, 2 centred.
KeyCode EditLine(std::string& text, std::uint8_t column, std::uint8_t row, std::int16_t width, Palette palette,
                 EditLineStart start);
KeyCode EditField(std::string& text, std::uint8_t column, std::uint8_t row, std::uint16_t widthAndAlignment,
                  Palette palette);
std::string PadText(std::string_view text, std::uint16_t widthAndAlignment);
