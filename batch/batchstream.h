// The batch's input as a stream of records: bytes in any pieces, their encoding settled from
// the first two, cut into lines and into records (a quoted field may hold line ends), each
// record read as a line of the batch or handed on whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "batch/batchencoding.h"
#include "batch/batchfields.h"
#include "batch/batchline.h"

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
    Quotes quotes = Quotes::FieldStart;
    std::size_t quotedLineEnds = 0;  // line ends inside the quotes of the record so far
    // The input's encoding, known from its first two bytes.
    enum Encoding : std::uint8_t { Unknown, Bytes, Utf16Little, Utf16Big } encoding = Unknown;
    InputEncoding input;         // the character set of lines that are not UTF-8
    std::string converted;       // a line so read, in UTF-8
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
