// Many observations at once: lines of latitude, longitude and date in, one line of results per
// point out. Every point is checked and computed as the form does it, and written as the log
// and the screen write it; a refused line gets the form's own message. Nothing else is
// written: no log, no capture, no screen, no announcement.
//
// The input is what GPS receivers and spreadsheets write: fields split at ";", tabs or blanks,
// quoted as CSV quotes them; CR LF, LF or CR line ends; UTF-8 (with or without its mark), UTF-16
// with its mark, or code page 850. A first line that names its columns says where the values
// are; the other columns are carried to the output. A file whose header is split at commas (as
// GPS programs write it) has its lines split at commas.
//
// The driver here reads the input through the record stream (batchstream.h), which reads each
// line (batchline.h, its fields in batchfields.h); with jobs, the records after the header go to
// the blocks read by several threads (batchblocks.h), whose commonest lines take the short road
// (batchquick.h). Every output line is written by the functions of batchoutput.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "batch/batchline.h"

// Sets the settings' coordinate systems from the texts of --crs and --grid as they were given
// (the locale's characters; an empty one is not given), through the functions of `crs`: each is
// opened once here to be checked. --crs takes any system that gives horizontal positions,
// --grid a projected one; a projected --crs is the grid as well unless --grid names another.
// Gives the refusal (code page 850, without "vort: ") or nothing.
std::optional<std::string> SetBatchCrs(BatchSettings& settings, const CrsFunctions& crs, std::string_view positions,
                                       std::string_view grid);

// Runs the batch on a file, or on standard input for an empty name or "-"; the results go to
// standard output, the refusals to standard error, in the locale's character set. Returns the
// exit status: 0 when every point was computed, 1 when a line was refused, 2 when the input
// cannot be read or the output cannot be written (the batch ends at the first write that fails),
// or the reference field's coefficients, when the model needs them, cannot be read.
int RunBatch(std::string_view path, const BatchSettings& settings = {});

// Loads the reference field's coefficients when the model needs them: without them no point can
// be computed. False, once standard error has said which file and why, when they cannot be read.
// The full-screen program on the reference field loads them through it before its screen opens.
bool LoadModel(const ModelChoice& model);
