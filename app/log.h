// The computation log "VORT.OUT": a header line for each run, an entry for each accepted
// computation, printed in pages and then emptied.
#pragma once

#include <string>
#include <string_view>

#include "core/calendar.h"
#include "core/modelchoice.h"
#include "core/observation.h"
#include "platform/platform.h"

// The open print job: whether everything written to the printer so far was taken, the printout
// not yet sent, and the copy of the printout being prepared in a scratch file (while copying
// holds).
struct PrintJob {
    bool ok = true;
    std::string pending;
    platform::TextFile copy;
    bool copying = false;
};

// Binds the log to "VORT.OUT" and appends the run header with the day's date, creating the file
// when it is missing. A header that cannot be written is reported in a warning box, and the run
// goes on.
void WriteRunHeader(PackedDate today);
// Appends the six lines of an observation and its results in one write, creating the log when it
// is missing; an entry of the reference field has a seventh, after the date, that names it. An
// entry that cannot be written is left out whole and reported in a warning box.
void AppendLogEntry(const Observation& observation, const ObservationResults& results, const ModelChoice& model = {});
// Prints the log in pages, in UTF-8: what precedes its first character 26, or all of it. A print
// the spooler took is added to the end of "VORT.IMP" after a line with the date, the time and the
// spooler's request id, and then removed from the log; what is appended meanwhile, and what
// follows the character 26, stays. A box then says the request id. Nothing is printed from a
// missing or empty log; a log that cannot be read prints nothing and says why. A print that
// fails, times out or is stopped with Esc keeps the log and VORT.IMP as they were, and a box says
// so with what the spooler said of it.
void PrintLog();
// The page header: the title line, the publisher line and an empty line.
void PrintPageHeader(PrintJob& printer);

// The header's two text lines.
extern const std::string_view PageTitleLine;
extern const std::string_view PagePublisherLine;
