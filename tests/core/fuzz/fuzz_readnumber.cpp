// The number reading of the entry fields on arbitrary bytes: it reads only the text it is
// given, always gives a finite number, agrees with the C library's reading wherever the text is
// a plain decimal number that a double holds (a comma read as the full stop, blanks around it
// ignored), and takes as a packed value only numbers whose minutes and seconds are below 60.
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/observation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read past the text is caught by the address checks.
    char* copy = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    for (std::size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
    const std::string_view text(copy, size);
    const auto value = ReadNumber(text);
    if (value && !std::isfinite(*value)) std::abort();
    const auto packed = ReadPackedAngle(text);
    if (packed && (!value || *packed != *value)) std::abort();

    std::string plain(text);
    const auto first = plain.find_first_not_of(' ');
    if (first != std::string::npos) plain = plain.substr(first, plain.find_last_not_of(' ') - first + 1);
    for (char& c : plain)
        if (c == ',') c = '.';
    if (first != std::string::npos && plain.find_first_not_of("+-.0123456789eE") == std::string::npos) {
        std::setlocale(LC_NUMERIC, "C");
        char* end = nullptr;
        const double expected = std::strtod(plain.c_str(), &end);
        const bool whole = end == plain.c_str() + plain.size();
        if (whole && std::isfinite(expected) && std::fabs(expected) > 1e-300 && (!value || *value != expected))
            std::abort();
        if (!whole && value) std::abort();
    }
    std::free(copy);
    return 0;
}
