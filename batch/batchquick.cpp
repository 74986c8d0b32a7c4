#include "batch/batchquick.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <numbers>

#include "core/angles.h"
#include "core/calendar.h"
#include "core/observation.h"

namespace {

constexpr std::array<std::uint64_t, 16> PowersOfTen = {
    1,         10,         100,         1000,         10000,         100000,         1000000,         10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};
constexpr int AngleDecimals = 4;   // whole seconds, as the batch's angle texts
constexpr int DegreeDecimals = 6;  // as the batch's decimal-degree columns
// The most digits a number of the short road may have: below 2^53, so that digits over a power
// of ten give the double that reading the text would.
constexpr std::size_t MostDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The output line is written into room made for the longest one, then cut to its length.
struct LineWriter {
    char* at;
    void Put(char c) { *at++ = c; }
    void Put(std::string_view text) {
        for (const char c : text) *at++ = c;
    }
    void Whole(std::uint64_t value) { at = std::to_chars(at, at + 24, value).ptr; }
    // `count` digits of a value below 10^count, zeros in front.
    void Digits(std::uint64_t value, int count) {
        for (int k = count - 1; k >= 0; --k) {
            at[k] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        at += count;
    }
};
// Room for a line: the number, two positions and four results (at most 23 characters each
// besides their degree signs), the date, the separators and the line end.
constexpr std::size_t LineRoom = 24 + 6 * 23 + 10 + 8 + 1;

// A number of the plainest form: a sign, digits, and a full stop or a comma with more digits;
// its value as reading the text gives it, and its decimals' digits.
struct PlainNumber {
    double value = 0;
    std::string_view decimals;
};
std::optional<PlainNumber> ReadPlainNumber(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::size_t start = i;
    std::uint64_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) digits = digits * 10 + static_cast<unsigned>(text[i] - '0');
    const std::size_t whole = i - start;
    if (whole == 0) return std::nullopt;
    PlainNumber number;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        const std::size_t first = ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i) digits = digits * 10 + static_cast<unsigned>(text[i] - '0');
        number.decimals = text.substr(first, i - first);
    }
    if (i != text.size() || whole + number.decimals.size() > MostDigits) return std::nullopt;
    // Both are exact doubles, and a division is rounded once: the nearest double to the text.
    number.value = static_cast<double>(digits) / static_cast<double>(PowersOfTen[number.decimals.size()]);
    if (negative) number.value = -number.value;
    return number;
}

// The two decimals from a 0-based place, zeros past the last one.
int TwoDecimals(std::string_view decimals, std::size_t place) {
    const auto digit = [&](std::size_t k) { return k < decimals.size() ? decimals[k] - '0' : 0; };
    return digit(place) * 10 + digit(place + 1);
}

// A position's text as radians, with the sign rules: the packed or the decimal reading, empty
// when the text is not of the plainest form or (packed) its minutes or seconds are 60 or more.
std::optional<double> Position(std::string_view text, bool decimal) {
    const auto number = ReadPlainNumber(text);
    if (!number) return std::nullopt;
    if (decimal) return DegreesToRadians(number->value);
    if (TwoDecimals(number->decimals, 0) >= 60 || TwoDecimals(number->decimals, 2) >= 60) return std::nullopt;
    return AngleToRadians(number->value);
}

// An angle as the batch writes it: the packed value with four decimals, the degree sign in place
// of the full stop, the minute mark after two decimals and the second mark at the end.
bool PutAngle(LineWriter& line, double radians, const QuickLines& quick) {
    const double packed = RadiansToAngle(radians);
    const auto scaled = ScaledDecimals(packed, AngleDecimals);
    if (!scaled) return false;
    if (std::signbit(packed)) line.Put('-');
    line.Whole(*scaled / PowersOfTen[AngleDecimals]);
    line.Put(quick.degreeSign);
    const std::uint64_t decimals = *scaled % PowersOfTen[AngleDecimals];
    line.Digits(decimals / 100, 2);
    line.Put('\'');
    line.Digits(decimals % 100, 2);
    line.Put('"');
    return true;
}

// Degrees with six decimals, a full stop or a comma between; no sign on a value that rounds to 0.
bool PutDegrees(LineWriter& line, double radians, const QuickLines& quick) {
    const double degrees = radians * 180 / std::numbers::pi;
    const auto scaled = ScaledDecimals(degrees, DegreeDecimals);
    if (!scaled) return false;
    if (std::signbit(degrees) && *scaled != 0) line.Put('-');
    line.Whole(*scaled / PowersOfTen[DegreeDecimals]);
    line.Put(quick.decimalComma ? ',' : '.');
    line.Digits(*scaled % PowersOfTen[DegreeDecimals], DegreeDecimals);
    return true;
}

}  // namespace

std::optional<std::uint64_t> ScaledDecimals(double value, int decimals) {
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e9) || decimals < 0 || decimals > 8) return std::nullopt;
    // Below 10^9 the product in doubles is within 10^-7 of the exact one: unless its fraction
    // lies that close to a half, it rounds as the exact product does.
    const double product = magnitude * static_cast<double>(PowersOfTen[static_cast<std::size_t>(decimals)]);
    if (product < 1e9) {
        const auto whole = static_cast<std::uint64_t>(product);
        const double fraction = product - static_cast<double>(whole);
        if (std::fabs(fraction - 0.5) > 1e-6) return whole + (fraction > 0.5 ? 1 : 0);
    }
    // The magnitude is mantissa / 2^shift exactly; the product below holds it times 10^decimals
    // without rounding (a 53-bit mantissa times at most 10^8 needs 80 bits).
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto exponent = static_cast<int>(bits >> 52);
    if (exponent == 0) return 0;  // zero, or far below the last decimal kept
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - exponent;  // above 0 for any magnitude below 2^52
    __extension__ using Wide = unsigned __int128;
    const Wide exact = static_cast<Wide>(mantissa) * PowersOfTen[static_cast<std::size_t>(decimals)];
    if (shift >= 127) return 0;  // below 2^-74: rounds to 0 whatever the decimals
    const auto whole = static_cast<std::uint64_t>(exact >> shift);
    const Wide rest = exact - (static_cast<Wide>(whole) << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    return rest > half || (rest == half && (whole & 1) != 0) ? whole + 1 : whole;
}

QuickLines QuickLinesFor(const BatchState& state, std::string degreeSign) {
    QuickLines quick;
    // Columns a header names in their default places read a line of three fields as it is read
    // without a header.
    const BatchColumns& columns = state.columns;
    const bool defaultPlaces =
        columns.latitude == 0 && columns.longitude == 1 && columns.date == 2 && (!columns.named || columns.count == 3);
    quick.enabled = state.settings.model.kind == BatchModel::Regional && defaultPlaces && state.separator == 0;
    quick.decimal = state.settings.decimal;
    quick.decimalComma = state.settings.decimalComma;
    quick.degreeSign = std::move(degreeSign);
    return quick;
}

bool QuickLine(const QuickLines& quick, std::string_view line, std::size_t number, std::string& out) {
    if (!quick.enabled) return false;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Three fields split at ";", with nothing around them: a blank, a quote, a fourth field or
    // any other character is the batch's own reading's to judge.
    const std::size_t first = line.find(';');
    if (first == std::string_view::npos) return false;
    const std::size_t second = line.find(';', first + 1);
    if (second == std::string_view::npos || line.find(';', second + 1) != std::string_view::npos) return false;
    const auto latitude = Position(line.substr(0, first), quick.decimal);
    const auto longitude = Position(line.substr(first + 1, second - first - 1), quick.decimal);
    const auto date = DateFromText(line.substr(second + 1));
    if (!latitude || !longitude || !date) return false;
    const double north = SignedLatitude(*latitude);
    const double west = SignedLongitude(*longitude);
    if (!DateWithin(*date) || !LatitudeWithin(north) || !LongitudeWithin(west)) return false;

    const ObservationResults results = ComputeObservation({north, west, *date});
    const std::size_t start = out.size();
    out.resize(start + LineRoom + 6 * quick.degreeSign.size());
    LineWriter writer{out.data() + start};
    writer.Whole(number);
    bool written = true;
    for (const double angle : {north, west}) {
        writer.Put(';');
        written = written && PutAngle(writer, angle, quick);
    }
    writer.Put(';');
    writer.Digits(DateDay(*date), 2);
    writer.Put('/');
    writer.Digits(DateMonth(*date), 2);
    writer.Put('/');
    writer.Digits(DateYear(*date), 4);
    for (const double angle : {results.declination, results.annualVariation}) {
        writer.Put(';');
        written = written && PutAngle(writer, angle, quick);
    }
    for (const double angle : {results.declination, results.annualVariation}) {
        writer.Put(';');
        written = written && PutDegrees(writer, angle, quick);
    }
    writer.Put('\n');
    out.resize(written ? static_cast<std::size_t>(writer.at - out.data()) : start);
    return written;
}
