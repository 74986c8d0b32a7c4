#include "core/observation.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "core/angles.h"
#include "core/model.h"
#include "platform/cp850.h"

namespace {

// Exponents are read no further than a bound that any double lies within.
constexpr long ExponentBound = 100000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number's text split into its parts; the decimal point is left out of the digits.
struct NumberText {
    bool negative = false;
    std::string_view intDigits, fracDigits;
    long exponent = 0;  // bounded by ExponentBound
};

// Checks the grammar of a number (see ReadNumber) and splits it; empty when it is no number.
std::optional<NumberText> SplitNumber(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);

    NumberText number;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') number.negative = text[i++] == '-';
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    number.intDigits = text.substr(start, i - start);
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        start = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        number.fracDigits = text.substr(start, i - start);
    }
    if (number.intDigits.empty() && number.fracDigits.empty()) return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        const std::size_t digits = i;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            if (number.exponent < ExponentBound) number.exponent = number.exponent * 10 + (text[i] - '0');
        if (i == digits) return std::nullopt;
        if (negativeExponent) number.exponent = -number.exponent;
    }
    if (i != text.size()) return std::nullopt;
    return number;
}

// The digit of a number at a 0-based position of its digits written without a point, zeros
// before and after them.
int DigitAt(const NumberText& number, long position) {
    const long intCount = static_cast<long>(number.intDigits.size());
    const long fracCount = static_cast<long>(number.fracDigits.size());
    if (position < 0 || position >= intCount + fracCount) return 0;
    const char c = position < intCount ? number.intDigits[static_cast<std::size_t>(position)]
                                       : number.fracDigits[static_cast<std::size_t>(position - intCount)];
    return c - '0';
}

// The number formed by the two digits at the `decimal`th and next decimal places (1-based).
int TwoDecimals(const NumberText& number, long decimal) {
    const long point = static_cast<long>(number.intDigits.size()) + number.exponent;
    return DigitAt(number, point + decimal - 1) * 10 + DigitAt(number, point + decimal);
}

// The decimal order of a number: the power of ten just above its first significant digit.
// Only its sign matters.
long DecimalOrder(const NumberText& number) {
    const long point = static_cast<long>(number.intDigits.size());
    const long count = point + static_cast<long>(number.fracDigits.size());
    for (long k = 0; k < count; ++k)
        if (DigitAt(number, k) != 0) return point - k + number.exponent;
    return -ExponentBound;  // all zeros: never out of range
}

double ValueOf(const NumberText& number) {
    // The conversion is the library's, on the digits with a full stop, independent of the
    // locale.
    std::string digits(number.intDigits);
    digits.push_back('.');
    digits.append(number.fracDigits);
    if (digits.size() == 1 + number.fracDigits.size()) digits.insert(0, 1, '0');
    if (number.exponent != 0) {
        char exponent[24];
        const auto written = std::to_chars(exponent, exponent + sizeof exponent, number.exponent);
        digits.push_back('e');
        digits.append(exponent, written.ptr);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Beyond the range of a double: too large reads as the largest one, too small as 0.
    if (error == std::errc::result_out_of_range) value = DecimalOrder(number) > 0 ? DBL_MAX : 0.0;
    else if (error != std::errc() || end != digits.data() + digits.size()) value = 0;
    return number.negative ? -value : value;
}

}  // namespace

std::string_view EntryFaultText(EntryFault fault) {
    switch (fault) {
        case FaultNone: break;
        case FaultLatitudeText: return "Latitude inválida"_cp850;
        case FaultLongitudeText: return "Longitude inválida"_cp850;
        case FaultDateText: return "Data inválida"_cp850;
        case FaultDateOutside: return "Data fora dos limites"_cp850;
        case FaultLatitudeOutside: return "Latitude fora dos limites"_cp850;
        case FaultLongitudeOutside: return "Longitude fora dos limites"_cp850;
    }
    return {};
}

std::optional<double> ReadNumber(std::string_view text) {
    const auto number = SplitNumber(text);
    if (!number) return std::nullopt;
    return ValueOf(*number);
}

std::optional<double> ReadPackedAngle(std::string_view text) {
    const auto number = SplitNumber(text);
    if (!number || TwoDecimals(*number, 1) >= 60 || TwoDecimals(*number, 3) >= 60) return std::nullopt;
    const double value = ValueOf(*number);
    if (std::fabs(value) >= PositionValueBound) return std::nullopt;
    return value;
}

std::optional<PackedParts> ReadPackedParts(std::string_view text) {
    const auto number = SplitNumber(text);
    if (!number) return std::nullopt;
    return PackedParts{TwoDecimals(*number, 1), TwoDecimals(*number, 3)};
}

std::optional<double> LatitudeFromText(std::string_view text) {
    const auto packed = ReadPackedAngle(text);
    if (!packed) return std::nullopt;
    return SignedLatitude(AngleToRadians(*packed));
}

std::optional<double> LongitudeFromText(std::string_view text) {
    const auto packed = ReadPackedAngle(text);
    if (!packed) return std::nullopt;
    return SignedLongitude(AngleToRadians(*packed));
}

std::optional<double> ReadDecimalAngle(std::string_view text) {
    const auto degrees = ReadNumber(text);
    if (!degrees || std::fabs(*degrees) >= PositionValueBound) return std::nullopt;
    return degrees;
}

std::optional<double> LatitudeFromDecimalText(std::string_view text) {
    const auto degrees = ReadDecimalAngle(text);
    if (!degrees) return std::nullopt;
    return SignedLatitude(DegreesToRadians(*degrees));
}

std::optional<double> LongitudeFromDecimalText(std::string_view text) {
    const auto degrees = ReadDecimalAngle(text);
    if (!degrees) return std::nullopt;
    return SignedLongitude(DegreesToRadians(*degrees));
}

std::optional<PackedDate> DateFromText(std::string_view text) {
    // Day, month and year as one or two, one or two and four digits, joined by "/".
    unsigned pieces[3] = {};
    const std::size_t widths[3] = {2, 2, 4};
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && (i >= text.size() || text[i++] != '/')) return std::nullopt;
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i]) && i - start < widths[k])
            pieces[k] = pieces[k] * 10 + static_cast<unsigned>(text[i++] - '0');
        if (i == start || (k == 2 && i - start != 4)) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    const PackedDate date = PackDate(pieces[0], pieces[1], pieces[2]);
    if (ValidateDate(date) != 0) return std::nullopt;
    return date;
}

// A value that is not a number lies within no limits.
bool LatitudeWithin(double radians) { return radians >= LatitudeMin && radians <= LatitudeMax; }
bool LongitudeWithin(double radians) { return radians >= LongitudeMin && radians <= LongitudeMax; }
bool DateWithin(PackedDate date) {
    const double year = DecimalYear(date);
    return year >= YearMin && year < YearEnd;
}

ObservationResults ComputeObservation(const Observation& observation) {
    const double x = observation.latitude * 180 / std::numbers::pi + LatitudeShift;
    const double y = observation.longitude * 180 / std::numbers::pi + LongitudeShift;
    const double t = DecimalYear(observation.date) - ModelEpoch;
    return {EvaluateDeclination(y, x, t), EvaluateAnnualVariation(y, x, t)};
}
