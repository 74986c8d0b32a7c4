// Calendar dates: the packed date, its check against the calendar, the 10-character date text
// dd/mm/yyyy and the decimal year that the declination model takes as its time.
#include "core/calendar.h"

#include "platform/platform.h"

const std::array<std::uint8_t, 12> MonthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

constexpr unsigned DateFebruary = 2;

// Reads one piece of the date text as a decimal integer: leading blanks skipped, then an
// optional sign and digits up to the end of the piece. Anything else reads as 0.
int ReadDatePiece(std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size() && piece[i] == ' ') ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    if (i == piece.size()) return 0;
    int number = 0;
    for (; i < piece.size(); ++i) {
        const char c = piece[i];
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return negative ? -number : number;
}

// The piece of `length` characters from the 0-based `start`, shorter or empty at the text's end.
std::string_view DatePiece(std::string_view text, std::size_t start, std::size_t length) {
    if (start >= text.size()) return {};
    return text.substr(start, length);
}

// A number in exactly `width` digits: leading zeros when it is shorter, its first digits when it
// is longer.
std::string FixedWidth(unsigned number, std::size_t width) {
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    digits.resize(width);
    return digits;
}

}  // namespace

PackedDate Today() {
    const platform::CalendarDay day = platform::GetDate();
    return PackDate(static_cast<unsigned>(day.day), static_cast<unsigned>(day.month), static_cast<unsigned>(day.year));
}

bool LeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysBeforeMonth(unsigned month, unsigned year) {
    unsigned days = 0;
    for (unsigned m = 1; m < month; ++m) days += m == DateFebruary && LeapYear(year) ? 29u : MonthLengths[m - 1];
    return days;
}

// The Gregorian calendar judges the day; the year is not examined.
std::int16_t ValidateDate(PackedDate date) {
    const unsigned year = DateYear(date), month = DateMonth(date), day = DateDay(date);
    if (month == 0 || month > 12) return 4;
    const unsigned length = month == DateFebruary && LeapYear(year) ? 29u : MonthLengths[month - 1];
    if (day == 0 || day > length) return 1;
    return 0;
}

// Day from positions 1-2, month from 4-5, year from 7-10; the separators are not looked at.
// Day and month keep the low 8 bits of their number, the year its low 16 bits.
PackedDate ParseDate(std::string_view text) {
    const int day = ReadDatePiece(DatePiece(text, 0, 2));
    const int month = ReadDatePiece(DatePiece(text, 3, 2));
    const int year = ReadDatePiece(DatePiece(text, 6, 4));
    return PackDate(static_cast<unsigned>(day), static_cast<unsigned>(month), static_cast<unsigned>(year));
}

std::string FormatDate(PackedDate date) {
    if (date == 0) date = Today();
    return FixedWidth(DateDay(date), 2) + "/" + FixedWidth(DateMonth(date), 2) + "/" + FixedWidth(DateYear(date), 4);
}

// The year plus the day of the year over 365. February counts 29 days in a year divisible by 4
// but not by 400, so 31 December of a year with a 28-day February gives the next whole year.
// A month beyond 12 counts the whole year before its day, a month of 0 none of it.
double DecimalYear(PackedDate date) {
    const unsigned year = DateYear(date), month = DateMonth(date);
    const bool longFebruary = year % 4 == 0 && year % 400 != 0;
    unsigned dayOfYear = DateDay(date);
    for (unsigned m = 1; m < month && m <= 12; ++m)
        dayOfYear += m == DateFebruary ? (longFebruary ? 29u : 28u) : MonthLengths[m - 1];
    return year + dayOfYear / 365.0;
}
