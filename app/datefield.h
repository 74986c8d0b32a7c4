// The date entry field.
#pragma once

#include <cstdint>

#include "core/calendar.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

// Edits date in place at column, row of the output window; returns the key that ended it:
// 13, 9, 27, 328, 329, 336 or 337 (13 also when the last position was filled).
KeyCode EditDate(std::uint16_t column, std::uint8_t row, Palette palette, PackedDate& date);
void ShowDate(std::uint16_t column, std::uint8_t row, std::uint8_t attr, PackedDate date);
