// The date forms the commands read, in a file's lines and in their options alike: DD/MM/AAAA
// (day and month of one or two digits), DD/MM/AA, AAAA-MM-DD and AAAA/MM/DD, the last two also
// as the date of a time stamp.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/calendar.h"

// The forms as messages name them.
constexpr std::string_view DateForms = "DD/MM/AAAA, DD/MM/AA, AAAA-MM-DD ou AAAA/MM/DD";

// A date in one of the forms: DD/MM/AAAA, D/M/AAAA, DD/MM/AA (00 to 29 are 20xx, 30 to 99 are
// 19xx), AAAA-MM-DD and AAAA/MM/DD, and the date of an ISO 8601 time stamp as the stamp writes
// it, its time and zone left aside ("2026-01-04T12:00:00Z", "2026-01-04 12:00:00+00",
// "2026/01/04 12:00:00+00"); empty when the text is none of them or no date of the calendar.
std::optional<PackedDate> DateFromForms(std::string_view text);

// Whether a text has one of the forms, whatever its numbers (so that 31/02/1996 has one).
bool HasDateForm(std::string_view text);
// Whether it has the form DD/MM/AA, whose century the reading chooses.
bool HasTwoDigitYear(std::string_view text);

// Digits of a date's part from text[i], at least `least` and at most `most` of them; i moves past
// them. Empty when there are fewer.
std::optional<unsigned> ReadDigits(std::string_view text, std::size_t& i, std::size_t least, std::size_t most);
