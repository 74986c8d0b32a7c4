/*
 * Splits a line into fields by CSV's quoting rules and finds which fields hold the position, the
 * date and the other known values. SplitFields uses the separator it is given or has one chosen by
 * following the quotes through NextQuotes. The fields then go to FindColumns when they are a
 * header's names, or to EastNorthColumns, which looks for numbers instead. Header names are
 * compared only after folding, which goes through InputTextToCp850. No state is kept between
 * calls.
 */
#include "batch/batchfields.h"

#include <algorithm>

#include "core/observation.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

bool IsValidUtf8(std::string_view text) {
    // The loop has no step of its own: DecodeUtf8 moves `i` past each character.
    for (std::size_t i = 0; i < text.size();)
        if (platform::DecodeUtf8(text, i) < 0) return false;
    return true;
}

// A header name as it is compared: code page 850, accents dropped, lower case, no blanks around.
std::string FoldedName(std::string_view field) {
    std::string name = platform::Cp850ToAscii(InputTextToCp850(Trim(field)));
    // With the accents already dropped, shifting A to Z by 32 is enough: " LATITUDE " becomes
    // "latitude".
    std::ranges::transform(name, name.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return name;
}

// The separator of a line: the first ";" outside quotes, else the first tab, else blanks.
char SeparatorOf(std::string_view line) {
    char separator = ' ';
    auto quotes = Quotes::FieldStart;
    for (const char c : line) {
        // Taken before the step, so the closing quote still counts as inside. In `"a;b"`, a tab,
        // `c`, the ";" is passed over and the tab is chosen.
        const bool inside = quotes == Quotes::Quoted;
        quotes = NextQuotes(quotes, c);
        if (inside) continue;
        if (c == ';') return ';';
        // Only noted, as a ";" further on still wins over it.
        if (c == '\t') separator = '\t';
    }
    return separator;
}

// Reads the quoted start of a field from line[i] (its opening quote), a doubled quote being one
// quote; false when it does not close.
bool ReadQuoted(std::string_view line, std::size_t& i, std::string& field) {
    for (++i;; ++i) {
        if (i == line.size()) return false;
        if (line[i] == '"') {
            // Skips the first quote of a pair and lets the second be added: `"a""b"` gives `a"b`.
            // A single quote ends the loop, and `i` is then moved past it.
            if (i + 1 < line.size() && line[i + 1] == '"') ++i;
            else break;
        }
        field += line[i];
    }
    ++i;
    return true;
}

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

Quotes NextQuotes(Quotes quotes, char c) {
    // A comma counts here whatever the line's separator is, so a quote right after one opens a
    // quoted field.
    const bool between = c == ';' || c == ',' || IsBlank(c);
    switch (quotes) {
        case Quotes::FieldStart: return c == '"' ? Quotes::Quoted : between ? Quotes::FieldStart : Quotes::Unquoted;
        case Quotes::Unquoted: return between ? Quotes::FieldStart : Quotes::Unquoted;
        case Quotes::Quoted: return c == '"' ? Quotes::QuoteInQuoted : Quotes::Quoted;
        // A quote inside quotes may close the field or begin a doubled one; only the character
        // after it tells, hence this state.
        case Quotes::QuoteInQuoted: return c == '"' ? Quotes::Quoted : between ? Quotes::FieldStart : Quotes::Unquoted;
    }
    return quotes;
}

bool SplitFields(std::string_view line, std::vector<std::string>& fields, char separatorGiven) {
    fields.clear();
    const char separator = separatorGiven != 0 ? separatorGiven : SeparatorOf(line);
    const bool blanks = separator == ' ';
    const auto ends = [&](std::size_t i) { return line[i] == separator || (blanks && IsBlank(line[i])); };
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        // Blanks at the end of a line split at blanks start no further field.
        if (blanks && i == line.size()) break;
        std::string& field = fields.emplace_back();
        // Blanks inside quotes survive while those after the text go: `"ab "` followed by two
        // blanks is cut back to 3 characters.
        std::size_t keep = 0;  // the field's length up to its last quoted or non-blank character
        // A quote at the field's start opens it.
        if (i < line.size() && line[i] == '"') {
            if (!ReadQuoted(line, i, field)) return false;
            keep = field.size();
        }
        for (; i < line.size() && !ends(i); ++i) {
            field += line[i];
            if (!IsBlank(line[i])) keep = field.size();
        }
        field.resize(keep);
        // A line ending in a separator gets one more, empty field before it stops here; empty
        // fields at the end are then dropped, so "a;b;;" gives two, while "a;;b" keeps all three.
        if (i == line.size()) break;
        if (!blanks) ++i;  // past the separator
    }
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    return true;
}

std::optional<BatchColumns> FindColumns(const std::vector<std::string>& fields, bool eastNorth) {
    BatchColumns columns{true, NoColumn, NoColumn, NoColumn, fields.size()};
    std::size_t x = NoColumn, y = NoColumn, time = NoColumn;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::string name = FoldedName(fields[k]);
        // With `eastNorth`, the `latitude` column holds the east and `longitude` the north.
        const bool first =
            eastNorth ? name == "e" || name == "este" || name == "easting" : name == "latitude" || name == "lat";
        const bool second = eastNorth ? name == "n" || name == "norte" || name == "northing"
                                      : name == "longitude" || name == "lon" || name == "long";
        const bool altitude = name == "ele" || name == "elevation" || name == "altitude" || name == "alt";
        std::size_t* column = first                                 ? &columns.latitude
                              : second                              ? &columns.longitude
                              : name == "data" || name == "date"    ? &columns.date
                              : name == "rumo" || name == "azimute" ? &columns.bearing
                              : altitude                            ? &columns.altitude
                              : name == "time"                      ? &time
                              : name == "x" && !eastNorth           ? &x
                              : name == "y" && !eastNorth           ? &y
                                                                    : nullptr;
        // The first column of a kind wins: in "lat;lon;lat" the latitude stays column 0.
        if (column && *column == NoColumn) *column = k;
    }
    // x and y serve only when neither coordinate was named, and crosswise: "x;y;date" gives
    // latitude 1 and longitude 0.
    if (columns.latitude == NoColumn && columns.longitude == NoColumn) {
        columns.latitude = y;
        columns.longitude = x;
    }
    // A "time" column is the date only when no "data" or "date" column exists. The date may still
    // be missing on return; only the two coordinates are required.
    if (columns.date == NoColumn) columns.date = time;
    if (columns.latitude == NoColumn || columns.longitude == NoColumn) return std::nullopt;
    return columns;
}

BatchColumns EastNorthColumns(const std::vector<std::string>& fields) {
    BatchColumns columns{false, NoColumn, NoColumn, NoColumn, fields.size()};
    for (std::size_t k = 0; k < fields.size() && columns.longitude == NoColumn; ++k) {
        // Fields that are no number are passed over, so a point's name may come first:
        // "abc;500000;7400000" gives east 1 and north 2.
        if (!ReadNumber(fields[k])) continue;
        (columns.latitude == NoColumn ? columns.latitude : columns.longitude) = k;
    }
    // The date is taken to follow the north directly, and its index may lie past the last field.
    // With fewer than two numbers it stays NoColumn.
    if (columns.longitude != NoColumn) columns.date = columns.longitude + 1;
    return columns;
}

std::string InputTextToCp850(std::string_view text) {
    // ASCII is the same in both sets and needs no conversion; bytes that are not valid UTF-8 are
    // kept as they are.
    if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; }) || !IsValidUtf8(text))
        return std::string(text);
    return platform::Utf8ToCp850(text);
}
