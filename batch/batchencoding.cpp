#include "batch/batchencoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

bool IsAscii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (platform::DecodeUtf8(text, i) < 0) return false;
    return true;
}

// The same name, in the lower case and without the hyphens iconv ignores, to tell UTF-8.
bool NamesUtf8(std::string_view name) {
    std::string folded;
    for (const char c : name)
        if (c != '-' && c != '_') folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return folded == "utf8";
}

// The characters a Portuguese text's bytes above 127 most often are: the accented letters, the
// ordinal marks and the degree sign.
constexpr std::u32string_view PortugueseCharacters = U"áàâãéêíóôõúüçÁÀÂÃÉÊÍÓÔÕÚÜÇºª°";

// What iconv_open gives when it cannot convert.
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr): iconv's own mark

}  // namespace

struct InputEncoding::Converter {
    iconv_t cd = NoConverter;
    explicit Converter(const std::string& from) : cd(iconv_open("UTF-8", from.c_str())) {}
    ~Converter() {
        if (Open()) iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Open() const { return cd != NoConverter; }
    // The text in UTF-8; a byte without a character becomes U+FFFD.
    std::string Convert(std::string_view text) {
        std::string out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::array<char, 1024> buffer{};
        char* in =
            const_cast<char*>(text.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast): iconv's own signature
        std::size_t inLeft = text.size();
        while (inLeft > 0) {
            char* at = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t done = iconv(cd, &in, &inLeft, &at, &outLeft);
            out.append(buffer.data(), at);
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
                platform::AppendUtf8(out, 0xFFFD);
                ++in;
                --inLeft;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }
};

bool EncodingKnown(std::string_view name) {
    const iconv_t cd = iconv_open("UTF-8", std::string(name).c_str());
    if (cd == NoConverter) return false;
    iconv_close(cd);
    return true;
}

InputEncoding::InputEncoding(std::string_view named) : named_(named) {
    if (!named_.empty() && !NamesUtf8(named_)) converter_ = std::make_unique<Converter>(named_);
    settled_ = !named_.empty();
}
InputEncoding::~InputEncoding() = default;
InputEncoding::InputEncoding(InputEncoding&&) noexcept = default;
InputEncoding& InputEncoding::operator=(InputEncoding&&) noexcept = default;

namespace {
// How many of a text's characters are among the Portuguese ones.
std::size_t PortugueseCount(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const long u = platform::DecodeUtf8(utf8, i);
        if (u > 0 && PortugueseCharacters.find(static_cast<char32_t>(u)) != std::u32string_view::npos) ++count;
    }
    return count;
}
}  // namespace

std::string_view InputEncoding::Utf8(std::string_view line, std::string& buffer) {
    if (IsAscii(line)) return line;
    const bool named = !named_.empty();
    if (named && !converter_) return line;  // --encoding utf-8: as it is
    if (!named && IsUtf8(line)) return line;
    if (!settled_) {
        // The first line that is not UTF-8 settles the file's character set.
        auto windows = std::make_unique<Converter>("CP1252");
        Converter dos("CP850");
        const bool isDos = dos.Open() && PortugueseCount(dos.Convert(line)) > PortugueseCount(windows->Convert(line));
        converter_ = isDos ? std::make_unique<Converter>("CP850") : std::move(windows);
        note_.clear();
        note_ += isDos ? "a entrada não é UTF-8: lida como página de código 850 (DOS); use --encoding para outra"_cp850
                       : "a entrada não é UTF-8: lida como Windows-1252; use --encoding para outra"_cp850;
        settled_ = true;
    }
    if (!converter_ || !converter_->Open()) return line;
    buffer = converter_->Convert(line);
    return buffer;
}

std::string InputEncoding::TakeNote() { return std::exchange(note_, std::string()); }
