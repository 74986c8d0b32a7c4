// The key probe: tries a terminal with the terminal backend. It draws a few known cells (box
// characters, Portuguese letters, the sixteen colours) and shows the key event of every key
// pressed: character code, scan code and the key code the toolkit makes of them. Esc twice, or
// q, ends it.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

void Put(int column, int row, std::string_view cp850, std::uint8_t attr) {
    std::uint8_t* cells = platform::ScreenMemory();
    const int columns = platform::ScreenColumns();
    for (std::size_t i = 0; i < cp850.size() && column + static_cast<int>(i) <= columns; ++i) {
        const std::size_t at = static_cast<std::size_t>(((row - 1) * columns + column - 1 + static_cast<int>(i)) * 2);
        cells[at] = static_cast<std::uint8_t>(cp850[i]);
        cells[at + 1] = attr;
    }
}

void Fill(int column, int row, int count, std::uint8_t code, std::uint8_t attr) {
    Put(column, row, std::string(static_cast<std::size_t>(count), static_cast<char>(code)), attr);
}

constexpr std::uint8_t FrameAttr = 0x1F;  // white on blue
constexpr int HistoryTop = 13;
constexpr int HistoryRows = 9;

void DrawFrame() {
    const std::string_view top = "╔"_cp850, bottom = "╚"_cp850, topRight = "╗"_cp850, bottomRight = "╝"_cp850;
    const std::uint8_t across = static_cast<std::uint8_t>("═"_cp850[0]);
    const std::uint8_t down = static_cast<std::uint8_t>("║"_cp850[0]);
    Put(1, 1, top, FrameAttr);
    Fill(2, 1, 78, across, FrameAttr);
    Put(80, 1, topRight, FrameAttr);
    for (int row = 2; row < 25; ++row) {
        Put(1, row, std::string_view(reinterpret_cast<const char*>(&down), 1), FrameAttr);
        Fill(2, row, 78, ' ', FrameAttr);
        Put(80, row, std::string_view(reinterpret_cast<const char*>(&down), 1), FrameAttr);
    }
    Put(1, 25, bottom, FrameAttr);
    Fill(2, 25, 78, across, FrameAttr);
    Put(80, 25, bottomRight, FrameAttr);
    Put(30, 1, " Teste de teclado "_cp850, 0x1E);
}

void DrawSamples() {
    Put(3, 3, "Declinação magnética: ã õ ç é Á Ê Í Ó Ú"_cp850, 0x1F);
    Put(3, 5, "Cores:"_cp850, 0x1F);
    for (int colour = 0; colour < 16; ++colour) {
        const std::uint8_t block = static_cast<std::uint8_t>("█"_cp850[0]);
        Fill(10 + colour * 2, 5, 2, block, static_cast<std::uint8_t>(colour));
        char digit[2] = {static_cast<char>("0123456789ABCDEF"[colour]), '\0'};
        Put(10 + colour * 2, 6, digit, FrameAttr);
    }
    Put(3, 7, "┌──┬──┐ ░▒▓ ■ ☺♥"_cp850, 0x1F);
    Put(20, 7, "Piscante"_cp850, 0x9E);  // yellow on blue, blinking
    Put(3, 8, "└──┴──┘"_cp850, 0x1F);
    Put(3, 24, "Tecle Esc duas vezes, ou q, para sair."_cp850, 0x1E);
}

constexpr std::string_view ScanWords = "cód. de varredura"_cp850;
constexpr std::string_view CodeWords = "código da tecla"_cp850;

// "caractere NNN  cód. de varredura XXh  código da tecla NNN"; the words with accents are in code
// page 850, so the format strings around them stay plain literals.
std::string Describe(platform::KeyEvent key) {
    const int code = platform::KeyEventCode(key);
    char character[24];
    std::snprintf(character, sizeof character, "caractere %3d  ", key.charCode);
    char scan[16];
    std::snprintf(scan, sizeof scan, " %02Xh  ", key.scanCode);
    char tail[16];
    std::snprintf(tail, sizeof tail, " %3d", code);
    return character + std::string(ScanWords) + scan + std::string(CodeWords) + tail;
}

}  // namespace

int main() {
    platform::Start();
    platform::SetCursorShapeValue(0x2000);
    DrawFrame();
    DrawSamples();
    Put(3, 10, "Última tecla:"_cp850, 0x1E);
    Put(3, 12, "Anteriores:"_cp850, 0x1E);
    std::string history[HistoryRows];
    int escapes = 0;
    for (;;) {
        if (!platform::KeyPressed()) {
            platform::WaitForKey(platform::NoDeadline);
            continue;
        }
        const platform::KeyEvent key = platform::ReadKey();
        const std::string line = Describe(key);
        for (int i = HistoryRows - 1; i > 0; --i) history[i] = history[i - 1];
        history[0] = line;
        Fill(17, 10, 62, ' ', FrameAttr);
        Put(17, 10, line, 0x1F);
        for (int i = 0; i < HistoryRows; ++i) {
            Fill(5, HistoryTop + i, 60, ' ', FrameAttr);
            if (i > 0) Put(5, HistoryTop + i, history[i], 0x17);
        }
        const int code = platform::KeyEventCode(key);
        escapes = code == 27 ? escapes + 1 : 0;
        if (escapes == 2 || code == 'q') break;
    }
    platform::Finish();
    return 0;
}
