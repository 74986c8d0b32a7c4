// Arbitrary bytes as a deed's bearing: a bearing taken lies within the circle, and its text, as
// the program writes it, reads back as the same bearing in the same notation, to the second.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <string_view>

#include "core/bearing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)PlainBearingMarks(text);
    for (const bool decimal : {false, true}) {
        const BearingReading reading = ReadBearing(text, decimal);
        if (reading.fault != BearingFault::None) {
            if (BearingFaultText(reading.fault).empty()) std::abort();
            continue;
        }
        const Bearing& bearing = reading.bearing;
        if (!(bearing.azimuth >= 0 && bearing.azimuth < 2 * std::numbers::pi)) std::abort();
        const std::string written = BearingText(bearing, bearing.azimuth);
        const BearingReading back = ReadBearing(written, false);
        if (back.fault != BearingFault::None || back.bearing.notation != bearing.notation) std::abort();
        double apart = std::fabs(back.bearing.azimuth - bearing.azimuth);
        apart = std::fmin(apart, 2 * std::numbers::pi - apart);
        if (apart * 180 / std::numbers::pi * 3600 > 0.5 + 1e-6) std::abort();
    }
    return 0;
}
