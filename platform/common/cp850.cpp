/*
 * Converts text between UTF-8 and code page 850, and from the latter to ASCII and Latin-1. The
 * three conversions out of the code page share one loop that copies ASCII runs whole and hands
 * each higher code to a small function of its own. They differ just in that function, which looks
 * the code up in a table of ASCII forms, in the Unicode table, or in both.
 */
#include "platform/cp850.h"

namespace platform {

std::string Utf8ToCp850(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const long u = DecodeUtf8(utf8, i);
        // Undecodable input and characters without a code in the page are both left out, so the
        // result may have fewer characters than the text.
        if (u < 0) continue;
        const int c = UnicodeToCp850(static_cast<char32_t>(u));
        if (c >= 0) out.push_back(static_cast<char>(c));
    }
    return out;
}

// Expects a valid code point, as no range is checked. U+00E7 takes two bytes: 0xC0 | 3 is C3 and
// 0x80 | 0x27 is A7.
void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

namespace {
// The ASCII forms of codes 128 to 255.
// clang-format off
constexpr std::array<std::string_view, 128> AsciiForm = {
    "C", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",
    "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "o", "GBP", "O", "x", "f",
    "a", "i", "o", "u", "n", "N", "a", "o", "?", "(R)", "!", " 1/2 ", " 1/4 ", "!", "<<", ">>",
    "?", "?", "?", "|", "+", "A", "A", "A", "(C)", "?", "?", "?", "?", "c", "JPY", "+",
    "+", "+", "+", "+", "-", "+", "a", "A", "?", "?", "?", "?", "?", "?", "?", "?",
    "d", "D", "E", "E", "E", "i", "I", "I", "I", "+", "+", "?", "?", "|", "I", "?",
    "O", "ss", "O", "O", "o", "O", "u", "th", "TH", "U", "U", "U", "y", "Y", "?", "'",
    "-", "+-", "?", " 3/4 ", "?", "?", "/", ",", "?", "?", ".", "1", "3", "2", "?", " ",
};
// clang-format on

// Copies runs of ASCII as they are and gives each other code to `convert`.
template <typename Convert>
std::string ConvertHigh(std::string_view cp850, Convert convert) {
    std::string out;
    // Leaves an eighth to spare because a high code may become several bytes; the string still
    // grows if that is too little.
    out.reserve(cp850.size() + cp850.size() / 8);
    std::size_t i = 0;
    while (i < cp850.size()) {
        const std::size_t start = i;
        while (i < cp850.size() && static_cast<unsigned char>(cp850[i]) < 0x80) ++i;
        out.append(cp850.substr(start, i - start));
        // The function gets codes from 0x80 up, which keeps c - 0x80 within the 128 ASCII forms.
        if (i < cp850.size()) convert(out, static_cast<unsigned char>(cp850[i++]));
    }
    return out;
}
}  // namespace

std::string Cp850ToAscii(std::string_view cp850) {
    return ConvertHigh(cp850, [](std::string& out, unsigned char c) { out += AsciiForm[c - 0x80]; });
}

std::string Cp850ToLatin1(std::string_view cp850) {
    return ConvertHigh(cp850, [](std::string& out, unsigned char c) {
        const char32_t u = Cp850ToUnicode[c];
        // Latin-1 bytes equal the first 256 code points, so these need no table. Others take their
        // ASCII form: code 0xC4, a horizontal line, becomes "-".
        if (u <= 0xFF) out += static_cast<char>(u);
        else out += AsciiForm[c - 0x80];
    });
}

std::string Cp850ToUtf8(std::string_view cp850) {
    // Runs of ASCII, control codes included (text, not the screen), are copied as they are.
    return ConvertHigh(cp850, [](std::string& out, unsigned char c) { AppendUtf8(out, Cp850ToUnicode[c]); });
}

}  // namespace platform
