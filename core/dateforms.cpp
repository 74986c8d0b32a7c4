#include "core/dateforms.h"

#include <array>
#include <cstddef>

#include "core/observation.h"

namespace {

constexpr unsigned TwoDigitPivot = 30;  // two-digit years below it are 20xx, as spreadsheets read them

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Three numbers joined by `separator`, of the given widths (least, most), and nothing else.
std::optional<std::array<unsigned, 3>> ReadDateParts(std::string_view text, char separator,
                                                     const std::array<std::size_t, 6>& widths) {
    std::array<unsigned, 3> parts{};
    std::size_t i = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        if (k > 0 && (i >= text.size() || text[i++] != separator)) return std::nullopt;
        const auto value = ReadDigits(text, i, widths[2 * k], widths[2 * k + 1]);
        if (!value) return std::nullopt;
        parts[k] = *value;
    }
    if (i != text.size()) return std::nullopt;
    return parts;
}

std::optional<PackedDate> CalendarDate(unsigned day, unsigned month, unsigned year) {
    const PackedDate date = PackDate(day, month, year);
    if (ValidateDate(date) != 0) return std::nullopt;
    return date;
}

// DD/MM/AA: a day and a month of one or two digits, a year of two.
std::optional<PackedDate> ShortYearDate(std::string_view text) {
    const auto parts = ReadDateParts(text, '/', {1, 2, 1, 2, 2, 2});
    if (!parts) return std::nullopt;
    const unsigned year = (*parts)[2] < TwoDigitPivot ? 2000 + (*parts)[2] : 1900 + (*parts)[2];
    return CalendarDate((*parts)[0], (*parts)[1], year);
}

// The year first: AAAA-MM-DD, or AAAA/MM/DD as GPS programs write it.
std::optional<std::array<unsigned, 3>> YearFirstParts(std::string_view text) {
    if (auto parts = ReadDateParts(text, '-', {4, 4, 1, 2, 1, 2})) return parts;
    return ReadDateParts(text, '/', {4, 4, 1, 2, 1, 2});
}

std::optional<PackedDate> YearFirstDate(std::string_view text) {
    const auto parts = YearFirstParts(text);
    if (!parts) return std::nullopt;
    return CalendarDate((*parts)[2], (*parts)[1], (*parts)[0]);
}

// The date of a time stamp, as the stamp writes it (its time and zone left aside): the year-first
// date before a "T" or a blank and a time of the day ("2026-01-04T12:00:00Z", "2026/01/04
// 12:00:00+00"); any other text as it is.
std::string_view StampDate(std::string_view text) {
    const std::size_t cut = text.find_first_of("T ");
    if (cut == std::string_view::npos) return text;
    const std::string_view time = text.substr(cut + 1);
    const bool timeOfDay = time.size() >= 5 && IsDigit(time[0]) && IsDigit(time[1]) && time[2] == ':' &&
                           IsDigit(time[3]) && IsDigit(time[4]);
    return timeOfDay && YearFirstParts(text.substr(0, cut)) ? text.substr(0, cut) : text;
}

}  // namespace

std::optional<unsigned> ReadDigits(std::string_view text, std::size_t& i, std::size_t least, std::size_t most) {
    const std::size_t start = i;
    unsigned value = 0;
    while (i < text.size() && IsDigit(text[i]) && i - start < most)
        value = value * 10 + static_cast<unsigned>(text[i++] - '0');
    if (i - start < least) return std::nullopt;
    return value;
}

std::optional<PackedDate> DateFromForms(std::string_view text) {
    text = StampDate(text);
    if (YearFirstParts(text)) return YearFirstDate(text);
    if (const auto date = DateFromText(text)) return date;
    return ShortYearDate(text);
}

bool HasDateForm(std::string_view text) {
    text = StampDate(text);
    return ReadDateParts(text, '/', {1, 2, 1, 2, 4, 4}) || HasTwoDigitYear(text) || YearFirstParts(text);
}

bool HasTwoDigitYear(std::string_view text) { return ReadDateParts(text, '/', {1, 2, 1, 2, 2, 2}).has_value(); }
