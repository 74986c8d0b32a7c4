// A small program on the terminal backend for the terminal benchmark: it fills the screen, then
// waits for keys the way the toolkit does. "x" changes one cell and moves the cursor past it, as
// a typed character does in an entry field; "f" changes every cell; "q" ends it.
#include "platform/platform.h"

namespace {
void SetCell(int x, int y, std::uint8_t code, std::uint8_t attr) {
    std::uint8_t* cell = platform::ScreenMemory() + (y * platform::ScreenColumns() + x) * 2;
    cell[0] = code;
    cell[1] = attr;
}

void FillScreen(int shift) {
    for (int y = 0; y < platform::ScreenRows(); ++y)
        for (int x = 0; x < platform::ScreenColumns(); ++x)
            SetCell(x, y, static_cast<std::uint8_t>('A' + (x + y + shift) % 26),
                    static_cast<std::uint8_t>(((y % 8) << 4) | ((x + shift) % 16)));
}
}  // namespace

int main() {
    platform::Start();
    FillScreen(0);
    int shift = 0;
    bool typed = false;
    for (;;) {
        while (!platform::KeyPressed()) {
            platform::GetTime();
            platform::WaitForKey(platform::NoDeadline);
        }
        const platform::KeyEvent key = platform::ReadKey();
        if (key.charCode == 'q') break;
        if (key.charCode == 'x') {
            typed = !typed;
            SetCell(39, 11, typed ? 'x' : 'y', 0x70);
            platform::GotoXY(41, 12);
        } else if (key.charCode == 'f') {
            FillScreen(++shift);
        }
    }
    platform::Finish();
    return 0;
}
