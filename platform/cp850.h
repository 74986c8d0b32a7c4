// Code page 850: the character set of every text inside the system.
//
// The system's own texts are written in the sources as readable UTF-8 literals and turned into
// code page 850 bytes at compile time with the _cp850 suffix:
//
//     constexpr std::string_view title = " Declinação Magnética "_cp850;
//
// clang 14 may crash on such a literal written straight into an initializer inside a function;
// binding it to a constexpr std::string_view first avoids that (gcc has no such trouble).
//
// The same table presents the cell grid on a terminal (UTF-8) and maps typed UTF-8 letters back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Unicode form of each code page 850 code as the PC screen shows it: codes 1-31 and 127 are the
// PC glyphs, code 0 shows as a blank.
// clang-format off
inline constexpr std::array<char32_t, 256> Cp850ToUnicode = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    // 80h
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'ø', U'£', U'Ø', U'×', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'®', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'Á', U'Â', U'À', U'©', U'╣', U'║', U'╗', U'╝', U'¢', U'¥', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'ã', U'Ã', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'¤',
    U'ð', U'Ð', U'Ê', U'Ë', U'È', U'ı', U'Í', U'Î', U'Ï', U'┘', U'┌', U'█', U'▄', U'¦', U'Ì', U'▀',
    U'Ó', U'ß', U'Ô', U'Ò', U'õ', U'Õ', U'µ', U'þ', U'Þ', U'Ú', U'Û', U'Ù', U'ý', U'Ý', U'¯', U'´',
    U'\u00AD', U'±', U'‗', U'¾', U'¶', U'§', U'÷', U'¸', U'°', U'¨', U'·', U'¹', U'³', U'²', U'■', U'\u00A0',
};
// clang-format on

// The code page 850 code of a Unicode character, or -1 when it has none. Printable codes win
// over the glyphs of the control codes (a typed ¶ is 244, not 20).
constexpr int UnicodeToCp850(char32_t u) {
    if (u < 128) return static_cast<int>(u);
    for (std::size_t c = 128; c < 256; ++c)
        if (Cp850ToUnicode[c] == u) return static_cast<int>(c);
    for (std::size_t c = 1; c < 32; ++c)
        if (Cp850ToUnicode[c] == u) return static_cast<int>(c);
    if (u == U'\u2302') return 127;
    return -1;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns -1 for a malformed sequence (i moves
// past its first byte).
constexpr long DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    const int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {
        ++i;
        return -1;
    }
    long u = b0 & (0x3F >> extra);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(extra); ++k) {
        if (i + k >= s.size()) {
            ++i;
            return -1;
        }
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        u = (u << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return u;
}

// A UTF-8 literal turned into code page 850 at compile time.
template <std::size_t N>
struct Cp850Literal {
    char text[N]{};
    std::size_t size = 0;
    consteval Cp850Literal(const char (&utf8)[N]) {
        std::string_view s(utf8, N - 1);
        std::size_t i = 0;
        while (i < s.size()) {
            const long u = DecodeUtf8(s, i);
            const int c = u < 0 ? -1 : UnicodeToCp850(static_cast<char32_t>(u));
            if (c < 0) throw "character without a code page 850 form";
            text[size++] = static_cast<char>(c);
        }
    }
};

template <Cp850Literal L>
constexpr std::string_view operator""_cp850() {
    return std::string_view(L.text, L.size);
}

// Run-time conversions, for text that comes from or goes to the outside.
std::string Utf8ToCp850(std::string_view utf8);  // characters without a form are dropped
std::string Cp850ToUtf8(std::string_view cp850);
// ISO-8859-1: the characters it has as they are, the others as Cp850ToAscii gives them.
std::string Cp850ToLatin1(std::string_view cp850);
// ASCII: letters without their accents (ç is c, æ is ae), other characters as iconv's
// transliteration gives them (« is <<, box lines are + - |), "?" where there is none.
std::string Cp850ToAscii(std::string_view cp850);
// Appends the UTF-8 form of any Unicode character.
void AppendUtf8(std::string& out, char32_t u);

}  // namespace platform

using platform::operator""_cp850;
