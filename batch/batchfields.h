// The fields of the batch's lines: a line split at its separator as CSV quotes it, the columns a
// header names, and a field's text in code page 850.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a line's bytes stand among quotes: at a field's start, in a field without quotes, in a
// quoted field, or just after a quote in a quoted field (which a second quote makes one quote).
enum class Quotes : std::uint8_t { FieldStart, Unquoted, Quoted, QuoteInQuoted };
// The quotes after one more character of a line: a quote at the start of a field (after a
// separator or a blank) opens it, a quote in it followed by another is one quote, any other
// quote ends it.
Quotes NextQuotes(Quotes quotes, char c);

bool IsBlank(char c);                          // a blank or a tab
std::string_view Trim(std::string_view text);  // the text without blanks around it

// Splits a line into fields: at ";" when it has one outside quotes, else at tabs when it has
// one, else at runs of blanks. A field that starts with a double quote keeps its separators and
// blanks up to the closing quote, a doubled quote inside it being one quote (a quote further into
// a field is a character like any other); blanks around a field are dropped, and so are empty
// fields at the end (a spreadsheet's empty columns). False when a quote is left open. A separator
// given (not 0) is the one used.
bool SplitFields(std::string_view line, std::vector<std::string>& fields, char separatorGiven = 0);

// Where the values of a line stand: by default latitude, longitude and date first; or where a
// header named them, the header's other columns being carried to the output. With positions in
// east and north (a projected coordinate system) the position's two columns are the east's and
// the north's.
constexpr std::size_t NoColumn = SIZE_MAX;
struct BatchColumns {
    bool named = false;                                 // a header named them
    std::size_t latitude = 0, longitude = 1, date = 2;  // date: NoColumn when the header has none
    std::size_t count = 3;                              // named: the header's number of fields
    std::size_t bearing = NoColumn;                     // a magnetic bearing to bring to another date
    std::size_t altitude = NoColumn;                    // the point's own height in metres
};
// The columns a header's fields name, in any case, with or without accents: latitude or lat (y
// when neither is there, as GIS programs write it), longitude, lon or long (x likewise); data or
// date (time, a time stamp, when neither is there); rumo or azimute; ele, elevation, altitude or
// alt. Empty unless latitude and longitude are both named. With `eastNorth`, e, este or easting
// and n, norte or northing in place of latitude and longitude.
std::optional<BatchColumns> FindColumns(const std::vector<std::string>& fields, bool eastNorth = false);
// The columns of a line without a header whose positions are east and north: the first two
// fields that are numbers, and the date in the field after them.
BatchColumns EastNorthColumns(const std::vector<std::string>& fields);

// A field's text in code page 850: UTF-8 converted (characters without a form dropped), any
// other bytes taken as code page 850.
std::string InputTextToCp850(std::string_view text);
