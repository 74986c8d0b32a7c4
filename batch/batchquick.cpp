#include "batch/batchquick.h"

#include <array>
#include <cmath>

#include "batch/batchoutput.h"
#include "core/angles.h"
#include "core/calendar.h"
#include "core/modelchoice.h"
#include "core/observation.h"

namespace {

constexpr std::array<std::uint64_t, 16> PowersOfTen = {
    1,         10,         100,         1000,         10000,         100000,         1000000,         10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};
// The most digits a number of the short road may have: below 2^53, so that digits over a power
// of ten give the double that reading the text would.
constexpr std::size_t MostDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
    if (!number || std::fabs(number->value) >= PositionValueBound) return std::nullopt;
    if (decimal) return DegreesToRadians(number->value);
    if (TwoDecimals(number->decimals, 0) >= 60 || TwoDecimals(number->decimals, 2) >= 60) return std::nullopt;
    return AngleToRadians(number->value);
}

}  // namespace

QuickLines QuickLinesFor(const BatchState& state, std::string degreeSign, std::string outsidePeriod) {
    QuickLines quick;
    // Columns a header names in their default places read a line of three fields as it is read
    // without a header.
    const BatchColumns& columns = state.columns;
    const bool defaultPlaces =
        columns.latitude == 0 && columns.longitude == 1 && columns.date == 2 && (!columns.named || columns.count == 3);
    const bool plainPositions = !state.settings.positions.Given() && !state.settings.grid.Given();
    quick.enabled = defaultPlaces && state.separator == 0 && plainPositions;
    quick.model = state.settings.model;
    quick.decimal = state.settings.decimal;
    quick.decimalComma = state.settings.decimalComma;
    quick.degreeSign = std::move(degreeSign);
    quick.outsidePeriod = std::move(outsidePeriod);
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
    if (!DateWithinModel(*date, quick.model) || !LatitudeWithin(north) || !LongitudeWithin(west)) return false;

    const Observation point{north, west, *date};
    const ModelResults results = ComputeForModel(point, quick.model);
    if (!ResultsFinite(results)) return false;  // the full reading refuses it, with its reason
    const OutputStyle style{quick.degreeSign, quick.decimalComma, quick.outsidePeriod};
    AppendNumber(out, number);
    AppendPoint(out, point, style);
    AppendModelColumns(out, results, quick.model.kind, style);
    out += '\n';
    return true;
}
