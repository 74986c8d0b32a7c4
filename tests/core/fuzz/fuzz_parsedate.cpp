// Any bytes as a date text: the reader must stay within the text, and what it reads must be
// judged and written back without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so that the address sanitizer sees any read past the end.
    auto copy = std::make_unique<char[]>(size == 0 ? 1 : size);
    for (std::size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
    const PackedDate date = ParseDate(std::string_view(copy.get(), size));
    const std::int16_t fault = ValidateDate(date);
    if (fault != 0 && fault != 1 && fault != 4) std::abort();
    if (FormatDate(date).size() != 10) std::abort();
    if (fault == 0) {
        const double year = DecimalYear(date);
        if (!(year > DateYear(date)) || !(year <= DateYear(date) + 366.0 / 365.0)) std::abort();
        // A valid date in the packed text reads back as itself.
        if (DateYear(date) < 10000 && ParseDate(FormatDate(date)) != date) std::abort();
    }
    return 0;
}
