// Arbitrary doubles through every angle conversion, the rounding with any count and the angle
// text with precisions from -5 to 40: each must give a value, and the text at most 30 characters.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/angles.h"

namespace {

double (*const FuzzConversions[])(double) = {
    SexagesimalToRadians, RadiansToSexagesimal, DegreesToRadians, RadiansToDegrees, GradsToRadians,
    RadiansToGrads,       MilsToRadians,        RadiansToMils,    AngleToRadians,   RadiansToAngle,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    std::int16_t count = 0;
    if (size >= sizeof value + sizeof count) std::memcpy(&count, data + sizeof value, sizeof count);

    volatile double sink = 0;
    for (auto conversion : FuzzConversions) sink = conversion(value);
    for (int mode = -1; mode <= 5; ++mode) sink = NormaliseAngle(value, static_cast<AngleMode>(mode));
    sink = RoundToDecimals(value, count);
    (void)sink;

    for (int precision = -5; precision <= 40; ++precision)
        if (AngleText(value, static_cast<std::int16_t>(precision)).size() > 30) std::abort();
    if (AngleText(value, count).size() > 30) std::abort();

    // An angle of at most one circle comes back from its packed value to within 2e-8 seconds.
    if (std::fabs(value) <= 6.283185307179586) {
        const double back = AngleToRadians(RadiansToAngle(value));
        if (!(std::fabs(back - value) * 180.0 / 3.141592653589793 * 3600.0 < 2e-8)) std::abort();
    }
    return 0;
}
