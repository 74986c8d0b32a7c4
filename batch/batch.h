// Many observations at once: lines of latitude, longitude and date in, one line of results per
// point out. Every point is checked and computed as the form does it, and written as the log
// and the screen write it; a refused line gets the form's own message. Nothing else is
// written: no log, no capture, no screen, no announcement.
//
// The input is what GPS receivers and spreadsheets write: fields split at ";", tabs or blanks,
// quoted as CSV quotes them; CR LF, LF or CR line ends; UTF-8 (with or without its mark), UTF-16
// with its mark, or code page 850. A first line that names its columns says where the values
// are; the other columns are carried to the output. A file whose header is split at commas (as
// GPS programs write it) has its lines split at commas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "core/observation.h"

// The longest input line (or record over several lines) read; a longer one is refused.
constexpr std::size_t BatchLineLimit = 4096;

// The model the results come from: the regional model (the form's own), the world's reference
// field at a height above the WGS84 ellipsoid, or both side by side with their difference
// (regional minus reference). A date is taken within the period of the model chosen; with both,
// within the reference field's, and a date outside the regional period gives the reference
// field's columns with the regional ones saying so.
struct BatchModel {
    enum Kind { Regional, Igrf, Both } kind = Regional;
    double altitudeMetres = 0;
};
// Whether a date lies within the period of the batch's model.
bool BatchDateWithin(PackedDate date, const BatchModel& model);
// The period of the model, as a message names it: "do modelo regional (31/12/1989 a
// 30/12/2000)" or the reference field's, which both takes; code page 850.
std::string_view BatchModelPeriod(const BatchModel& model);

// How the batch reads and writes, from its options.
struct BatchSettings {
    bool decimal = false;       // positions in decimal degrees, not packed DD.MMSS
    bool decimalComma = false;  // the decimal-degree results written with a comma
    PackedDate date = 0;        // the date of a line that holds only a position; 0 for none
    BatchModel model;           // what the points are computed with
    // Threads that read the lines, in blocks cut at record ends and written in input order; 0
    // reads them one by one as they come (the plainest way, which the blocks must match).
    unsigned jobs = 0;
};
// An observation's results by the batch's model: by the regional model when it is asked for and
// the date lies in its period, by the reference field (at the model's height) when it is asked
// for. The map's grid is computed through it too.
struct ModelResults {
    std::optional<ObservationResults> regional, igrf;
};
ModelResults ComputeForModel(const Observation& observation, const BatchModel& model);

// The first line of the output for a model, without carried columns: code page 850, without its
// line end.
std::string BatchHeader(const BatchModel& model);

// ---------------------------------------------------------------- reading the values
// Splits a line into fields: at ";" when it has one outside quotes, else at tabs when it has
// one, else at runs of blanks. A field that starts with a double quote keeps its separators and
// blanks up to the closing quote, a doubled quote inside it being one quote (a quote further into
// a field is a character like any other); blanks around a field are dropped, and so are empty
// fields at the end (a spreadsheet's empty columns). False when a quote is left open. A separator
// given (not 0) is the one used.
bool SplitFields(std::string_view line, std::vector<std::string>& fields, char separatorGiven = 0);

// Where the values of a line stand: by default latitude, longitude and date first; or where a
// header named them, the header's other columns being carried to the output.
constexpr std::size_t NoColumn = SIZE_MAX;
struct BatchColumns {
    bool named = false;                                 // a header named them
    std::size_t latitude = 0, longitude = 1, date = 2;  // date: NoColumn when the header has none
    std::size_t count = 3;                              // named: the header's number of fields
};
// The columns a header's fields name: latitude or lat, longitude, lon or long, data or date, in
// any case, with or without accents; empty unless latitude and longitude are both named.
std::optional<BatchColumns> FindColumns(const std::vector<std::string>& fields);

// A field's text in code page 850: UTF-8 converted (characters without a form dropped), any
// other bytes taken as code page 850.
std::string InputTextToCp850(std::string_view text);

// ---------------------------------------------------------------- lines
// What one input line gives.
struct BatchLine {
    // Skipped: blank or a comment. Header: the first line that names columns or has no digit.
    enum Kind : std::uint8_t { Skipped, Header, Computed, Refused } kind = Skipped;
    // Header: the output's header line. Computed: the output line. Refused: the reason, the
    // form's messages joined by "; " (a reason may go on after ": " to say more). Code page 850,
    // without a line end.
    std::string text;
};
// What standard error says of a refused line: "linha N: " and its reason, with a line end; code
// page 850.
std::string RefusalMessage(std::size_t number, std::string_view reason);

// What the reading of the lines so far has settled.
struct BatchState {
    BatchSettings settings;
    bool headerPossible = true;  // every line so far was blank or a comment
    BatchColumns columns;
    char separator = 0;               // "," when the header is split at commas, else 0: each line's own
    std::vector<std::string> fields;  // the fields of the line being read (kept to reuse)
};

// Reads one input line, given without its line end (a CR before it is dropped here). `number`
// is its 1-based number in the input. A header line sets the state's columns.
BatchLine ReadBatchLine(std::string_view line, std::size_t number, BatchState& state);
// The same for a record as the reader ends it: one that went beyond BatchLineLimit is refused.
BatchLine ReadBatchRecord(std::string_view record, std::size_t number, bool overlong, BatchState& state);

// The splitting of a stream of bytes into lines. Bytes arrive in any pieces through FeedBatch;
// FinishBatch reads the last line when it has no line end. UTF-16 with its mark is decoded to
// UTF-8 first. A quoted field may hold line ends: its record then goes on over several lines,
// and is numbered as its first. A record longer than BatchLineLimit is refused without being
// kept. Every record's result goes to the sink, in order; a sink that gives false stops the
// reading, and FeedBatch and FinishBatch then give false.
struct BatchReader {
    BatchState state;
    std::string line;         // the line so far
    bool overlong = false;    // the line has gone beyond the limit
    bool afterCr = false;     // the last line ended with a CR: a LF right after it belongs to it
    std::size_t number = 0;   // lines read so far
    std::size_t refused = 0;  // records refused so far
    // Where the line so far stands among quotes; inside a quoted field a line end is the field's.
    enum Quotes : std::uint8_t { FieldStart, Unquoted, Quoted, QuoteInQuoted } quotes = FieldStart;
    std::size_t quotedLineEnds = 0;  // line ends inside the quotes of the record so far
    // The input's encoding, known from its first two bytes.
    enum Encoding : std::uint8_t { Unknown, Bytes, Utf16Little, Utf16Big } encoding = Unknown;
    std::string held;            // the first bytes while the encoding is unknown; an odd byte of UTF-16
    char32_t highSurrogate = 0;  // UTF-16: the first half of a pair whose second is still to come
    // When set, every record after the header is settled comes here instead of being read: its
    // number, its text (empty when it went beyond BatchLineLimit) and whether it did; false
    // stops the reading as a sink's false does.
    std::function<bool(std::size_t number, std::string_view record, bool overlong)> records;
};
using BatchSink = std::function<bool(std::size_t number, const BatchLine& result)>;
bool FeedBatch(BatchReader& reader, std::string_view bytes, const BatchSink& sink);
bool FinishBatch(BatchReader& reader, const BatchSink& sink);

// Runs the batch on a file, or on standard input for an empty name or "-"; the results go to
// standard output, the refusals to standard error, in the locale's character set. Returns the
// exit status: 0 when every point was computed, 1 when a line was refused, 2 when the input
// cannot be read or the output cannot be written (the batch ends at the first write that fails),
// or the reference field's coefficients, when the model needs them, cannot be read.
int RunBatch(std::string_view path, const BatchSettings& settings = {});
