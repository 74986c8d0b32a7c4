#include "batch/batchoutput.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <numbers>

#include "core/angles.h"
#include "platform/cp850.h"

namespace {

constexpr std::array<std::uint64_t, 16> PowersOfTen = {
    1,         10,         100,         1000,         10000,         100000,         1000000,         10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};
constexpr int AngleDecimals = 4;   // whole seconds, as the log and the screen
constexpr int DegreeDecimals = 6;  // 0.0036", far below the model's own error

// `count` digits of a value below 10^count, zeros in front.
char* PutDigits(char* at, std::uint64_t value, int count) {
    for (int k = count - 1; k >= 0; --k) {
        at[k] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + count;
}

// An angle that ScaledDecimals cannot take (not finite, or huge): the log's own text, without
// the blanks that align it there.
void AppendAngleText(std::string& out, double radians, const OutputStyle& style) {
    std::string text = AngleText(radians, AngleDecimals);
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    const std::string_view sign = "°"_cp850;
    if (const auto at = text.find(sign); at != std::string::npos) text.replace(at, sign.size(), style.degreeSign);
    out += text;
}

// Degrees that ScaledDecimals cannot take, as the fixed-point text writes them.
void AppendDegreesText(std::string& out, double degrees, const OutputStyle& style) {
    char digits[400];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, degrees, std::chars_format::fixed, DegreeDecimals);
    const std::size_t start = out.size();
    out.append(digits, written.ptr);
    if (style.decimalComma) std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.', ',');
}

// The four result columns of one model.
void AppendResults(std::string& out, const ObservationResults& results, const OutputStyle& style) {
    for (const double angle : {results.declination, results.annualVariation}) {
        out += ';';
        AppendAngle(out, angle, style);
    }
    for (const double angle : {results.declination, results.annualVariation}) {
        out += ';';
        AppendDegrees(out, angle, style);
    }
}

}  // namespace

void AppendNumber(std::string& out, std::size_t number) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void AppendAngle(std::string& out, double radians, const OutputStyle& style) {
    // The packed value with four decimals: the degree sign in place of the full stop, the minute
    // mark after two decimals and the second mark at the end.
    const double packed = RadiansToAngle(radians);
    const auto scaled = ScaledDecimals(packed, AngleDecimals);
    if (!scaled) return AppendAngleText(out, radians, style);
    char text[32];
    char* at = text;
    if (std::signbit(packed)) *at++ = '-';
    at = std::to_chars(at, text + sizeof text, *scaled / PowersOfTen[AngleDecimals]).ptr;
    out.append(text, at);
    out += style.degreeSign;
    const std::uint64_t decimals = *scaled % PowersOfTen[AngleDecimals];
    at = PutDigits(text, decimals / 100, 2);
    *at++ = '\'';
    at = PutDigits(at, decimals % 100, 2);
    *at++ = '"';
    out.append(text, at);
}

void AppendDegrees(std::string& out, double radians, const OutputStyle& style) {
    const double degrees = radians * 180 / std::numbers::pi;
    const auto scaled = ScaledDecimals(degrees, DegreeDecimals);
    if (!scaled) return AppendDegreesText(out, degrees, style);
    char text[32];
    char* at = text;
    if (std::signbit(degrees) && *scaled != 0) *at++ = '-';
    at = std::to_chars(at, text + sizeof text, *scaled / PowersOfTen[DegreeDecimals]).ptr;
    *at++ = style.decimalComma ? ',' : '.';
    at = PutDigits(at, *scaled % PowersOfTen[DegreeDecimals], DegreeDecimals);
    out.append(text, at);
}

void AppendField(std::string& out, std::string_view text) {
    if (text.find_first_of(";\"\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendPoint(std::string& out, const Observation& point, const OutputStyle& style) {
    out += ';';
    AppendAngle(out, point.latitude, style);
    out += ';';
    AppendAngle(out, point.longitude, style);
    out += ';';
    AppendDegrees(out, point.latitude, style);
    out += ';';
    AppendDegrees(out, point.longitude, style);
    char date[11];
    char* at = PutDigits(date, DateDay(point.date), 2);
    *at++ = '/';
    at = PutDigits(at, DateMonth(point.date), 2);
    *at++ = '/';
    at = PutDigits(at, DateYear(point.date), 4);
    out += ';';
    out.append(date, at);
}

void AppendModelColumns(std::string& out, const ModelResults& results, ModelChoice::Kind kind,
                        const OutputStyle& style) {
    if (kind != ModelChoice::Both) {
        AppendResults(out, results.regional ? *results.regional : *results.igrf, style);
        return;
    }
    if (results.regional) AppendResults(out, *results.regional, style);
    else
        for (int column = 0; column < 4; ++column) out += std::string(";") + std::string("fora do período"_cp850);
    AppendResults(out, *results.igrf, style);
    if (results.regional)
        AppendResults(out,
                      {results.regional->declination - results.igrf->declination,
                       results.regional->annualVariation - results.igrf->annualVariation},
                      style);
    else out += ";;;;";
}

std::string ResultHeader(const ModelChoice& model) {
    std::string header;
    const auto columns = [&](std::string_view prefix, std::string_view suffix) {
        const std::string declination = std::string(prefix) + std::string("declinação"_cp850) + std::string(suffix);
        const std::string variation = std::string(prefix) + std::string("variação anual"_cp850) + std::string(suffix);
        header +=
            ";" + declination + ";" + variation + ";" + declination + " (graus);" + variation + " (graus por ano)";
    };
    if (model.kind != ModelChoice::Both) {
        columns("", "");
    } else {
        columns("", " regional");
        columns("", " IGRF");
        columns("diferença da "_cp850, "");
    }
    return header;
}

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
