#include "batch/batchoutput.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "core/angles.h"
#include "core/crs/crs.h"
#include "platform/cp850.h"

namespace {

constexpr std::array<std::uint64_t, 16> PowersOfTen = {
    1,         10,         100,         1000,         10000,         100000,         1000000,         10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};
constexpr int AngleDecimals = 4;   // whole seconds, as the log and the screen
constexpr int DegreeDecimals = 6;  // 0.0036", far below the model's own error
constexpr std::string_view ConvergenceName = "convergência"_cp850;
constexpr std::string_view GridDeclinationName = "declinação de quadrícula"_cp850;
// The room of one piece written in place: a sign, ten digits, a degree sign of at most SignRoom
// bytes, the marks or the decimals, and the ";" before it.
constexpr std::size_t SignRoom = 8;
constexpr std::size_t PieceRoom = 24 + SignRoom;
// The name of the inclination's four columns.
constexpr std::string_view InclinationName = "inclinação"_cp850;
constexpr int NanoteslaDecimals = 1;  // as the reference field's calculators give the intensities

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

// A value that ScaledDecimals cannot take, as the fixed-point text writes it.
void AppendFixedText(std::string& out, double value, int decimals, const OutputStyle& style) {
    char digits[400];
    const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    const std::size_t start = out.size();
    out.append(digits, written.ptr);
    if (style.decimalComma) std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.', ',');
}

// An angle written at `at`: the packed value with four decimals, the degree sign in place of the
// full stop, the minute mark after two decimals and the second mark at the end. Nothing, and
// nothing written, for a value ScaledDecimals cannot take or a degree sign longer than SignRoom.
char* PutAngle(char* at, double radians, const OutputStyle& style) {
    const double packed = RadiansToAngle(radians);
    const auto scaled = ScaledDecimals(packed, AngleDecimals);
    if (!scaled || style.degreeSign.size() > SignRoom) return nullptr;
    if (std::signbit(packed)) *at++ = '-';
    at = std::to_chars(at, at + 12, *scaled / PowersOfTen[AngleDecimals]).ptr;
    at = std::copy(style.degreeSign.begin(), style.degreeSign.end(), at);
    const std::uint64_t decimals = *scaled % PowersOfTen[AngleDecimals];
    at = PutDigits(at, decimals / 100, 2);
    *at++ = '\'';
    at = PutDigits(at, decimals % 100, 2);
    *at++ = '"';
    return at;
}

// Degrees with six decimals written at `at`; no sign on a value that rounds to 0. Nothing, and
// nothing written, for a value ScaledDecimals cannot take.
char* PutDegrees(char* at, double radians, const OutputStyle& style) {
    const double degrees = radians * 180 / std::numbers::pi;
    const auto scaled = ScaledDecimals(degrees, DegreeDecimals);
    if (!scaled) return nullptr;
    if (std::signbit(degrees) && *scaled != 0) *at++ = '-';
    at = std::to_chars(at, at + 12, *scaled / PowersOfTen[DegreeDecimals]).ptr;
    *at++ = style.decimalComma ? ',' : '.';
    return PutDigits(at, *scaled % PowersOfTen[DegreeDecimals], DegreeDecimals);
}

// The four result columns of one model, each after a ";", written at `at`; nothing when one of
// them cannot be written there.
char* PutResults(char* at, const ObservationResults& results, const OutputStyle& style) {
    for (const double angle : {results.declination, results.annualVariation}) {
        *at++ = ';';
        if (!(at = PutAngle(at, angle, style))) return nullptr;
    }
    for (const double angle : {results.declination, results.annualVariation}) {
        *at++ = ';';
        if (!(at = PutDegrees(at, angle, style))) return nullptr;
    }
    return at;
}

// A value with `Decimals` decimals (1 to 8), a full stop or a comma between; never "-0.0". (The
// decimals are a constant, so that the divisions by their power of ten are multiplications.)
template <int Decimals>
void AppendFixed(std::string& out, double value, const OutputStyle& style) {
    const auto scaled = ScaledDecimals(value, Decimals);
    if (!scaled) return AppendFixedText(out, value, Decimals, style);
    constexpr std::uint64_t power = PowersOfTen[static_cast<std::size_t>(Decimals)];
    char text[32];
    char* at = text;
    if (std::signbit(value) && *scaled != 0) *at++ = '-';
    at = std::to_chars(at, text + sizeof text, *scaled / power).ptr;
    *at++ = style.decimalComma ? ',' : '.';
    at = PutDigits(at, *scaled % power, Decimals);
    out.append(text, at);
}

// The four result columns of one model.
void AppendResults(std::string& out, const ObservationResults& results, const OutputStyle& style) {
    char text[4 * PieceRoom];
    if (char* end = PutResults(text, results, style)) {
        out.append(text, end);
        return;
    }
    for (const double angle : {results.declination, results.annualVariation}) {
        out += ';';
        AppendAngle(out, angle, style);
    }
    for (const double angle : {results.declination, results.annualVariation}) {
        out += ';';
        AppendDegrees(out, angle, style);
    }
}

// The elements of the field beside the declination, each followed by its change a year.
void AppendElements(std::string& out, const FieldElements& e, const OutputStyle& style) {
    const std::pair<double, double> intensities[] = {{e.north, e.northRate},
                                                     {e.east, e.eastRate},
                                                     {e.down, e.downRate},
                                                     {e.horizontal, e.horizontalRate},
                                                     {e.total, e.totalRate}};
    for (const auto& [value, rate] : intensities)
        for (const double number : {value, rate}) {
            out += ';';
            AppendFixed<NanoteslaDecimals>(out, number, style);
        }
    for (const double angle : {e.inclination, e.inclinationRate}) {
        out += ';';
        AppendAngle(out, angle, style);
    }
    for (const double angle : {e.inclination, e.inclinationRate}) {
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
    char text[PieceRoom];
    if (char* end = PutAngle(text, radians, style)) out.append(text, end);
    else AppendAngleText(out, radians, style);
}

void AppendDegrees(std::string& out, double radians, const OutputStyle& style) {
    char text[PieceRoom];
    if (char* end = PutDegrees(text, radians, style)) out.append(text, end);
    else AppendFixedText(out, radians * 180 / std::numbers::pi, DegreeDecimals, style);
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
    char text[3 * PieceRoom];
    char* at = text;
    *at++ = ';';
    if ((at = PutAngle(at, point.latitude, style))) {
        *at++ = ';';
        at = PutAngle(at, point.longitude, style);
    }
    if (!at) {
        at = text;
        out += ';';
        AppendAngle(out, point.latitude, style);
        out += ';';
        AppendAngle(out, point.longitude, style);
    }
    out.append(text, at);
    out += ';';
    AppendDegrees(out, point.latitude, style);
    out += ';';
    AppendDegrees(out, point.longitude, style);
    at = text;
    *at++ = ';';
    at = PutDigits(at, DateDay(point.date), 2);
    *at++ = '/';
    at = PutDigits(at, DateMonth(point.date), 2);
    *at++ = '/';
    at = PutDigits(at, DateYear(point.date), 4);
    out.append(text, at);
}

void AppendModelColumns(std::string& out, const ModelResults& results, ModelChoice::Kind kind,
                        const OutputStyle& style) {
    if (kind != ModelChoice::Both) {
        AppendResults(out, results.regional ? *results.regional : *results.igrf, style);
        if (results.elements) AppendElements(out, *results.elements, style);
        return;
    }
    if (results.regional) AppendResults(out, *results.regional, style);
    else
        for (int column = 0; column < 4; ++column) {
            out += ';';
            out += style.outsidePeriod;
        }
    AppendResults(out, *results.igrf, style);
    if (results.regional)
        AppendResults(out,
                      {results.regional->declination - results.igrf->declination,
                       results.regional->annualVariation - results.igrf->annualVariation},
                      style);
    else out += ";;;;";
}

void AppendBearingColumns(std::string& out, const Bearing* given, const BroughtBearing& brought, double declination,
                          const OutputStyle& style) {
    if (!given) {
        out += ";;;;";
        return;
    }
    const std::string_view sign = "°"_cp850;
    for (const double azimuth : {brought.trueBearing, brought.magnetic}) {
        std::string text = BearingText(*given, azimuth);
        text.replace(text.find(sign), sign.size(), style.degreeSign);
        // As the angle columns: a quote inside a field is a character like any other.
        out += ';';
        out += text;
    }
    out += ';';
    AppendAngle(out, declination, style);
    out += ';';
    AppendDegrees(out, declination, style);
}

// Bound here: clang 14 may crash on such a literal written straight into an expression.
constexpr std::string_view DeclinationOn = "declinação em "_cp850;

std::string BearingHeader(PackedDate to) {
    const std::string date = FormatDate(to);
    const std::string declination = std::string(DeclinationOn) + date;
    return ";rumo verdadeiro;rumo em " + date + ";" + declination + ";" + declination + " (graus)";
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
        if (model.elements) {
            for (const std::string_view name : {"norte", "leste", "vertical", "horizontal", "total"})
                header += ";" + std::string(name) + " (nT);" + std::string(name) + " (nT por ano)";
            const std::string inclination(InclinationName);
            header += ";" + inclination + ";" + inclination + " por ano;" + inclination + " (graus);" + inclination +
                      " (graus por ano)";
        }
    } else {
        columns("", " regional");
        columns("", " IGRF");
        columns("diferença da "_cp850, "");
    }
    return header;
}

void AppendGridColumns(std::string& out, double convergence, const ModelResults& results, ModelChoice::Kind kind,
                       const OutputStyle& style) {
    // Each grid declination, empty where the regional model is outside its period.
    std::optional<double> declinations[2];
    std::size_t count = 0;
    if (kind != ModelChoice::Igrf) {
        if (results.regional) declinations[count] = GridDeclination(results.regional->declination, convergence);
        ++count;
    }
    if (kind != ModelChoice::Regional) declinations[count++] = GridDeclination(results.igrf->declination, convergence);
    const std::span<const std::optional<double>> grid(declinations, count);
    out += ';';
    AppendAngle(out, convergence, style);
    for (const auto& declination : grid) {
        out += ';';
        if (declination) AppendAngle(out, *declination, style);
        else out += style.outsidePeriod;
    }
    out += ';';
    AppendDegrees(out, convergence, style);
    for (const auto& declination : grid) {
        out += ';';
        if (declination) AppendDegrees(out, *declination, style);
        else out += style.outsidePeriod;
    }
}

std::string GridHeader(const ModelChoice& model) {
    const std::string convergence(ConvergenceName), grid(GridDeclinationName);
    std::vector<std::string> declinations;
    if (model.kind == ModelChoice::Both) declinations = {grid + " regional", grid + " IGRF"};
    else declinations = {grid};
    std::string header = ";" + convergence;
    for (const std::string& name : declinations) header += ";" + name;
    header += ";" + convergence + " (graus)";
    for (const std::string& name : declinations) header += ";" + name + " (graus)";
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
