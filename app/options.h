// The program's options as GNU programs write them: "--name VALUE" or "--name=VALUE".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Whether an argument is the option `name`, alone or followed by "=" and its value.
bool IsOption(std::string_view argument, std::string_view name);

// The value of the option `name` at arguments[next]; empty when that argument is not the option.
// A value taken from the following argument moves `next` past it; an option that is the last
// argument, with no value after it, gives an empty value and sets `missing`.
std::optional<std::string_view> OptionValue(std::span<const std::string_view> arguments, std::size_t& next,
                                            std::string_view name, bool& missing);

// An argument as a message quotes it: between double quotes, in code page 850 like the rest of
// the message, whatever characters the locale gave it in.
std::string QuotedArgument(std::string_view argument);
