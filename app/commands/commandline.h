// The program's command line. Without arguments VORT is the full-screen program, on the regional
// model; --model igrf (and --altitude) opens it on the world's reference field. --help,
// --version, --batch [FILE], --map DATE and --bearing RUMO (with their options) do their work on
// the standard streams and end.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/commands/bearingcommand.h"
#include "app/commands/mapcommand.h"
#include "app/commands/options.h"
#include "batch/batch.h"

// What the arguments ask for.
struct CommandLine {
    enum Action { Screen, Help, Version, Batch, Map, Bearing, Wrong } action = Screen;
    Command command = ScreenCommand;  // the command the options ask for, as they are read
    std::string file;                 // Batch: the input, empty or "-" for standard input
    bool fileGiven = false;           // Batch: --batch=FILE or an operand named it
    BatchSettings batch;              // Batch: --decimal, --decimal-comma, --date, --model, --altitude, --jobs
    MapRequest map;                   // Map: its date, --output, --model, --step, --jobs
    BearingRequest bearing;           // Bearing: the bearing, --from, --to, --lat, --lon, --decimal, --model
    ModelChoice model;                // --model and --altitude, for the command that takes them (Screen too)
    bool modelGiven = false;
    bool altitudeGiven = false;
    unsigned jobs = 0;  // --jobs; 0: the processors the process may use
    // --crs and --grid as given (the locale's characters): the coordinate systems of the batch's
    // positions and of its grid, opened when the batch runs (SetBatchCrs).
    std::string crs, grid;
    std::string error;  // Wrong: the one-line reason, code page 850
    bool usage = true;  // Wrong: a fault in the arguments' use, which points to --help
};
// Reads the arguments that follow the program's name.
CommandLine ReadCommandLine(std::span<const std::string_view> arguments);

// The options' table: every option of every command.
std::span<const OptionRow> CommandOptions();

// The texts of --help and --version, code page 850.
std::string_view HelpText();
std::string VersionText();

// Does what the arguments ask for and gives the exit status, or nothing when they ask for the
// full-screen program: `form` is then the model it computes with, its coefficients loaded (a
// file that cannot be read is told on standard error, with the status 2).
std::optional<int> RunCommandLine(std::span<const std::string_view> arguments, ModelChoice& form);
