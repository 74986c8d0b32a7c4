// One line of the batch's input read: a header that names the columns, a point checked as the
// form checks it and computed by the model chosen, or a refusal with the form's own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batchcrs.h"
#include "batch/batchfields.h"
#include "core/calendar.h"
#include "core/deeddate.h"
#include "core/modelchoice.h"

// The longest input line (or record over several lines) read; a longer one is refused.
constexpr std::size_t BatchLineLimit = 4096;

// How the batch reads and writes, from its options.
struct BatchSettings {
    bool decimal = false;       // positions in decimal degrees, not packed DD.MMSS
    bool decimalComma = false;  // the decimal-degree results written with a comma
    PackedDate date = 0;        // the date of a line that holds only a position; 0 for none
    ModelChoice model;          // what the points are computed with
    // --model not given: a file with a column of bearings is computed by the reference field, as
    // a deed's date lies before the regional period as a rule.
    bool modelChosen = true;
    DeedDate to = {};      // the date the bearings of a bearing column are brought to
    bool toGiven = false;  // --to named it (the batch says so when the file has no bearing column)
    // Threads that read the lines, in blocks cut at record ends and written in input order; 0
    // reads them one by one as they come (the plainest way, which the blocks must match).
    unsigned jobs = 0;
    // The coordinate system the positions are given in (SetBatchCrs, batch.h): east and north
    // when it is projected (`eastNorth`), else latitude and longitude on its datum; not given,
    // latitude and longitude on SIRGAS 2000 (WGS84 for the field). The grid, when given, is the
    // projected system whose meridian convergence and grid declination the results add.
    ReaderCrs positions{};
    bool eastNorth = false;
    ReaderCrs grid{};
    std::string encoding;  // the character set of lines that are not UTF-8; empty: settled from them
};
// The first line of the output for the settings, without carried columns: in the locale's
// character set, without its line end.
std::string BatchHeader(const BatchSettings& settings);
std::string BatchHeader(const ModelChoice& model);  // latitude and longitude, no grid

// What one input line gives.
struct BatchLine {
    // Skipped: blank or a comment. Header: the first line that names columns or has no digit.
    enum Kind : std::uint8_t { Skipped, Header, Computed, Refused } kind = Skipped;
    // Header: the output's header line. Computed: the output line. Both in the locale's character
    // set, the carried columns as they came. Refused: the reason, the form's messages joined by
    // "; " (a reason may go on after ": " to say more), code page 850. Without a line end.
    std::string text;
    // A note for standard error before the line's result (what a header left unsaid), without
    // "vort: " and a line end; code page 850.
    std::string notice;
};
// What standard error says of a refused line: "linha N: " and its reason, with a line end; code
// page 850.
std::string RefusalMessage(std::size_t number, std::string_view reason);

// What the lines read so far have shown, for the notes at the end: the points computed with
// their positions read as DD.MMSS, the lines refused with the hint of decimal degrees, and the
// dates read with two digits of year, as 19xx and as 20xx.
// And the characters of carried columns that the output's character set has no place for.
struct BatchTally {
    std::size_t packed = 0, decimalHinted = 0, shortYears1900 = 0, shortYears2000 = 0, unplaced = 0;
    BatchTally& operator+=(const BatchTally& other);
    BatchTally operator-(const BatchTally& other) const;
};
// The notes of a tally at the end of the batch, each with its line end; code page 850, "vort: "
// before each.
std::string ClosingNotes(const BatchTally& tally);

// What the reading of the lines so far has settled.
struct BatchState {
    BatchSettings settings;
    bool headerPossible = true;  // every line so far was blank or a comment
    BatchColumns columns;
    char separator = 0;               // "," when the header is split at commas, else 0: each line's own
    std::vector<std::string> fields;  // the fields of the line being read (kept to reuse)
    BatchTally tally;
};

// Reads one input line, given without its line end (a CR before it is dropped here). `number`
// is its 1-based number in the input. A header line sets the state's columns.
BatchLine ReadBatchLine(std::string_view line, std::size_t number, BatchState& state);
// The same for a record as the reader ends it: one that went beyond BatchLineLimit is refused.
BatchLine ReadBatchRecord(std::string_view record, std::size_t number, bool overlong, BatchState& state);
