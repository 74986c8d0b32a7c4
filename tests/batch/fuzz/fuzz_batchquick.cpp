// The batch's short road held to its full reading: any line the short road takes gives, byte for
// byte, the output line the full reading gives (written in the output's character set), under
// packed or decimal positions, a full stop or a comma in the decimal degrees, and every model
// (the reference field with and without its elements, both models side by side).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batchline.h"
#include "batch/batchquick.h"
#include "core/igrf.h"
#include "platform/cp850.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > BatchLineLimit) return 0;
    BatchState state;
    state.settings.decimal = (data[0] & 1) != 0;
    state.settings.decimalComma = (data[0] & 2) != 0;
    // Without the coefficients the reference field gives NaN, on both roads alike.
    [[maybe_unused]] static const bool loaded = LoadInstalledIgrf().Loaded();
    constexpr ModelChoice Models[] = {{ModelChoice::Regional, 0, false},
                                      {ModelChoice::Igrf, 0, false},
                                      {ModelChoice::Both, 0, false},
                                      {ModelChoice::Igrf, 1000, true}};
    state.settings.model = Models[(data[0] >> 2) & 3];
    state.headerPossible = false;  // a line after the header, as the short road only sees them
    const std::size_t number = 1 + data[0] / 16;
    // An exact-size copy, so that a read past the bytes is caught by the address checks.
    const std::vector<char> bytes(data + 1, data + size);
    const std::string_view line(bytes.data(), bytes.size());
    if (line.find_first_of("\r\n") != std::string_view::npos && line.find_first_of("\r\n") + 1 < line.size())
        return 0;  // one line, as the record stream hands them over (a CR at its end kept)
    const QuickLines quick =
        QuickLinesFor(state, platform::TextInLocale("°"_cp850), platform::TextInLocale("fora do período"_cp850));
    std::string quickOut;
    if (!QuickLine(quick, line, number, quickOut)) {
        if (!quickOut.empty()) std::abort();  // a line left to the full reading gets nothing
        return 0;
    }
    BatchLine full = ReadBatchLine(line, number, state);
    if (full.kind != BatchLine::Computed) std::abort();
    full.text += '\n';
    if (full.text != quickOut) std::abort();
    return 0;
}
