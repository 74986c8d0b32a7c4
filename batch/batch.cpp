#include "batch/batch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <numbers>
#include <vector>

#include "batch/batchblocks.h"
#include "core/angles.h"
#include "core/calendar.h"
#include "core/dateforms.h"
#include "core/igrf.h"
#include "core/observation.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t OutputChunk = 64 * 1024;
constexpr std::size_t InputChunk = 64 * 1024;
constexpr std::int16_t TextPrecision = 4;  // whole seconds, as the log and the screen
constexpr int DegreeDecimals = 6;          // 0.0036", far below the model's own error
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Bytes of text: anything but the control characters (the tab, and the LF of a line end inside
// quotes, aside) and DEL.
bool IsText(std::string_view line) {
    return std::ranges::all_of(line, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 || c == '\t' || c == '\n') && byte != 0x7F;
    });
}

void AppendNumber(std::string& out, std::size_t number) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// An angle as the log writes it, without the blanks that align it there.
void AppendAngle(std::string& out, double radians) {
    const std::string text = AngleText(radians, TextPrecision);
    out.append(text, std::min(text.find_first_not_of(' '), text.size()));
}

// Degrees with a fixed number of decimals, a full stop or a comma between; never "-0.000000".
void AppendDegrees(std::string& out, double radians, bool comma) {
    double degrees = radians * 180 / std::numbers::pi;
    char digits[64];
    auto written = std::to_chars(digits, digits + sizeof digits, degrees, std::chars_format::fixed, DegreeDecimals);
    if (digits[0] == '-' && std::all_of(digits + 1, written.ptr, [](char c) { return c == '0' || c == '.'; })) {
        degrees = 0;
        written = std::to_chars(digits, digits + sizeof digits, degrees, std::chars_format::fixed, DegreeDecimals);
    }
    const std::size_t start = out.size();
    out.append(digits, written.ptr);
    if (comma) std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.', ',');
}

// A carried field as CSV writes it: in quotes when it holds a separator, a quote or a line end.
void AppendField(std::string& out, std::string_view cp850) {
    if (cp850.find_first_of(";\"\n") == std::string_view::npos) {
        out += cp850;
        return;
    }
    out += '"';
    for (const char c : cp850) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// The names of the result columns, each after a ";": one model's four (the declination, the
// annual variation and both in degrees), or with both models the regional model's, the reference
// field's and their difference's.
std::string ResultHeader(const BatchModel& model) {
    std::string header;
    const auto columns = [&](std::string_view prefix, std::string_view suffix) {
        const std::string declination = std::string(prefix) + std::string("declinação"_cp850) + std::string(suffix);
        const std::string variation = std::string(prefix) + std::string("variação anual"_cp850) + std::string(suffix);
        header +=
            ";" + declination + ";" + variation + ";" + declination + " (graus);" + variation + " (graus por ano)";
    };
    if (model.kind != BatchModel::Both) {
        columns("", "");
    } else {
        columns("", " regional");
        columns("", " IGRF");
        columns("diferença da "_cp850, "");
    }
    return header;
}

}  // namespace

ModelResults ComputeForModel(const Observation& observation, const BatchModel& model) {
    ModelResults results;
    if (model.kind != BatchModel::Igrf && DateWithin(observation.date))
        results.regional = ComputeObservation(observation);
    if (model.kind != BatchModel::Regional) results.igrf = ComputeIgrf(observation, model.altitudeMetres);
    return results;
}

namespace {

// The result columns of one model: the declination and the annual variation as the log writes
// them, then both in decimal degrees.
void AppendResults(std::string& out, const ObservationResults& results, bool comma) {
    for (const double angle : {results.declination, results.annualVariation}) {
        out += ';';
        AppendAngle(out, angle);
    }
    for (const double angle : {results.declination, results.annualVariation}) {
        out += ';';
        AppendDegrees(out, angle, comma);
    }
}

// The model's result columns of a point: one model's four, or with both the regional model's
// (each saying "fora do período" outside its period), the reference field's and their difference
// (empty outside the regional period).
void AppendModelColumns(std::string& out, const ModelResults& results, const BatchSettings& settings) {
    const bool comma = settings.decimalComma;
    if (settings.model.kind != BatchModel::Both) {
        AppendResults(out, results.regional ? *results.regional : *results.igrf, comma);
        return;
    }
    if (results.regional) AppendResults(out, *results.regional, comma);
    else
        for (int column = 0; column < 4; ++column) out += std::string(";") + std::string("fora do período"_cp850);
    AppendResults(out, *results.igrf, comma);
    if (results.regional)
        AppendResults(out,
                      {results.regional->declination - results.igrf->declination,
                       results.regional->annualVariation - results.igrf->annualVariation},
                      comma);
    else out += ";;;;";
}

BatchLine Refusal(std::string reason) { return {BatchLine::Refused, std::move(reason)}; }

// The quotes after one more character of a line: a quote at the start of a field (after a
// separator or a blank) opens it, a quote in it followed by another is one quote, any other
// quote ends it.
BatchReader::Quotes NextQuotes(BatchReader::Quotes quotes, char c) {
    const bool between = c == ';' || c == ',' || IsBlank(c);
    switch (quotes) {
        case BatchReader::FieldStart:
            return c == '"' ? BatchReader::Quoted : between ? BatchReader::FieldStart : BatchReader::Unquoted;
        case BatchReader::Unquoted: return between ? BatchReader::FieldStart : BatchReader::Unquoted;
        case BatchReader::Quoted: return c == '"' ? BatchReader::QuoteInQuoted : BatchReader::Quoted;
        case BatchReader::QuoteInQuoted:
            return c == '"' ? BatchReader::Quoted : between ? BatchReader::FieldStart : BatchReader::Unquoted;
    }
    return quotes;
}

// The reason a position text is refused: the form's words, and for a number whose minutes or
// seconds are 60 or more, which of them, with the hint of decimal degrees.
std::string PositionTextFault(EntryFault fault, std::string_view text, bool decimal) {
    std::string reason(EntryFaultText(fault));
    if (decimal) return reason;
    const auto parts = ReadPackedParts(text);
    if (!parts || (parts->minutes < 60 && parts->seconds < 60)) return reason;
    const bool minutes = parts->minutes >= 60;
    reason += minutes ? ": minutos " : ": segundos ";
    AppendNumber(reason, static_cast<std::size_t>(minutes ? parts->minutes : parts->seconds));
    reason += " (graus decimais? use --decimal)";
    return reason;
}

// A header name as it is compared: code page 850, accents dropped, lower case, no blanks around.
std::string FoldedName(std::string_view field) {
    std::string name = platform::Cp850ToAscii(InputTextToCp850(Trim(field)));
    std::ranges::transform(name, name.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return name;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (platform::DecodeUtf8(text, i) < 0) return false;
    return true;
}

// UTF-16 bytes as UTF-8. An odd last byte waits in `held`, the first half of a surrogate pair in
// `high`; a half without its partner becomes U+FFFD.
void DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& held, char32_t& high, std::string& out) {
    std::size_t i = 0;
    const auto unit = [&](unsigned char a, unsigned char b) {
        const char32_t u = bigEndian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
        if (u >= 0xD800 && u < 0xDC00) {
            if (high != 0) platform::AppendUtf8(out, 0xFFFD);
            high = u;
            return;
        }
        if (u >= 0xDC00 && u < 0xE000) {
            platform::AppendUtf8(out, high != 0 ? 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00) : 0xFFFD);
            high = 0;
            return;
        }
        if (high != 0) platform::AppendUtf8(out, 0xFFFD);
        high = 0;
        platform::AppendUtf8(out, u);
    };
    if (!held.empty() && !bytes.empty()) {
        unit(static_cast<unsigned char>(held[0]), static_cast<unsigned char>(bytes[0]));
        held.clear();
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2)
        unit(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1]));
    if (i < bytes.size()) held.assign(1, bytes[i]);
}

// The header of the output: the line number, the carried columns' names, the point and the
// results.
std::string OutputHeader(const BatchState& state) {
    std::string header = "linha";
    if (state.columns.named) {
        for (std::size_t k = 0; k < state.fields.size(); ++k) {
            if (k == state.columns.latitude || k == state.columns.longitude || k == state.columns.date) continue;
            header += ';';
            AppendField(header, InputTextToCp850(state.fields[k]));
        }
    }
    header += ";latitude;longitude;data";
    header += ResultHeader(state.settings.model);
    return header;
}

}  // namespace

std::string BatchHeader(const BatchModel& model) { return "linha;latitude;longitude;data" + ResultHeader(model); }

bool BatchDateWithin(PackedDate date, const BatchModel& model) {
    return model.kind == BatchModel::Regional ? DateWithin(date) : IgrfDateWithin(date);
}

std::string_view BatchModelPeriod(const BatchModel& model) {
    return model.kind == BatchModel::Regional ? "do modelo regional (31/12/1989 a 30/12/2000)"_cp850
                                              : "do IGRF-14 (01/01/1900 a 31/12/2029)"_cp850;
}

bool SplitFields(std::string_view line, std::vector<std::string>& fields, char separatorGiven) {
    fields.clear();
    // The separator: the first ";" outside quotes, else the first tab, else blanks.
    char separator = separatorGiven != 0 ? separatorGiven : ' ';
    auto quotes = BatchReader::FieldStart;
    for (const char c : separatorGiven != 0 ? std::string_view() : line) {
        const bool inside = quotes == BatchReader::Quoted;
        quotes = NextQuotes(quotes, c);
        if (inside) continue;
        if (c == ';') {
            separator = ';';
            break;
        }
        if (c == '\t') separator = '\t';
    }
    const bool blanks = separator == ' ';
    const auto ends = [&](std::size_t i) { return line[i] == separator || (blanks && IsBlank(line[i])); };
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (blanks && i == line.size()) break;
        std::string& field = fields.emplace_back();
        std::size_t keep = 0;  // the field's length up to its last quoted or non-blank character
        // A quote at the field's start opens it; a doubled quote inside it is one quote.
        if (i < line.size() && line[i] == '"') {
            for (++i;; ++i) {
                if (i == line.size()) return false;
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') ++i;
                    else break;
                }
                field += line[i];
            }
            ++i;
            keep = field.size();
        }
        for (; i < line.size() && !ends(i); ++i) {
            field += line[i];
            if (!IsBlank(line[i])) keep = field.size();
        }
        field.resize(keep);
        if (i == line.size()) break;
        if (!blanks) ++i;  // past the separator
    }
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    return true;
}

std::optional<BatchColumns> FindColumns(const std::vector<std::string>& fields) {
    BatchColumns columns{true, NoColumn, NoColumn, NoColumn, fields.size()};
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::string name = FoldedName(fields[k]);
        const bool longitude = name == "longitude" || name == "lon" || name == "long";
        std::size_t* column = name == "latitude" || name == "lat" ? &columns.latitude
                              : longitude                         ? &columns.longitude
                              : name == "data" || name == "date"  ? &columns.date
                                                                  : nullptr;
        if (column && *column == NoColumn) *column = k;
    }
    if (columns.latitude == NoColumn || columns.longitude == NoColumn) return std::nullopt;
    return columns;
}

std::string InputTextToCp850(std::string_view text) {
    if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; }) || !IsValidUtf8(text))
        return std::string(text);
    return platform::Utf8ToCp850(text);
}

BatchLine ReadBatchLine(std::string_view line, std::size_t number, BatchState& state) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1 && line.starts_with(Utf8Mark)) line.remove_prefix(Utf8Mark.size());
    if (!IsText(line)) {
        state.headerPossible = false;
        return Refusal(std::string("a linha não é texto"_cp850));
    }
    const std::string_view content = Trim(line);
    if (content.empty() || content.front() == '#') return {};
    const bool headerPossible = state.headerPossible;
    state.headerPossible = false;
    const BatchSettings& settings = state.settings;
    std::vector<std::string>& fields = state.fields;
    if (!SplitFields(content, fields, state.separator)) return Refusal(std::string("aspas não fechadas"_cp850));

    // A first line that names the columns (with a date, or with one date for all lines), or
    // that has no digit, is the header.
    if (headerPossible) {
        auto named = FindColumns(fields);
        // A header of one field with commas in it: a file split at commas.
        std::vector<std::string> commaFields;
        if (!named && fields.size() == 1 && SplitFields(content, commaFields, ',')) {
            named = FindColumns(commaFields);
            if (named && (named->date != NoColumn || settings.date != 0)) {
                fields.swap(commaFields);
                state.separator = ',';
            }
        }
        if (named && (named->date != NoColumn || settings.date != 0)) state.columns = *named;
        if (state.columns.named || content.find_first_of("0123456789") == std::string_view::npos)
            return {BatchLine::Header, OutputHeader(state)};
    }

    const BatchColumns& columns = state.columns;
    const auto field = [&](std::size_t k) {
        return k < fields.size() ? std::string_view(fields[k]) : std::string_view();
    };
    const bool positionGiven =
        columns.named ? std::max(columns.latitude, columns.longitude) < fields.size() : fields.size() >= 2;
    std::string_view dateText = field(columns.date);
    if (dateText.empty() && settings.date == 0 && positionGiven && fields.size() == 2 && !columns.named)
        return Refusal(std::string("esperados latitude, longitude e data (só a posição? use --date)"_cp850));
    if (!positionGiven || (dateText.empty() && settings.date == 0))
        return Refusal("esperados latitude, longitude e data");

    // The form's checks in the form's order: the texts as their fields are left, then the date
    // against the period, then the position against its limits.
    std::vector<std::string> faults;
    const std::string_view latitudeText = field(columns.latitude), longitudeText = field(columns.longitude);
    const auto latitude = settings.decimal ? LatitudeFromDecimalText(latitudeText) : LatitudeFromText(latitudeText);
    if (!latitude) faults.push_back(PositionTextFault(FaultLatitudeText, latitudeText, settings.decimal));
    const auto longitude =
        settings.decimal ? LongitudeFromDecimalText(longitudeText) : LongitudeFromText(longitudeText);
    if (!longitude) faults.push_back(PositionTextFault(FaultLongitudeText, longitudeText, settings.decimal));
    const auto date = dateText.empty() ? std::optional<PackedDate>(settings.date) : DateFromForms(dateText);
    if (!date) {
        std::string reason(EntryFaultText(FaultDateText));
        if (!HasDateForm(dateText)) (reason += ": use ") += DateForms;
        faults.push_back(std::move(reason));
    } else if (!BatchDateWithin(*date, settings.model)) {
        faults.emplace_back(EntryFaultText(FaultDateOutside));
    }
    if (latitude && !LatitudeWithin(*latitude)) faults.emplace_back(EntryFaultText(FaultLatitudeOutside));
    if (longitude && !LongitudeWithin(*longitude)) faults.emplace_back(EntryFaultText(FaultLongitudeOutside));
    if (!faults.empty()) {
        std::string reason;
        for (const std::string& fault : faults) {
            if (!reason.empty()) reason += "; ";
            reason += fault;
        }
        return Refusal(std::move(reason));
    }

    // The line number, the carried columns of a header, the point as it was read, the results;
    // without a header, the fields after the date are carried at the end.
    const ModelResults results = ComputeForModel({*latitude, *longitude, *date}, settings.model);
    BatchLine computed{BatchLine::Computed, {}};
    std::string& out = computed.text;
    AppendNumber(out, number);
    const auto carry = [&](std::size_t k) {
        out += ';';
        AppendField(out, InputTextToCp850(field(k)));
    };
    if (columns.named) {
        for (std::size_t k = 0; k < std::max(columns.count, fields.size()); ++k)
            if (k != columns.latitude && k != columns.longitude && k != columns.date) carry(k);
    }
    out += ';';
    AppendAngle(out, *latitude);
    out += ';';
    AppendAngle(out, *longitude);
    out += ';';
    out += FormatDate(*date);
    AppendModelColumns(out, results, settings);
    if (!columns.named)
        for (std::size_t k = 3; k < fields.size(); ++k) carry(k);
    return computed;
}

std::string RefusalMessage(std::size_t number, std::string_view reason) {
    std::string message = "linha ";
    AppendNumber(message, number);
    message += ": ";
    message += reason;
    message += '\n';
    return message;
}

BatchLine ReadBatchRecord(std::string_view record, std::size_t number, bool overlong, BatchState& state) {
    if (!overlong) return ReadBatchLine(record, number, state);
    state.headerPossible = false;
    return Refusal("linha longa demais (mais de 4096 bytes)");
}

namespace {
// Ends the line `line`: the reader's own copy, or a whole line still in the bytes fed.
bool EndLine(BatchReader& reader, std::string_view line, const BatchSink& sink) {
    // A record numbers as its first line; the line ends inside its quotes count after it.
    const std::size_t number = reader.number + 1;
    reader.number += 1 + reader.quotedLineEnds;
    reader.quotedLineEnds = 0;
    reader.quotes = BatchReader::FieldStart;
    if (reader.records && !reader.state.headerPossible) {
        const bool overlong = reader.overlong;
        const bool going = reader.records(number, overlong ? std::string_view() : line, overlong);
        reader.line.clear();
        reader.overlong = false;
        return going;
    }
    const BatchLine result = ReadBatchRecord(line, number, reader.overlong, reader.state);
    if (result.kind == BatchLine::Refused) ++reader.refused;
    reader.line.clear();
    reader.overlong = false;
    return sink(number, result);
}

// The position of the first CR or LF, or npos. Each is looked for by the library's search
// within a window a little longer than the longest line, so that a file of CR line ends is not
// searched to its end for a LF at every line; past the window, byte by byte.
std::size_t FindLineEnd(std::string_view bytes) {
    const std::string_view window = bytes.substr(0, BatchLineLimit + 2);
    const std::size_t lf = window.find('\n');
    const std::size_t cr = window.substr(0, lf).find('\r');
    if (cr != std::string_view::npos || lf != std::string_view::npos) return std::min(cr, lf);
    for (std::size_t i = window.size(); i < bytes.size(); ++i)
        if (bytes[i] == '\n' || bytes[i] == '\r') return i;
    return std::string_view::npos;
}

// Follows the quotes of a line's bytes.
void FollowQuotes(BatchReader::Quotes& quotes, std::string_view bytes) {
    for (const char c : bytes) quotes = NextQuotes(quotes, c);
}

// Splits text (bytes as they are, or UTF-16 decoded) into lines. A line end inside a quoted
// field belongs to the field (as LF), and the record goes on on the next line.
bool FeedLines(BatchReader& reader, std::string_view bytes, const BatchSink& sink) {
    while (!bytes.empty()) {
        if (reader.afterCr) {
            reader.afterCr = false;
            if (bytes.front() == '\n') {
                bytes.remove_prefix(1);
                continue;
            }
        }
        const std::size_t end = FindLineEnd(bytes);
        const std::string_view piece = bytes.substr(0, end);
        // A whole line from its start needs following only when it has a quote; a part of a line
        // always does, so that the pieces never change where a record ends.
        const bool whole = end != std::string_view::npos && reader.line.empty() && !reader.overlong &&
                           reader.quotes == BatchReader::FieldStart;
        if (!whole || piece.find('"') != std::string_view::npos) FollowQuotes(reader.quotes, piece);
        const bool open = end != std::string_view::npos && reader.quotes == BatchReader::Quoted;
        const bool fits = reader.line.size() + piece.size() + (open ? 1 : 0) <= BatchLineLimit;
        bool going = true;
        if (end != std::string_view::npos && !open && reader.line.empty() && !reader.overlong && fits) {
            going = EndLine(reader, piece, sink);  // a whole line in the bytes: read where it lies
        } else {
            if (!reader.overlong && !fits) {
                reader.overlong = true;
                reader.line.clear();
            }
            if (!reader.overlong) reader.line.append(piece);
            if (end == std::string_view::npos) return true;
            if (open) {
                if (!reader.overlong) reader.line += '\n';
                ++reader.quotedLineEnds;
            } else {
                going = EndLine(reader, reader.line, sink);
            }
        }
        reader.afterCr = bytes[end] == '\r';
        bytes.remove_prefix(end + 1);
        if (!going) return false;
    }
    return true;
}

// Passes bytes on to the lines, decoded when the input is UTF-16.
bool FeedDecoded(BatchReader& reader, std::string_view bytes, const BatchSink& sink) {
    if (reader.encoding == BatchReader::Bytes) return FeedLines(reader, bytes, sink);
    std::string text;
    DecodeUtf16(bytes, reader.encoding == BatchReader::Utf16Big, reader.held, reader.highSurrogate, text);
    return FeedLines(reader, text, sink);
}

// Settles the encoding from the first two bytes (held until they have come, or the input ends).
bool SettleEncoding(BatchReader& reader, const BatchSink& sink) {
    std::string first;
    first.swap(reader.held);
    const std::string_view mark = std::string_view(first).substr(0, 2);
    reader.encoding = mark == "\xFF\xFE"   ? BatchReader::Utf16Little
                      : mark == "\xFE\xFF" ? BatchReader::Utf16Big
                                           : BatchReader::Bytes;
    const std::string_view rest =
        reader.encoding == BatchReader::Bytes ? std::string_view(first) : std::string_view(first).substr(2);
    return FeedDecoded(reader, rest, sink);
}
}  // namespace

bool FeedBatch(BatchReader& reader, std::string_view bytes, const BatchSink& sink) {
    if (reader.encoding == BatchReader::Unknown) {
        const std::size_t wanted = 2 - reader.held.size();
        reader.held.append(bytes.substr(0, wanted));
        bytes.remove_prefix(std::min(wanted, bytes.size()));
        if (reader.held.size() < 2) return true;
        if (!SettleEncoding(reader, sink)) return false;
    }
    return FeedDecoded(reader, bytes, sink);
}

bool FinishBatch(BatchReader& reader, const BatchSink& sink) {
    if (reader.encoding == BatchReader::Unknown && !SettleEncoding(reader, sink)) return false;
    if (reader.encoding != BatchReader::Bytes && (!reader.held.empty() || reader.highSurrogate != 0)) {
        // A UTF-16 input cut in the middle of a character: the character is not text.
        reader.held.clear();
        reader.highSurrogate = 0;
        reader.line += '\0';
    }
    if (!reader.line.empty() || reader.overlong) return EndLine(reader, reader.line, sink);
    return true;
}

int RunBatch(std::string_view path, const BatchSettings& settings) {
    // The reference field's coefficients first: without them no point can be computed.
    if (settings.model.kind != BatchModel::Regional) {
        const IgrfLoad field = LoadInstalledIgrf();
        if (!field.Loaded()) {
            platform::StderrWrite("vort: " + platform::TextFromLocale(field.path) + ": " +
                                  (field.error != 0 ? platform::SystemErrorText(field.error)
                                                    : "linha " + std::to_string(field.line) +
                                                          std::string(": não é um arquivo de coeficientes"_cp850)) +
                                  "\n");
            return 2;
        }
    }
    const bool standardInput = path.empty() || path == "-";
    const std::string name(path);
    std::FILE* input = standardInput ? stdin : std::fopen(name.c_str(), "rb");
    const std::string shownName = standardInput ? std::string("entrada padrão"_cp850) : platform::TextFromLocale(name);
    if (!input) {
        platform::StderrWrite("vort: " + shownName + ": " + platform::SystemErrorText(errno) + "\n");
        return 2;
    }

    // The output's header waits for the first line read, so that an input that cannot be read
    // gives nothing on standard output.
    std::string out;
    bool headerWritten = false;
    int outputError = 0;
    bool errorFailed = false;
    const auto flush = [&] {
        if (outputError == 0 && !out.empty()) outputError = platform::StdoutWrite(out);
        out.clear();
        return outputError == 0;
    };
    const auto writeHeader = [&](std::string_view header) {
        headerWritten = true;
        out += header;
        out += '\n';
    };
    BatchReader reader;
    reader.state.settings = settings;
    // With jobs, the records after the header are read in blocks by threads; what came before
    // them is written first.
    BatchBlocksPointer blocks;
    if (settings.jobs > 0)
        reader.records = [&](std::size_t number, std::string_view record, bool overlong) {
            if (!blocks) {
                if (!flush()) return false;
                blocks = StartBatchBlocks(reader.state, settings.jobs);
            }
            return AddBatchRecord(*blocks, number, record, overlong);
        };
    const BatchSink sink = [&](std::size_t number, const BatchLine& result) {
        if (result.kind == BatchLine::Skipped) return true;
        if (!headerWritten) writeHeader(result.kind == BatchLine::Header ? result.text : BatchHeader(settings.model));
        if (result.kind == BatchLine::Computed) {
            out += result.text;
            out += '\n';
            return out.size() < OutputChunk || flush();
        }
        if (result.kind == BatchLine::Refused) {
            if (!flush()) return false;  // the refusal follows the results of the lines before it
            errorFailed = platform::StderrWrite(RefusalMessage(number, result.text)) != 0;
            return !errorFailed;
        }
        return true;
    };

    std::vector<char> chunk(InputChunk);
    int inputError = 0;
    bool going = true;
    while (going) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), input);
        going = FeedBatch(reader, std::string_view(chunk.data(), n), sink);
        if (n < chunk.size()) {
            if (std::ferror(input)) inputError = errno != 0 ? errno : EIO;
            break;
        }
    }
    if (going && inputError == 0) going = FinishBatch(reader, sink);
    if (blocks) {
        const BatchBlocksEnd end = FinishBatchBlocks(*blocks);
        if (end.outputError != 0) outputError = end.outputError;
        errorFailed = errorFailed || end.errorFailed;
        reader.refused += end.refused;
        going = going && outputError == 0 && !errorFailed;
    }
    if (going && inputError == 0 && !headerWritten) writeHeader(BatchHeader(settings.model));
    flush();
    if (!standardInput) std::fclose(input);

    if (outputError != 0) {
        platform::StderrWrite(std::string("vort: saída padrão: "_cp850) + platform::SystemErrorText(outputError) +
                              "\n");
        return 2;
    }
    if (errorFailed) return 2;
    if (inputError != 0) {
        platform::StderrWrite("vort: " + shownName + ": " + platform::SystemErrorText(inputError) + "\n");
        return 2;
    }
    return reader.refused > 0 ? 1 : 0;
}
