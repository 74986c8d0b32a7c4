// Calendar dates: the packed date, its check, its text and its decimal year.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Year in bits 0-15, month in bits 16-23, day in bits 24-31; 0 means no date.
using PackedDate = std::uint32_t;

constexpr PackedDate PackDate(unsigned day, unsigned month, unsigned year) {
    return (static_cast<PackedDate>(day & 0xFF) << 24) | (static_cast<PackedDate>(month & 0xFF) << 16) |
           (year & 0xFFFF);
}
constexpr unsigned DateDay(PackedDate date) { return date >> 24; }
constexpr unsigned DateMonth(PackedDate date) { return (date >> 16) & 0xFF; }
constexpr unsigned DateYear(PackedDate date) { return date & 0xFFFF; }

extern const std::array<std::uint8_t, 12> MonthLengths;

PackedDate Today();
std::int16_t ValidateDate(PackedDate date);  // 0, or 1 (day) or 4 (month)
// The Gregorian calendar's leap years: those divisible by 4, of the centuries only those
// divisible by 400; and the days of a year before the first of a month (1 to 12).
bool LeapYear(unsigned year);
unsigned DaysBeforeMonth(unsigned month, unsigned year);
PackedDate ParseDate(std::string_view text);
std::string FormatDate(PackedDate date);  // dd/mm/yyyy; today's date for 0
double DecimalYear(PackedDate date);
