// The program's command line. Without arguments VORT is the full-screen program, on the regional
// model; --model igrf (and --altitude) opens it on the world's reference field. --help, --version
// and --batch [FILE] (with its options) do their work on the standard streams and end.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/formmodel.h"
#include "batch/batch.h"

// What the arguments ask for.
struct CommandLine {
    enum Action { Screen, Help, Version, Batch, Map, Wrong } action = Screen;
    std::string file;     // Batch: the input, empty or "-" for standard input
    BatchSettings batch;  // Batch: --decimal, --decimal-comma, --date, --model and --altitude
    FormModel form;       // Screen: --model and --altitude
    std::string error;    // Wrong: the one-line reason, code page 850
};
// Reads the arguments that follow the program's name.
CommandLine ReadCommandLine(std::span<const std::string_view> arguments);

// The texts of --help and --version, code page 850.
std::string_view HelpText();
std::string VersionText();

// Does what the arguments ask for and gives the exit status, or nothing when they ask for the
// full-screen program: `form` is then the model it computes with, whose coefficients are loaded
// (a file that cannot be read is told on standard error, with the status 2).
std::optional<int> RunCommandLine(std::span<const std::string_view> arguments, FormModel& form);
