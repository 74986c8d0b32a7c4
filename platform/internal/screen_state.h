// The state of the cell grid that both backends share. Internal to platform/.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

struct ScreenState {
    std::array<std::uint8_t, MaxColumns * MaxRows * 2> cells{};
    int columns = MaxColumns;
    int videoMode = 3;
    WindowCorners window{};
    int cursorX = 1, cursorY = 1;
    std::uint8_t textAttr = 0x07;
    std::uint16_t cursorShape = 0x0607;
    unsigned generation = 0;  // grows when the whole grid was replaced (mode switch)
};

ScreenState& Screen();
void ResetScreenState(int mode);

// The cursor shape at start, which the terminal shows as an underline.
constexpr std::uint16_t StartCursorShape = 0x0607;

}  // namespace platform
