#include "app/capture.h"

#include <string>

#include "app/warning.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {
constexpr std::string_view CaptureName = "VORT.SCR";
constexpr int CaptureColumns = 80;
constexpr int CaptureRows = 25;
constexpr int CaptureCells = CaptureColumns * CaptureRows;
constexpr std::string_view LineEnd = "\r\n";
constexpr char ShadeBlock = static_cast<char>(178);
// The blanks shaded in the capture: those in black on light grey, the colour of the form.
constexpr std::uint8_t ShadedAttr = 0x70;
}  // namespace

void CaptureScreen() {
    // The cells are taken as the screen memory holds them, row after row, before any box.
    const std::uint8_t* cells = platform::ScreenMemory();
    std::string text;
    text.reserve(CaptureCells + LineEnd.size() * CaptureRows);
    for (int n = 1; n <= CaptureCells; ++n) {
        const std::uint8_t character = cells[2 * (n - 1)];
        const std::uint8_t attribute = cells[2 * (n - 1) + 1];
        text.push_back(character == ' ' && attribute == ShadedAttr ? ShadeBlock : static_cast<char>(character));
        if (n % CaptureColumns == 0) text.append(LineEnd);
    }

    // The new capture takes the name only when it is whole, so an older one is never lost to a
    // capture that fails part-way.
    platform::TextFile file;
    platform::AssignFile(file, CaptureName);
    if (platform::ReplaceFile(file) && platform::WriteText(file, text) && platform::CloseFile(file)) return;
    ShowFileFailure("Tela não gravada em VORT.SCR"_cp850, CaptureName, file.error);
}
