// The PC's sixteen text colours as red, green and blue for a direct-colour terminal.
#include "platform/terminal/pc_colours.h"

#include <gtest/gtest.h>

namespace {
struct Rgb {
    int red, green, blue;
};

TEST(PcColours, SixteenColoursAsRedGreenBlue) {
    // The PC's text palette, by colour number.
    constexpr Rgb Palette[16] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},  // black blue green cyan
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},  // red magenta brown grey
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},  // dark grey, light ...
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},  // ... yellow white
    };
    for (int pc = 0; pc < 16; ++pc) {
        SCOPED_TRACE(pc);
        const int number = platform::terminal::PcColourRgb(pc);
        EXPECT_EQ(number >> 16, Palette[pc].red);
        EXPECT_EQ((number >> 8) & 0xFF, Palette[pc].green);
        EXPECT_EQ(number & 0xFF, Palette[pc].blue);
        EXPECT_EQ(number >> 24, 0);
    }
}
}  // namespace
