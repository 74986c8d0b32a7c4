// The program's options, every command's in one table: each row names an option, says whether it
// takes a value ("--name VALUE" or "--name=VALUE", as GNU programs write them), which commands
// take it, whether it may be given once only, and the function that reads its value. The
// reading of the arguments, the refusals and their messages are the same for every row and
// every command.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The commands of the command line, as bits of a mask: the full-screen program (no command
// option), --batch, --map and --bearing.
enum Command : unsigned { ScreenCommand = 1, BatchCommand = 2, MapCommand = 4, BearingCommand = 8 };

struct CommandLine;

// A row of the options' table.
struct OptionRow {
    std::string_view name;  // "--date"
    // Value: the option takes one, from "=" or from the next argument. Optional: only after "="
    // (--batch=FILE). Nothing: a flag; "--flag=VALUE" is refused.
    enum Takes : std::uint8_t { Nothing, Value, Optional } takes = Nothing;
    unsigned commands = 0;    // the commands that take it (a mask of Command)
    bool once = true;         // refused when given twice
    std::string_view values;  // what its value is, as a refusal says it: code page 850
    // Reads the value into the command line (a flag gets an empty value; an optional value not
    // given is not read). Gives nothing when the
    // value is taken, or what values the option takes with this command, for the refusal.
    std::optional<std::string_view> (*read)(std::string_view value, CommandLine& line) = nullptr;
    Command selects = ScreenCommand;  // the command the option asks for (--batch, --map); Screen: none
};

// Reads the options of the arguments by the table into the command line: the command the
// arguments ask for first, then every option in order, each checked against its row. An
// operand (an argument that is no option, or "-") goes to `operand`, which gives false when the
// command takes no more operands. Gives the first refusal, code page 850, or nothing.
std::optional<std::string> ReadOptions(std::span<const std::string_view> arguments, std::span<const OptionRow> table,
                                       CommandLine& line, Command& command,
                                       bool (*operand)(std::string_view argument, CommandLine& line));

// The number of threads a --jobs text asks for: a whole number from 1 to MostJobs; empty for any
// other text. The batch and the map's grid take the same count.
constexpr unsigned MostJobs = 1024;
std::optional<unsigned> JobsFromText(std::string_view text);

// An argument as a message quotes it: between double quotes, in code page 850 like the rest of
// the message, whatever characters the locale gave it in.
std::string QuotedArgument(std::string_view argument);
