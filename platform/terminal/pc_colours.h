// The PC's sixteen text colours as a direct-colour terminal takes them.
#pragma once

namespace platform::terminal {

// The colour number 0xRRGGBB of a PC colour number (0-15, blue in bit 0, green in bit 1, red in
// bit 2, bright in bit 3): each colour bit gives two thirds of its component, the bright bit a
// third of all three, and brown (6) has a third of green in place of two.
constexpr int PcColourRgb(int pc) {
    const int bright = (pc & 8) ? 0x55 : 0;
    const int blue = ((pc & 1) ? 0xAA : 0) + bright;
    int green = ((pc & 2) ? 0xAA : 0) + bright;
    const int red = ((pc & 4) ? 0xAA : 0) + bright;
    if (pc == 6) green = 0x55;
    return (red << 16) | (green << 8) | blue;
}

}  // namespace platform::terminal
