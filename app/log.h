// The computation log "VORT.OUT": a header line for each run, an entry for each accepted
// computation, printed in pages and then emptied.
#pragma once

#include <string>
#include <string_view>

#include "app/formmodel.h"
#include "core/calendar.h"
#include "core/observation.h"
#include "platform/platform.h"

// The open print job: whether everything written to the printer so far was taken, the printout
// not yet sent, and the copy of the printout being prepared (while copying holds).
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
void AppendLogEntry(const Observation& observation, const ObservationResults& results, const FormModel& model = {});
// Prints the log in pages, in UTF-8, keeps the printout in "VORT.IMP" and removes what was
// printed from the log; what is appended meanwhile, and what follows a character 26 that ends
// the printout, stays. Nothing is printed from a missing or empty log; a log that cannot be read
// prints nothing and says why. A print that fails, times out or is stopped with Esc keeps the log
// and the last copy as they were and says so in a box.
void PrintLog();
// The page header: the title line, the publisher line and an empty line.
void PrintPageHeader(PrintJob& printer);

// The header's two text lines.
extern const std::string_view PageTitleLine;
extern const std::string_view PagePublisherLine;
