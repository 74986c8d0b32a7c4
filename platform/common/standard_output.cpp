// Standard output and standard error: code page 850 text written in the locale's character set.
#include <langinfo.h>
#include <locale.h>
#include <cstring>

#include "platform/cp850.h"
#include "platform/internal/fd_io.h"
#include "platform/internal/shared.h"
#include "platform/platform.h"

namespace platform {

namespace {
// The character set of the locale's texts: UTF-8, ISO-8859-1, or ASCII for every other (the C
// and POSIX locales among them).
enum class Charset { Utf8, Latin1, Ascii };
// The lookup runs once, at the first call, and its answer is kept for the life of the process, so
// a later change of the environment has no effect. It asks a locale object of its own and leaves
// the process's global locale untouched.
Charset LocaleCharset() {
    static const Charset charset = [] {
        locale_t loc = newlocale(LC_CTYPE_MASK, CharacterLocale(), static_cast<locale_t>(0));
        if (loc == static_cast<locale_t>(0)) return Charset::Ascii;
        const char* codeset = nl_langinfo_l(CODESET, loc);
        const Charset found = std::strcmp(codeset, "UTF-8") == 0        ? Charset::Utf8
                              : std::strcmp(codeset, "ISO-8859-1") == 0 ? Charset::Latin1
                                                                        : Charset::Ascii;
        // The codeset string belongs to loc, so it is compared before the locale is freed.
        freelocale(loc);
        return found;
    }();
    return charset;
}
}  // namespace

std::string TextInLocale(std::string_view cp850) {
    switch (LocaleCharset()) {
        case Charset::Utf8: return Cp850ToUtf8(cp850);
        case Charset::Latin1: return Cp850ToLatin1(cp850);
        case Charset::Ascii: break;
    }
    return Cp850ToAscii(cp850);
}

// Adds to unplaced without clearing it, so a caller can total several texts. In ISO-8859-1, "ç€"
// becomes the byte E7h and "?", and unplaced grows by 1.
std::string Utf8InLocale(std::string_view utf8, std::size_t& unplaced) {
    const Charset charset = LocaleCharset();
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const long u = DecodeUtf8(utf8, i);
        const long most = charset == Charset::Utf8 ? 0x10FFFF : charset == Charset::Latin1 ? 0xFF : 0x7F;
        // A malformed sequence moves i by one byte only, so each stray byte gives its own "?".
        if (u < 0 || u > most) {
            out += '?';
            ++unplaced;
        } else if (charset == Charset::Utf8) {
            out.append(utf8.substr(start, i - start));
        } else {
            out += static_cast<char>(u);
        }
    }
    return out;
}

std::string TextFromLocale(std::string_view text) {
    // Only ISO-8859-1 needs its own path, where the byte is the character's number. ASCII bytes
    // decode unchanged as UTF-8, so the other two share the decoder.
    const bool latin1 = LocaleCharset() == Charset::Latin1;
    std::string cp850;
    for (std::size_t i = 0; i < text.size();) {
        // Without the unsigned cast, a byte from 80h up could turn negative and pass for a
        // malformed sequence.
        const long u = latin1 ? static_cast<unsigned char>(text[i++]) : DecodeUtf8(text, i);
        const int c = u < 0 ? -1 : UnicodeToCp850(static_cast<char32_t>(u));
        cp850 += c < 0 ? '?' : static_cast<char>(c);
    }
    return cp850;
}

int StdoutWrite(std::string_view cp850) { return WriteAll(1, TextInLocale(cp850)); }
int StderrWrite(std::string_view cp850) { return WriteAll(2, TextInLocale(cp850)); }
int StdoutWriteBytes(std::string_view bytes) { return WriteAll(1, bytes); }
int StderrWriteBytes(std::string_view bytes) { return WriteAll(2, bytes); }

int StdoutFlush() {
    // Standard output is written straight to the descriptor: nothing waits in a buffer.
    return 0;
}

}  // namespace platform
