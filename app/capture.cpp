#include "app/capture.h"

#include <cerrno>
#include <string>

#include "app/form.h"
#include "platform/platform.h"

namespace {
constexpr int CaptureColumns = 80;
constexpr int CaptureCells = 80 * 25;
constexpr char ShadeBlock = static_cast<char>(178);

[[noreturn]] void CaptureFailed(const platform::TextFile& file) {
    platform::RuntimeError(file.error != 0 ? file.error : EIO);
}
}  // namespace

void CaptureScreen() {
    // The cells are taken as the screen memory holds them, row after row.
    const std::uint8_t* cells = platform::ScreenMemory();
    std::string text;
    text.reserve(CaptureCells + 2 * 25);
    for (int n = 1; n <= CaptureCells; ++n) {
        const std::uint8_t character = cells[2 * (n - 1)];
        const std::uint8_t attribute = cells[2 * (n - 1) + 1];
        text.push_back(character == ' ' && attribute == FormAttr ? ShadeBlock : static_cast<char>(character));
        if (n % CaptureColumns == 0) text.append("\r\n");
    }

    platform::TextFile file;
    platform::AssignFile(file, "VORT.SCR");
    if (!platform::RewriteFile(file)) CaptureFailed(file);
    if (!platform::WriteText(file, text)) CaptureFailed(file);
    if (!platform::CloseFile(file)) CaptureFailed(file);
}
