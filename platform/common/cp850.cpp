#include "platform/cp850.h"

namespace platform {

std::string Utf8ToCp850(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const long u = DecodeUtf8(utf8, i);
        if (u < 0) continue;
        const int c = UnicodeToCp850(static_cast<char32_t>(u));
        if (c >= 0) out.push_back(static_cast<char>(c));
    }
    return out;
}

namespace {
void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}
}  // namespace

std::string Cp850ToUtf8(std::string_view cp850) {
    std::string out;
    out.reserve(cp850.size() + cp850.size() / 8);
    std::size_t i = 0;
    while (i < cp850.size()) {
        // Runs of ASCII, control codes included (text, not the screen), are copied as they are.
        const std::size_t start = i;
        while (i < cp850.size() && static_cast<unsigned char>(cp850[i]) < 0x80) ++i;
        out.append(cp850.substr(start, i - start));
        if (i < cp850.size()) AppendUtf8(out, Cp850ToUnicode[static_cast<unsigned char>(cp850[i++])]);
    }
    return out;
}

}  // namespace platform
