#include "batch/batchblocks.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/batchquick.h"
#include "core/workers.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t BlockBytes = 256 * 1024;
constexpr unsigned BlocksPerJob = 2;  // besides one being written: enough to keep every thread busy

struct Record {
    std::uint32_t offset = 0, size = 0;
    std::size_t number = 0;
    bool overlong = false;
};

// A piece of a block's output: bytes for standard output, or a refusal's message for standard
// error, in the locale's character set.
struct Piece {
    bool error = false;
    std::string bytes;
};

struct Block {
    std::string text;  // the records' bytes, one after the other
    std::vector<Record> records;
    std::vector<Piece> pieces;
    std::size_t refused = 0;
    BatchTally tally;
    bool read = false;
};

// One reading thread's own copy of what reading needs.
struct Reading {
    BatchState state;
    QuickLines quick;
};

void ReadBlock(Block& block, Reading& reading) {
    std::string out;
    out.reserve(block.text.size() * 3);
    const BatchTally before = reading.state.tally;
    std::size_t quick = 0;
    for (const Record& record : block.records) {
        const std::string_view line(block.text.data() + record.offset, record.size);
        if (!record.overlong && QuickLine(reading.quick, line, record.number, out)) {
            ++quick;
            continue;
        }
        BatchLine result = ReadBatchRecord(line, record.number, record.overlong, reading.state);
        if (result.kind == BatchLine::Computed) {
            result.text += '\n';
            out += result.text;
        } else if (result.kind == BatchLine::Refused) {
            ++block.refused;
            if (!out.empty()) block.pieces.push_back({false, std::move(out)});
            out.clear();
            block.pieces.push_back({true, platform::TextInLocale(RefusalMessage(record.number, result.text))});
        }
        // A blank line or a comment gives nothing; no header comes once it is settled.
    }
    if (!out.empty()) block.pieces.push_back({false, std::move(out)});
    block.tally = reading.state.tally - before;
    if (!reading.quick.decimal) block.tally.packed += quick;
    block.text.clear();
    block.records.clear();
}

}  // namespace

struct BatchBlocks {
    unsigned jobs = 1;
    Reading reading;  // the first thread's, and the one job's
    std::unique_ptr<Block> filling = std::make_unique<Block>();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<Block>> waiting;  // handed over and not yet written, in input order
    std::deque<Block*> unread;                   // of those, the ones no thread has taken
    bool ending = false;                         // no block comes any more
    BatchBlocksEnd end;
    bool stopped = false;  // a write failed: nothing more is read or written
    std::vector<std::thread> threads;
};

namespace {

// Stops the threads, whatever they were doing, and waits for them.
void EndThreads(BatchBlocks& blocks) {
    {
        std::lock_guard lock(blocks.mutex);
        blocks.ending = blocks.stopped = true;
    }
    blocks.changed.notify_all();
    for (std::thread& thread : blocks.threads) thread.join();
    blocks.threads.clear();
}

// Writes a block's pieces; false at the first write that fails.
bool WriteBlock(const Block& block, BatchBlocksEnd& end) {
    for (const Piece& piece : block.pieces) {
        if (!piece.error) {
            end.outputError = platform::StdoutWriteBytes(piece.bytes);
            if (end.outputError != 0) return false;
        } else if (platform::StderrWriteBytes(piece.bytes) != 0) {
            end.errorFailed = true;
            return false;
        }
    }
    end.refused += block.refused;
    end.tally += block.tally;
    return true;
}

void ReadBlocks(BatchBlocks& blocks, Reading reading) {
    std::unique_lock lock(blocks.mutex);
    for (;;) {
        blocks.changed.wait(lock, [&] { return !blocks.unread.empty() || blocks.ending || blocks.stopped; });
        if (blocks.unread.empty() || blocks.stopped) return;
        Block* block = blocks.unread.front();
        blocks.unread.pop_front();
        lock.unlock();
        ReadBlock(*block, reading);
        lock.lock();
        block->read = true;
        blocks.changed.notify_all();
    }
}

void WriteBlocks(BatchBlocks& blocks) {
    std::unique_lock lock(blocks.mutex);
    for (;;) {
        blocks.changed.wait(lock, [&] {
            return blocks.stopped || (!blocks.waiting.empty() && blocks.waiting.front()->read) ||
                   (blocks.ending && blocks.waiting.empty());
        });
        if (blocks.stopped || blocks.waiting.empty()) return;
        std::unique_ptr<Block> block = std::move(blocks.waiting.front());
        blocks.waiting.pop_front();
        lock.unlock();
        BatchBlocksEnd end = blocks.end;  // only this thread changes it meanwhile
        const bool written = WriteBlock(*block, end);
        block.reset();
        lock.lock();
        blocks.end = end;
        if (!written) blocks.stopped = true;
        blocks.changed.notify_all();
    }
}

// Hands the block being filled over to be read and written; false once a write has failed.
bool HandOver(BatchBlocks& blocks) {
    if (blocks.filling->records.empty()) return !blocks.stopped;
    if (blocks.jobs == 1) {
        // One block, read and written at once, and filled again.
        Block& block = *blocks.filling;
        ReadBlock(block, blocks.reading);
        const bool written = WriteBlock(block, blocks.end);
        block.pieces.clear();
        block.refused = 0;
        block.tally = {};
        blocks.stopped = !written;
        return written;
    }
    std::unique_lock lock(blocks.mutex);
    blocks.changed.wait(lock, [&] { return blocks.stopped || blocks.waiting.size() < blocks.jobs * BlocksPerJob; });
    if (blocks.stopped) return false;
    blocks.unread.push_back(blocks.filling.get());
    blocks.waiting.push_back(std::move(blocks.filling));
    blocks.filling = std::make_unique<Block>();
    blocks.changed.notify_all();
    return true;
}

// Starts the writer and the readers, as many as can be started; with no reader, or no writer,
// the blocks are read and written on the calling thread, as with one job.
void StartThreads(BatchBlocks& blocks) {
    const unsigned wanted = blocks.jobs;
    unsigned readers = 0;
    try {
        blocks.threads.emplace_back(WriteBlocks, std::ref(blocks));
        for (; readers < wanted; ++readers) blocks.threads.emplace_back(ReadBlocks, std::ref(blocks), blocks.reading);
    } catch (const std::system_error&) {
        NoteThreadsRefused(std::max(readers, 1U), wanted);
    }
    if (readers > 0) {
        blocks.jobs = readers;
        return;
    }
    EndThreads(blocks);
    blocks.ending = blocks.stopped = false;
    blocks.jobs = 1;
}

}  // namespace

BatchBlocksPointer StartBatchBlocks(const BatchState& state, unsigned jobs) {
    BatchBlocksPointer blocks(new BatchBlocks);
    blocks->jobs = jobs > 0 ? jobs : 1;
    blocks->reading.state = state;
    blocks->reading.quick =
        QuickLinesFor(state, platform::TextInLocale("°"_cp850), platform::TextInLocale("fora do período"_cp850));
    if (blocks->jobs > 1) StartThreads(*blocks);
    return blocks;
}

bool AddBatchRecord(BatchBlocks& blocks, std::size_t number, std::string_view record, bool overlong) {
    Block& block = *blocks.filling;
    block.records.push_back(
        {static_cast<std::uint32_t>(block.text.size()), static_cast<std::uint32_t>(record.size()), number, overlong});
    block.text += record;
    if (block.text.size() < BlockBytes) return true;
    return HandOver(blocks);
}

BatchBlocksEnd FinishBatchBlocks(BatchBlocks& blocks) {
    HandOver(blocks);
    {
        std::lock_guard lock(blocks.mutex);
        blocks.ending = true;
    }
    blocks.changed.notify_all();
    for (std::thread& thread : blocks.threads) thread.join();
    blocks.threads.clear();
    return blocks.end;
}

void BatchBlocksDelete::operator()(BatchBlocks* blocks) const {
    EndThreads(*blocks);
    delete blocks;
}
