#include "app/commands/options.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

// One option as the arguments give it.
struct Given {
    const OptionRow* row = nullptr;
    std::string_view argument;  // as typed, name and all
    std::string_view value;
    bool hasValue = false;  // "=" or the next argument gave one
    bool missing = false;   // the option needs a value and is the last argument
};

bool IsOption(std::string_view argument, std::string_view name) {
    return argument.starts_with(name) && (argument.size() == name.size() || argument[name.size()] == '=');
}

bool IsOperand(std::string_view argument) { return argument == "-" || !argument.starts_with("-"); }

const OptionRow* RowOf(std::string_view argument, std::span<const OptionRow> table) {
    for (const OptionRow& row : table)
        if (IsOption(argument, row.name)) return &row;
    return nullptr;
}

// The option at arguments[i], with its value; a value from the next argument moves i past it.
Given ReadGiven(std::span<const std::string_view> arguments, std::size_t& i, std::span<const OptionRow> table) {
    Given given{RowOf(arguments[i], table), arguments[i], {}, false, false};
    if (!given.row) return given;
    const std::size_t name = given.row->name.size();
    if (given.argument.size() > name) {
        given.value = given.argument.substr(name + 1);
        given.hasValue = true;
    } else if (given.row->takes == OptionRow::Value) {
        given.missing = i + 1 >= arguments.size();
        if (!given.missing) {
            given.value = arguments[++i];
            given.hasValue = true;
        }
    }
    return given;
}

std::string OptionText(std::string_view name) { return std::string("a opção "_cp850) + std::string(name); }

// The options that ask for the commands of a mask, as a refusal lists them: "--batch ou --map".
std::string SelectorsOf(unsigned commands, std::span<const OptionRow> table) {
    std::vector<std::string_view> names;
    for (const OptionRow& row : table)
        if (row.selects != ScreenCommand && (commands & row.selects) != 0) names.push_back(row.name);
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k > 0) text += k + 1 == names.size() ? " ou " : ", ";
        text += names[k];
    }
    return text;
}

// Why an option is not taken with the command, or nothing when it is.
std::optional<std::string> CommandRefusal(const OptionRow& row, Command command, std::span<const OptionRow> table) {
    if ((row.commands & command) != 0) return std::nullopt;
    if (command == ScreenCommand)
        return OptionText(row.name) + std::string(" só vale com "_cp850) + SelectorsOf(row.commands, table);
    return OptionText(row.name) + std::string(" não vale com "_cp850) + SelectorsOf(command, table);
}

// Why the value of an option is refused, or nothing when it is taken (into the command line).
std::optional<std::string> ValueRefusal(const Given& given, CommandLine& line) {
    const OptionRow& row = *given.row;
    if (given.missing) return "falta o valor de " + std::string(row.name) + " (" + std::string(row.values) + ")";
    if (row.takes == OptionRow::Nothing && given.hasValue)
        return OptionText(row.name) + std::string(" não leva valor"_cp850);
    if (row.takes == OptionRow::Optional && !given.hasValue) return std::nullopt;
    const auto values = row.read(given.value, line);
    if (!values) return std::nullopt;
    return std::string("valor inválido em "_cp850) + std::string(row.name) + ": " + QuotedArgument(given.value) + " (" +
           std::string(*values) + ")";
}

// The command the options ask for; a second option that asks for another one is refused.
std::optional<std::string> FindCommand(const std::vector<Given>& options, Command& command,
                                       std::span<const OptionRow> table) {
    for (const Given& given : options) {
        if (!given.row || given.row->selects == ScreenCommand) continue;
        if (command == ScreenCommand) command = given.row->selects;
        else if (command != given.row->selects) return CommandRefusal(*given.row, command, table);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadOptions(std::span<const std::string_view> arguments, std::span<const OptionRow> table,
                                       CommandLine& line, Command& command,
                                       bool (*operand)(std::string_view argument, CommandLine& line)) {
    std::vector<Given> options;  // the options and operands in order; an operand has no row
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (IsOperand(arguments[i])) {
            options.push_back({nullptr, arguments[i], arguments[i], true, false});
            continue;
        }
        const Given given = ReadGiven(arguments, i, table);
        if (!given.row) return std::string("opção não reconhecida "_cp850) + QuotedArgument(given.argument);
        options.push_back(given);
    }
    command = ScreenCommand;
    if (auto refusal = FindCommand(options, command, table)) return refusal;
    std::vector<const OptionRow*> seen;
    for (const Given& given : options) {
        if (!given.row) {
            if (!operand(given.argument, line))
                return std::string("operando não esperado "_cp850) + QuotedArgument(given.argument);
            continue;
        }
        if (auto refusal = CommandRefusal(*given.row, command, table)) return refusal;
        if (given.row->once && std::ranges::find(seen, given.row) != seen.end())
            return OptionText(given.row->name) + " foi dada duas vezes";
        seen.push_back(given.row);
        if (auto refusal = ValueRefusal(given, line)) return refusal;
    }
    return std::nullopt;
}

std::optional<unsigned> JobsFromText(std::string_view text) {
    unsigned count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > MostJobs) return std::nullopt;
    return count;
}

std::string QuotedArgument(std::string_view argument) { return "\"" + platform::TextFromLocale(argument) + "\""; }
