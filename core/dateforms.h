// The date forms the commands read, in a file's lines and in their options alike: DD/MM/AAAA
// (day and month of one or two digits), DD/MM/AA and AAAA-MM-DD.
#pragma once

#include <optional>
#include <string_view>

#include "core/calendar.h"

// The forms as messages name them.
constexpr std::string_view DateForms = "DD/MM/AAAA, DD/MM/AA ou AAAA-MM-DD";

// A date in one of the forms: DD/MM/AAAA, D/M/AAAA, DD/MM/AA (00 to 29 are 20xx, 30 to 99 are
// 19xx) and AAAA-MM-DD; empty when the text is none of them or no date of the calendar.
std::optional<PackedDate> DateFromForms(std::string_view text);

// Whether a text has one of the forms, whatever its numbers (so that 31/02/1996 has one).
bool HasDateForm(std::string_view text);
