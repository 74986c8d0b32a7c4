// The batch's records read in blocks by several threads at once: the records after the header,
// as the batch's reader ends them, gathered into blocks of about 256 KB; each block read by
// one of the threads (the short road of batchquick.h for the commonest lines, the batch's own
// reading for the others), and the blocks' output and refusals written in input order by one
// writer, which stops everything at the first write that fails. At most a few blocks per thread
// are held at once, whatever the input's size. With one job no thread is started: each block is
// read and written as soon as it is full.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "batch/batchline.h"

struct BatchBlocks;
// Ends the threads of blocks that were not finished (when the reading ended otherwise).
struct BatchBlocksDelete {
    void operator()(BatchBlocks* blocks) const;
};
using BatchBlocksPointer = std::unique_ptr<BatchBlocks, BatchBlocksDelete>;
// Starts the threads for the batch's state once its header is settled.
BatchBlocksPointer StartBatchBlocks(const BatchState& state, unsigned jobs);
// Adds a record with its number (the arguments of BatchReader::records); false once a write has
// failed, so that the reading stops.
bool AddBatchRecord(BatchBlocks& blocks, std::size_t number, std::string_view record, bool overlong);

// How the blocks ended: the first write's failure, if one failed, and the records refused.
struct BatchBlocksEnd {
    int outputError = 0;       // the error number of the standard output's failed write
    bool errorFailed = false;  // a write to standard error failed
    std::size_t refused = 0;
    BatchTally tally;  // what the blocks' lines showed, for the closing notes
};
// Reads and writes what is left, ends the threads and says how it went.
BatchBlocksEnd FinishBatchBlocks(BatchBlocks& blocks);
