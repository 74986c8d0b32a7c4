// A number as the batch writes it (always with a full stop), read whatever the locale of the
// test; a text that is not wholly a number reads as NaN, which no comparison accepts.
#pragma once

#include <charconv>
#include <limits>
#include <string>

namespace testnumber {

inline double Number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::numeric_limits<double>::quiet_NaN();
    return value;
}

}  // namespace testnumber
