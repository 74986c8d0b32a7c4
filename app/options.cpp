/*
 * Recognises an option and takes its value from the same argument or the following one, leaving
 * the caller's index on the last argument used.
 */
#include "app/options.h"

#include "platform/platform.h"

bool IsOption(std::string_view argument, std::string_view name) {
    // The character after the name decides: "--mapa" is not "--map".
    return argument.starts_with(name) && (argument.size() == name.size() || argument[name.size()] == '=');
}

std::optional<std::string_view> OptionValue(std::span<const std::string_view> arguments, std::size_t& next,
                                            std::string_view name, bool& missing) {
    const std::string_view argument = arguments[next];
    if (!IsOption(argument, name)) return std::nullopt;
    // "--step=" gives an empty value without setting missing.
    if (argument.size() > name.size()) return argument.substr(name.size() + 1);
    if (next + 1 >= arguments.size()) {
        missing = true;
        return std::string_view();
    }
    return arguments[++next];
}

std::string QuotedArgument(std::string_view argument) { return "\"" + platform::TextFromLocale(argument) + "\""; }
