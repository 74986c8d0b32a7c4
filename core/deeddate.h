// The dates deeds give: a day, or only a month (MM/AAAA) or a year (AAAA), which stand for the
// middle of that month or year, with the period's first and last days.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/calendar.h"

enum class DeedDateSpan : std::uint8_t { Day, Month, Year };

struct DeedDate {
    PackedDate date = 0;   // the day computed with: the day given, or the middle of the period
    PackedDate first = 0;  // the period's first and last days (both the day itself for a day)
    PackedDate last = 0;
    DeedDateSpan span = DeedDateSpan::Day;
};

// MM/AAAA (a month of one or two digits) or AAAA, four digits; empty for any other text. The
// middle of a period is the day that holds its midpoint, or begins at it: 2 July of any year,
// the 16th of a month of 30 or 31 days, the 15th of February.
std::optional<DeedDate> DeedPeriodFromText(std::string_view text);
// A day given whole.
DeedDate DeedDay(PackedDate date);
// A date in any of the forms above or of the date forms of the commands (core/dateforms.h).
std::optional<DeedDate> DeedDateFromText(std::string_view text);
// Those forms, as messages name them.
constexpr std::string_view DeedDateForms = "DD/MM/AAAA, DD/MM/AA, AAAA-MM-DD, MM/AAAA ou AAAA";
