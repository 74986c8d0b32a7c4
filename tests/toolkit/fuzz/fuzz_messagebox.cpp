// Arbitrary messages and flags: the lines stay within five of 63 characters, and a box answered
// with Enter leaves the screen, the output window, the cursor and the heap as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/memory/memory.h"
#include "platform/platform.h"
#include "toolkit/messagebox.h"
#include "toolkit/screen.h"

namespace mem = platform::memory;

// The first two bytes become the box's flags and the rest its message, which may be empty. Any
// broken rule calls abort, which the fuzzer reports as a crash on that input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Low byte first: bytes 34h 12h give flags 1234h.
    const auto flags = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    const std::string_view message(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::vector<std::string> lines = BreakMessageLines(message);
    if (lines.size() > 5) std::abort();
    for (const auto& line : lines)
        if (line.size() > 63 || line.find('\r') != std::string::npos) std::abort();

    mem::Reset();
    InitToolkit();
    std::uint8_t* grid = platform::ScreenMemory();
    const std::size_t bytes = static_cast<std::size_t>(platform::ScreenColumns() * platform::ScreenRows() * 2);
    // Neighbouring bytes differ (3, 10, 17, and 255 wraps to 6), so a cell left unrestored or put
    // back shifted by a column or row shows in the comparison.
    for (std::size_t i = 0; i < bytes; ++i) grid[i] = static_cast<std::uint8_t>(i * 7 + 3);
    platform::SetWindow(2, 3, 79, 24);
    // Set after the window, since cursor positions count from the window's corner.
    platform::GotoXY(9, 4);
    platform::SetTextAttr(0x5A);
    // A copy, because grid points at the live screen that the box draws on.
    const std::vector<std::uint8_t> before(grid, grid + bytes);
    const platform::WindowCorners window = platform::GetWindowCorners();
    const std::uint16_t shape = platform::GetCursorShapeValue();

    // Queued beforehand, as the call below returns only once the box is answered.
    mem::PushKey(13);
    const std::uint16_t answer = ShowMessageBox(flags, 4, message);
    // Exactly one of four bits, whatever the flags: 0 or a mix such as 3 aborts.
    if (answer != 1 && answer != 2 && answer != 4 && answer != 8) std::abort();
    if (std::memcmp(before.data(), grid, bytes) != 0) std::abort();
    const platform::WindowCorners after = platform::GetWindowCorners();
    if (after.left != window.left || after.top != window.top || after.right != window.right ||
        after.bottom != window.bottom)
        std::abort();
    if (platform::WhereX() != 9 || platform::WhereY() != 4 || platform::TextAttr() != 0x5A) std::abort();
    if (platform::GetCursorShapeValue() != shape || platform::HeapInUse() != 0) std::abort();
    return 0;
}
