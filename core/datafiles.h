// The data files shipped with the program (the reference field's coefficients, the countries'
// outline): where a program looks for them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The places a data file is looked for by a program at programPath, in order: the data folder of
// its installation beside its folder of programs (PREFIX/share/vort beside PREFIX/bin by
// default), then, for a program in the build tree, the share/vort the build puts beside it.
std::vector<std::string> DataFilePlaces(const std::string& programPath, std::string_view fileName);

// Why a data file could not be read: the system's error, or the first line that is not of the
// file's form.
struct DataFileFault {
    std::string path;      // the file read, or the first place it was looked for
    int error = 0;         // the system's error number when it could not be read
    std::size_t line = 0;  // the first line that does not fit the file's form, when it was read
};
// The largest data file read: the shipped ones are tens of kilobytes, and a file far larger is
// no data file of the program's (a link to a device, a file cut into another).
constexpr std::size_t DataFileLimit = 1024 * 1024;
// Reads a data file whole, as the log is read: opened without waiting (a pipe or a device is
// never waited on), refused unless it is a regular file of at most DataFileLimit bytes (EFBIG
// beyond), and refused when its last line has no end (the file was cut: its line is the one
// refused). False, with the reason in `fault`, when it cannot be read; `fault.path` is `path`.
bool ReadDataFile(const std::string& path, std::string& text, DataFileFault& fault);

// What a command says of a data file that cannot be read, whatever the file: "FILE: " and the
// error in words, or "FILE: linha N: não é um arquivo de " and what the file holds (`what`, as
// "coeficientes"). The file is named in the locale's characters; code page 850.
std::string DataFileMessage(const DataFileFault& fault, std::string_view what);
