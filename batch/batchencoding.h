// The character set the batch reads a file's lines in. A file is read as UTF-8 (the UTF-16 of a
// file with its mark is decoded to UTF-8 before); its lines that are not valid UTF-8 are read in
// the file's 8-bit character set: the one --encoding names, or, when none does, Windows-1252
// (whose letters are those of ISO-8859-1 and the punctuation of a sheet saved on Windows), unless
// the first such line reads as a DOS file's code page 850: when more of its bytes are letters
// of Portuguese (and degree signs) read as code page 850 than read as Windows-1252.
#pragma once

#include <memory>
#include <string>
#include <string_view>

// Whether iconv knows a character set by that name ("cp1252", "latin1", "cp850", "utf-8").
bool EncodingKnown(std::string_view name);

// The reading of one input's lines in its character set; one reader, one thread.
class InputEncoding {
  public:
    // With a name from --encoding, or empty to settle it from the file's lines.
    explicit InputEncoding(std::string_view named = {});
    ~InputEncoding();
    InputEncoding(const InputEncoding&) = delete;
    InputEncoding& operator=(const InputEncoding&) = delete;
    InputEncoding(InputEncoding&&) noexcept;
    InputEncoding& operator=(InputEncoding&&) noexcept;

    // A line as UTF-8: the line itself when it is UTF-8 (or ASCII), else converted into `buffer`
    // and shown there. A byte the character set has no character for becomes U+FFFD.
    std::string_view Utf8(std::string_view line, std::string& buffer);
    // Once the character set has been settled from a line that is not UTF-8, the note that says
    // how the file is read (code page 850, without "vort: " and a line end); empty before, and
    // once taken.
    std::string TakeNote();

  private:
    struct Converter;
    std::unique_ptr<Converter> converter_;
    std::string named_;
    std::string note_;
    bool settled_ = false;
};
