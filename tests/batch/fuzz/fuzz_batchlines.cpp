// The batch's line reader on arbitrary bytes, fed in pieces whose sizes the input chooses: no
// input crashes it, the records are numbered in increasing order, no line is kept beyond the limit,
// every computed line carries at least its eight fields, and the pieces never change what is read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "batch/batchstream.h"

namespace {
struct Seen {
    std::size_t number;
    BatchLine::Kind kind;
    std::string text;
};

std::vector<Seen> Read(std::string_view input, std::size_t pieceSize) {
    std::vector<Seen> seen;
    BatchReader reader;
    const BatchSink sink = [&](std::size_t number, const BatchLine& line) {
        if (number <= (seen.empty() ? 0 : seen.back().number)) std::abort();
        if (line.kind == BatchLine::Computed) {
            std::size_t fields = 1;
            for (const char c : line.text) fields += c == ';';
            if (fields < 8) std::abort();
        }
        seen.push_back({number, line.kind, line.text});
        return true;
    };
    for (std::size_t i = 0; i < input.size(); i += pieceSize) {
        FeedBatch(reader, input.substr(i, pieceSize), sink);
        if (reader.line.size() > BatchLineLimit + 1) std::abort();
    }
    FinishBatch(reader, sink);
    return seen;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t pieceSize = 1 + data[0] % 64;
    // An exact-size copy, so that a read past the bytes is caught by the address checks.
    std::vector<char> bytes(data + 1, data + size);
    const std::string_view input(bytes.data(), bytes.size());
    const auto whole = Read(input, input.size() + 1);
    const auto pieces = Read(input, pieceSize);
    if (whole.size() != pieces.size()) std::abort();
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (whole[i].kind != pieces[i].kind || whole[i].text != pieces[i].text) std::abort();
    return 0;
}
