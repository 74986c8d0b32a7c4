// Message boxes with up to five lines and one to four buttons.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/screen.h"

constexpr std::uint16_t BoxOk = 1;
constexpr std::uint16_t BoxCancel = 2;
constexpr std::uint16_t BoxRetry = 4;
constexpr std::uint16_t BoxHelp = 8;
constexpr std::uint16_t BoxYesNo = 0x10;
constexpr std::uint16_t BoxWarning = 0x200;
constexpr std::uint16_t BoxError = 0x400;

// The labels of Ok, Cancel, Retry and Help, and those that stand for Ok and Cancel in a box with
// Yes and No.
extern const std::array<std::string_view, 4> ButtonLabels;
extern const std::array<std::string_view, 2> YesNoLabels;
// Interior column of each button's label for the combinations 1 to 15 (index 0 is row 1).
extern const std::array<std::array<std::uint8_t, 4>, 15> ButtonColumns;

std::uint16_t ShowMessageBox(std::uint16_t flags, Palette palette, std::string_view message);

// The lines a message breaks into: at most five of at most 63 characters.
std::vector<std::string> BreakMessageLines(std::string_view message);
