/*
 * Builds the candidate paths of a data file, reads one file whole under a size limit, and words a
 * failure for the user. ReadDataFile takes a single path; walking the list from DataFilePlaces is
 * left to the caller. Its fault record is what DataFileMessage reads: a nonzero error is reported
 * first, and the line number counts only when the error is zero.
 */
#include "core/datafiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/cp850.h"
#include "platform/platform.h"

// The data folder as seen from the installed program's folder (set by the build).
#ifndef VORT_DATA_FROM_PROGRAM
#define VORT_DATA_FROM_PROGRAM "../share/vort"
#endif

std::vector<std::string> DataFilePlaces(const std::string& programPath, std::string_view fileName) {
    const std::filesystem::path folder(platform::DirectoryPart(programPath));
    // Normalizing is purely textual: from /usr/bin, "../share/vort" gives /usr/share/vort/NAME,
    // whether or not it exists.
    const auto place = [&](std::string_view under) { return (folder / under / fileName).lexically_normal().string(); };
    return {place(VORT_DATA_FROM_PROGRAM), place("share/vort")};
}

std::string DataFileMessage(const DataFileFault& fault, std::string_view what) {
    const std::string file = platform::TextFromLocale(fault.path) + ": ";
    if (fault.error == platform::NotRegularFile) return file + std::string("não é um arquivo comum"_cp850);
    if (fault.error == EFBIG) return file + "grande demais (mais de 1 MB)";
    if (fault.error != 0) return file + platform::ReadErrorText(fault.error);
    return file + "linha " + std::to_string(fault.line) + std::string(": não é um arquivo de "_cp850) +
           std::string(what);
}

namespace {

// The bytes of an open regular file, up to one more than the limit; false with the error.
bool ReadAll(int fd, std::string& text, int& error) {
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0) return true;
        text.append(chunk, static_cast<std::size_t>(n));
        // Checked after every chunk, since the file can grow after its size was taken.
        if (text.size() > DataFileLimit) {
            error = EFBIG;
            return false;
        }
    }
}

}  // namespace

bool ReadDataFile(const std::string& path, std::string& text, DataFileFault& fault) {
    fault = {path, 0, 0};
    text.clear();
    // A failed stat is not reported here: the open below fails too and gives the reason.
    struct stat st {};
    // The name is looked at first, so that a pipe or a device is never opened at all.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        fault.error = S_ISDIR(st.st_mode) ? EISDIR : platform::NotRegularFile;
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fault.error = errno == ENXIO ? platform::NotRegularFile : errno;
        return false;
    }
    // Checked again on the descriptor, because the name may have come to mean another file since
    // the stat.
    if (::fstat(fd, &st) != 0) fault.error = errno;
    else if (!S_ISREG(st.st_mode)) fault.error = platform::NotRegularFile;
    else if (static_cast<std::uint64_t>(st.st_size) > DataFileLimit) fault.error = EFBIG;
    else ReadAll(fd, text, fault.error);
    ::close(fd);
    if (fault.error != 0) return false;
    if (!text.empty() && text.back() != '\n') {
        fault.line = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        return false;
    }
    return true;
}
