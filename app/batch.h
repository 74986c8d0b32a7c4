// Many observations at once: lines of latitude, longitude and date in, one line of results per
// point out. Every point is read, checked and computed as the form does it, and written as the
// log and the screen write it; a refused line gets the form's own message. Nothing else is
// written: no log, no capture, no screen, no announcement.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The longest input line read; a longer one is refused.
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

// The first line of the output, code page 850, without its line end.
std::string BatchHeader(const BatchModel& model = {});

// What one input line gives.
struct BatchLine {
    // Skipped: blank or a comment. Header: the first line of words, without a digit.
    enum Kind { Skipped, Header, Computed, Refused } kind = Skipped;
    // Computed: the output line (code page 850, without its line end). Refused: the reason, the
    // form's messages joined by "; ".
    std::string text;
};

// Reads one input line, given without its line end (a CR before it is dropped here). `number`
// is its 1-based number in the input; `headerPossible` is true until the first line that is
// neither blank nor a comment, where a line without a digit is a header.
BatchLine ReadBatchLine(std::string_view line, std::size_t number, bool headerPossible, const BatchModel& model = {});

// The splitting of a stream of bytes into lines. Bytes arrive in any pieces through FeedBatch;
// FinishBatch reads the last line when it has no line end. A line longer than BatchLineLimit is
// refused without being kept. Every line's result goes to the sink, in the order of the lines.
struct BatchReader {
    std::string line;            // the line so far
    bool overlong = false;       // the line has gone beyond the limit
    bool headerPossible = true;  // every line so far was blank or a comment
    std::size_t number = 0;      // lines ended so far
    std::size_t refused = 0;     // lines refused so far
    BatchModel model;            // what the points are computed with
};
using BatchSink = std::function<void(std::size_t number, const BatchLine& result)>;
void FeedBatch(BatchReader& reader, std::string_view bytes, const BatchSink& sink);
void FinishBatch(BatchReader& reader, const BatchSink& sink);

// Runs the batch on a file, or on standard input for an empty name or "-"; the results go to
// standard output, the refusals to standard error, in the locale's encoding. Returns the exit
// status: 0 when every point was computed, 1 when a line was refused, 2 when the input cannot
// be read or the output cannot be written (or the reference field's coefficients, when the model
// needs them, cannot be read).
int RunBatch(std::string_view path, const BatchModel& model = {});
