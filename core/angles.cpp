// Angle units: every angle is held in radians and converted to the user's unit only at entry and
// display. The packed sexagesimal unit writes D degrees, M minutes and S seconds as
// ±(D + M/100 + S/10000).
//
// Every step works on doubles; whole parts are taken with std::trunc, so that no value (NaN,
// infinities, values far beyond any integer type) is ever converted to an integer.
#include "core/angles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>

#include "platform/cp850.h"

AngleMode currentAngleMode = AngleSexagesimal;

namespace {

constexpr double AngleFullCircle = 2.0 * std::numbers::pi;  // 6.283185307179586

constexpr double AngleDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double AngleRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double AngleGradsPerRadian = 200.0 / std::numbers::pi;
constexpr double AngleRadiansPerGrad = std::numbers::pi / 200.0;
constexpr double AngleMilsPerRadian = 6400.0 / AngleFullCircle;
constexpr double AngleRadiansPerMil = AngleFullCircle / 6400.0;

// The longest angle text; a longer one is cut here.
constexpr std::size_t AngleTextLimit = 30;
// Decimals beyond this are written as this many: the digits that differ would lie past the
// text's limit anyway.
constexpr int AngleTextMaxDecimals = 64;

constexpr std::string_view AngleDegreeSign = "°"_cp850;
constexpr char AngleMinuteMark = '\'';
constexpr char AngleSecondMark = '"';

double Int(double v) { return std::trunc(v); }
double Frac(double v) { return v - std::trunc(v); }

// The full circle of a unit, 0 for a mode without one.
double FullCircle(AngleMode mode) {
    switch (mode) {
        case AngleSexagesimal:
        case AngleDegrees: return 360.0;
        case AngleRadians: return AngleFullCircle;
        case AngleGrads: return 400.0;
        case AngleMils: return 6400.0;
    }
    return 0.0;
}

// Inserts at a 1-based position, or appends when the text is shorter than that.
void InsertAt(std::string& text, std::size_t position, std::string_view what) {
    text.insert(std::min(position - 1, text.size()), what);
}

}  // namespace

double NormaliseAngle(double value, AngleMode mode) {
    const double circle = FullCircle(mode);
    if (circle == 0.0) return value;
    // One circle exactly stays as it is; only values beyond it lose whole circles.
    if (std::fabs(value) > circle) value -= circle * Int(value / circle);
    return value;
}

double RoundToDecimals(double value, std::int16_t count) {
    // The powers of ten up to 10^22 are exact doubles, the products of the tens below: they are
    // taken from the table, the larger ones made by multiplying on.
    constexpr std::array<double, 23> ExactPowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const std::int16_t tabled = std::clamp<std::int16_t>(count, 0, ExactPowers.size() - 1);
    double scale = ExactPowers[static_cast<std::size_t>(tabled)];
    for (std::int16_t i = tabled; i < count && std::isfinite(scale); ++i) scale *= 10.0;
    const double scaled = value * scale;
    // A scale or a product beyond the doubles means more decimals than the value holds: it is
    // already as rounded as it can be.
    if (!std::isfinite(scaled)) return value;
    return Int(scaled + 0.5) / scale;
}

double DegreesToRadians(double value) { return NormaliseAngle(value, AngleDegrees) * AngleRadiansPerDegree; }
double GradsToRadians(double value) { return NormaliseAngle(value, AngleGrads) * AngleRadiansPerGrad; }
double MilsToRadians(double value) { return NormaliseAngle(value, AngleMils) * AngleRadiansPerMil; }
double RadiansToDegrees(double radians) { return NormaliseAngle(radians, AngleRadians) * AngleDegreesPerRadian; }
double RadiansToGrads(double radians) { return NormaliseAngle(radians, AngleRadians) * AngleGradsPerRadian; }
double RadiansToMils(double radians) { return NormaliseAngle(radians, AngleRadians) * AngleMilsPerRadian; }

// Unpacks DD.MMSS. The digits are taken from the double itself, so a typed 10.29 reads as 28
// minutes and just under 100 seconds; seconds of 60 or more count as one more minute and
// minutes of 60 or more as one more degree, the excess dropped.
double SexagesimalToRadians(double value) {
    value = NormaliseAngle(value, AngleSexagesimal);
    const double a = std::fabs(value);
    double m = Frac(a) * 100.0;
    double d = Int(a);
    double s = Frac(m) * 100.0;
    m = Int(m);
    if (s >= 60.0) {
        s = 0.0;
        m += 1.0;
    }
    if (m >= 60.0) {
        m = 0.0;
        d += 1.0;
    }
    double w = d + m / 60.0 + s / 3600.0;
    if (value < 0.0) w = -w;
    return DegreesToRadians(w);
}

// Packs into DD.MMSS, the seconds rounded to 9 decimals and carried into the next minute from
// SecondsCarryLimit on.
double RadiansToSexagesimal(double radians) {
    const double a = std::fabs(RadiansToDegrees(radians));
    double m = Frac(a) * 60.0;
    double d = Int(a);
    double s = Frac(m) * 60.0;
    m = Int(m);
    s = RoundToDecimals(s, 9);
    if (s >= SecondsCarryLimit) {
        s = 0.0;
        m += 1.0;
    }
    if (m >= 60.0) {
        m = 0.0;
        d += 1.0;
    }
    double w = d + m / 100.0 + s / 10000.0;
    if (radians < 0.0) w = -w;
    return w;
}

double AngleToRadians(double value) {
    switch (currentAngleMode) {
        case AngleSexagesimal: return SexagesimalToRadians(value);
        case AngleDegrees: return DegreesToRadians(value);
        case AngleRadians: return NormaliseAngle(value, AngleRadians);
        case AngleGrads: return GradsToRadians(value);
        case AngleMils: return MilsToRadians(value);
    }
    return value;
}

double RadiansToAngle(double radians) {
    switch (currentAngleMode) {
        case AngleSexagesimal: return RadiansToSexagesimal(radians);
        case AngleDegrees: return RadiansToDegrees(radians);
        case AngleRadians: return NormaliseAngle(radians, AngleRadians);
        case AngleGrads: return RadiansToGrads(radians);
        case AngleMils: return RadiansToMils(radians);
    }
    return radians;
}

std::string FixedText(double value, int decimals) {
    // Room for the largest double with every decimal allowed.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                            std::clamp(decimals, 0, AngleTextMaxDecimals));
    if (error != std::errc()) return {};
    return std::string(buffer, end);
}

// The value of the current unit in fixed point with `precision` decimals, laid out as degrees,
// minutes and seconds: the degree sign in place of the full stop (in column 5, blanks in
// front), the minute mark after the next two digits, a full stop before the decimals of the
// seconds, the second mark at the end. The packed value is only rounded here, never carried.
// A precision below 1 writes no decimals.
std::string AngleText(double radians, std::int16_t precision) {
    const double v = RadiansToAngle(radians);
    // A value that is not a number (or is infinite) is shown as unknown, never as "nan" or "inf".
    std::string text = std::isfinite(v) ? FixedText(v, std::clamp<int>(precision, 0, AngleTextMaxDecimals)) : "?";

    // p is the 1-based column of the degree sign. Without a full stop (no decimals, or a value
    // that is not a number) the sign and the marks go at the end, and the sign still lands in
    // column 5 when the text is short enough.
    const std::size_t stop = text.find('.');
    const bool hasStop = stop != std::string::npos;
    std::size_t p;
    if (hasStop) {
        p = stop + 1;
        text.replace(stop, 1, AngleDegreeSign);
    } else {
        text.append(AngleDegreeSign);
        p = text.size();
    }
    if (precision > 2 && hasStop) InsertAt(text, p + 3, std::string_view(&AngleMinuteMark, 1));
    else text.push_back(AngleMinuteMark);
    if (precision > 4 && hasStop) InsertAt(text, p + 6, ".");
    if (precision > 2) text.push_back(AngleSecondMark);
    while (p < 5) {
        text.insert(text.begin(), ' ');
        ++p;
    }
    if (text.size() > AngleTextLimit) text.resize(AngleTextLimit);
    return text;
}
