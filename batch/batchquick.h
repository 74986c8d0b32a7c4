// The batch's commonest lines read and written on a short road: a position and a date of the
// plainest forms ("-22,5430;-43.3054;15/03/1996"), computed with the model chosen, their output
// line written straight in the output's character set. A line of any other form, and every line
// the batch would refuse, is left to the batch's own reading (ReadBatchLine); for the lines taken
// here the output is byte for byte what that reading gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batch/batchline.h"

// What the short road needs to know of the batch.
struct QuickLines {
    // The columns in their default places, each line's own separator, and latitude and
    // longitude on SIRGAS 2000 with no grid.
    bool enabled = false;
    ModelChoice model;
    bool decimal = false;  // positions in decimal degrees
    bool decimalComma = false;
    std::string degreeSign;     // "°" in the output's character set
    std::string outsidePeriod;  // "fora do período" in the output's character set
};
// The short road for the batch as its state stands once its header is settled; `degreeSign` and
// `outsidePeriod` are the degree sign and "fora do período" in the output's character set.
QuickLines QuickLinesFor(const BatchState& state, std::string degreeSign, std::string outsidePeriod);

// Appends the output line of an input line (given without its line end) and its LF, and gives
// true; gives false, and appends nothing, for a line left to the batch's own reading.
bool QuickLine(const QuickLines& quick, std::string_view line, std::size_t number, std::string& out);
