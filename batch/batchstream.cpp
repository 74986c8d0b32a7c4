#include "batch/batchstream.h"

#include <algorithm>

#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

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

// Ends the line `line`: the reader's own copy, or a whole line still in the bytes fed.
bool EndLine(BatchReader& reader, std::string_view line, const BatchSink& sink) {
    if (reader.encoding == BatchReader::Bytes && !reader.overlong) line = reader.input.Utf8(line, reader.converted);
    // A record numbers as its first line; the line ends inside its quotes count after it.
    const std::size_t number = reader.number + 1;
    reader.number += 1 + reader.quotedLineEnds;
    reader.quotedLineEnds = 0;
    reader.quotes = Quotes::FieldStart;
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
void FollowQuotes(Quotes& quotes, std::string_view bytes) {
    for (const char c : bytes) quotes = NextQuotes(quotes, c);
}

// Ends a record whose quote opened on its first line and has not closed by the limit or the
// input's end, at its first line: that line is read alone (its open quote refused), and `rest`
// gets the lines after it, to be read again from their start.
bool EndAtFirstLine(BatchReader& reader, const BatchSink& sink, std::string& rest) {
    const std::size_t cut = reader.line.find('\n');
    rest.assign(reader.line, cut + 1);
    const std::string first = reader.line.substr(0, cut);
    reader.quotedLineEnds = 0;
    return EndLine(reader, first, sink);
}

// Splits text (bytes as they are, or UTF-16 decoded) into lines. A line end inside a quoted
// field belongs to the field (as LF), and the record goes on on the next line.
bool FeedLines(BatchReader& reader, std::string_view bytes, const BatchSink& sink) {
    std::string replay;  // the lines after a stray quote's line, and the bytes after them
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
                           reader.quotes == Quotes::FieldStart;
        if (!whole || piece.find('"') != std::string_view::npos) FollowQuotes(reader.quotes, piece);
        const bool open = end != std::string_view::npos && reader.quotes == Quotes::Quoted;
        const bool fits = reader.line.size() + piece.size() + (open ? 1 : 0) <= BatchLineLimit;
        if (!fits && !reader.overlong && reader.quotedLineEnds > 0) {
            // A stray quote: the record is cut at its first line, and the lines after it are
            // read again, with what follows.
            std::string rest;
            const bool going = EndAtFirstLine(reader, sink, rest);
            rest.append(bytes);
            replay.swap(rest);
            bytes = replay;
            if (!going) return false;
            continue;
        }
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
    // A quote still open at the end that opened a line before: a stray quote, as at the limit.
    while (reader.quotes == Quotes::Quoted && reader.quotedLineEnds > 0 && !reader.overlong) {
        std::string rest;
        if (!EndAtFirstLine(reader, sink, rest) || !FeedLines(reader, rest, sink)) return false;
    }
    if (reader.encoding != BatchReader::Bytes && (!reader.held.empty() || reader.highSurrogate != 0)) {
        // A UTF-16 input cut in the middle of a character: the character is not text.
        reader.held.clear();
        reader.highSurrogate = 0;
        reader.line += '\0';
    }
    if (!reader.line.empty() || reader.overlong) return EndLine(reader, reader.line, sink);
    return true;
}
