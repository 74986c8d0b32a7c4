// The dates deeds give: a day, a month or a year.
#include "core/deeddate.h"

#include "core/dateforms.h"

namespace {

// `month` must be 1 to 12, since it indexes the table unchecked; the caller tests it first.
unsigned MonthLength(unsigned month, unsigned year) {
    return month == 2 && LeapYear(year) ? 29u : MonthLengths[month - 1];
}

}  // namespace

std::optional<DeedDate> DeedPeriodFromText(std::string_view text) {
    std::size_t i = 0;
    DeedDate deed;
    // Four characters are a year or nothing: the shortest month form, M/AAAA, already takes six.
    if (text.size() == 4) {
        const auto year = ReadDigits(text, i, 4, 4);
        if (!year || i != text.size()) return std::nullopt;
        deed.span = DeedDateSpan::Year;
        // 182 days precede 2 July in a common year, whose midpoint is 182.5; 183 in a leap year,
        // whose midpoint is 183.
        deed.date = PackDate(2, 7, *year);
        deed.first = PackDate(1, 1, *year);
        deed.last = PackDate(31, 12, *year);
        return deed;
    }
    const auto month = ReadDigits(text, i, 1, 2);
    if (!month || i >= text.size() || text[i++] != '/') return std::nullopt;
    const auto year = ReadDigits(text, i, 4, 4);
    if (!year || i != text.size() || *month < 1 || *month > 12) return std::nullopt;
    const unsigned length = MonthLength(*month, *year);
    deed.span = DeedDateSpan::Month;
    // Integer division: 31 and 30 days give 16, 29 and 28 give 15.
    deed.date = PackDate(length / 2 + 1, *month, *year);
    deed.first = PackDate(1, *month, *year);
    deed.last = PackDate(length, *month, *year);
    return deed;
}

DeedDate DeedDay(PackedDate date) { return {date, date, date, DeedDateSpan::Day}; }

std::optional<DeedDate> DeedDateFromText(std::string_view text) {
    // A text refused as a period, such as 13/1996, still goes on to the day forms.
    if (const auto period = DeedPeriodFromText(text)) return period;
    if (const auto date = DateFromForms(text)) return DeedDay(*date);
    return std::nullopt;
}
