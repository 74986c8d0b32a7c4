#include "core/datafiles.h"

#include <filesystem>

#include "platform/cp850.h"
#include "platform/platform.h"

// The data folder as seen from the installed program's folder (set by the build).
#ifndef VORT_DATA_FROM_PROGRAM
#define VORT_DATA_FROM_PROGRAM "../share/vort"
#endif

std::vector<std::string> DataFilePlaces(const std::string& programPath, std::string_view fileName) {
    const std::filesystem::path folder(platform::DirectoryPart(programPath));
    const auto place = [&](std::string_view under) { return (folder / under / fileName).lexically_normal().string(); };
    return {place(VORT_DATA_FROM_PROGRAM), place("share/vort")};
}

std::string DataFileMessage(const DataFileFault& fault, std::string_view what) {
    const std::string file = platform::TextFromLocale(fault.path) + ": ";
    if (fault.error != 0) return file + platform::ReadErrorText(fault.error);
    return file + "linha " + std::to_string(fault.line) + std::string(": não é um arquivo de "_cp850) +
           std::string(what);
}
