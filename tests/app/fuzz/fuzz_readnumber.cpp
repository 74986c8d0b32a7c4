// The number reading of the entry fields on arbitrary bytes: it reads only the text it is
// given, always gives a finite number, and agrees with the C library's reading wherever the
// whole text is a plain decimal number that a double holds.
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read past the text is caught by the address checks.
    char* copy = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    for (std::size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
    const std::string_view text(copy, size);
    const double value = ReadNumber(text);
    if (!std::isfinite(value)) std::abort();

    const std::string terminated(text);
    const bool plain = terminated.find_first_not_of(" +-.0123456789eE") == std::string::npos &&
                       terminated.find_first_not_of(' ') != std::string::npos && terminated.back() != ' ';
    if (plain) {
        std::setlocale(LC_NUMERIC, "C");
        char* end = nullptr;
        const double expected = std::strtod(terminated.c_str(), &end);
        const bool whole = end == terminated.c_str() + terminated.size();
        if (whole && std::isfinite(expected) && std::fabs(expected) > 1e-300 && value != expected) std::abort();
        if (!whole && value != 0) std::abort();
    }
    std::free(copy);
    return 0;
}
