// Text files: bound to a name, read whole, written in one piece at close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/internal/fd_io.h"
#include "platform/platform.h"

namespace platform {

namespace {
constexpr char CtrlZ = 26;

bool Fail(TextFile& file, int error) {
    file.error = error;
    return false;
}

// Closes the descriptor and drops a replacement that never took the name.
void Release(TextFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    if (!file.newName.empty()) ::unlink(file.newName.c_str());
    file.fd = -1;
    file.mode = TextFile::Mode::Closed;
    file.pending.clear();
    file.readBuffer.clear();
    file.readPos = 0;
    file.newName.clear();
}

int KindError(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile; }

// Opens a regular file. The name is looked at first, so that a pipe or a device is never opened
// at all (opening one may wait, or act on the device); the open itself never waits, and what it
// opened is looked at again, since the name may have changed in between. Sets the file's error
// and returns -1 on failure.
int OpenRegular(TextFile& file, int flags) {
    struct stat st {};
    if (::stat(file.name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Fail(file, KindError(st));
        return -1;
    }
    const int fd = ::open(file.name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        // A pipe without a reader, a socket or a missing device answer ENXIO: none is a regular file.
        Fail(file, errno == ENXIO ? NotRegularFile : errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Fail(file, S_ISREG(st.st_mode) ? errno : KindError(st));
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes the pending bytes of an append; a write that fails part-way (a full disk) is taken
// back, so nothing half-written stays.
bool FlushAppend(TextFile& file) {
    const off_t before = ::lseek(file.fd, 0, SEEK_END);
    const int e = WriteAll(file.fd, file.pending);
    if (e == 0) return true;
    if (before >= 0 && ::ftruncate(file.fd, before) != 0) {
        // Nothing more can be done; the failure is reported all the same.
    }
    return Fail(file, e);
}

// Writes the replacement whole, on the disk, and gives it the name.
bool FlushReplacement(TextFile& file) {
    int e = WriteAll(file.fd, file.pending);
    if (e == 0 && ::fsync(file.fd) != 0) e = errno;
    if (e == 0 && ::close(std::exchange(file.fd, -1)) != 0) e = errno;
    if (e == 0 && ::rename(file.newName.c_str(), file.name.c_str()) != 0) e = errno;
    if (e != 0) return Fail(file, e);
    file.newName.clear();
    return true;
}
}  // namespace

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this == &other) return *this;
    Release(*this);
    name = std::move(other.name);
    fd = std::exchange(other.fd, -1);
    mode = std::exchange(other.mode, Mode::Closed);
    pending = std::move(other.pending);
    readBuffer = std::move(other.readBuffer);
    readPos = std::exchange(other.readPos, 0);
    newName = std::exchange(other.newName, std::string());
    error = other.error;
    return *this;
}

TextFile::~TextFile() { Release(*this); }

void AssignFile(TextFile& file, std::string_view name) {
    Release(file);
    file.name = std::string(name);
    file.error = 0;
}

bool ResetFile(TextFile& file) {
    Release(file);
    file.error = 0;
    const int fd = OpenRegular(file, O_RDONLY);
    if (fd < 0) return false;
    file.fd = fd;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            Release(file);
            return Fail(file, e);
        }
        if (n == 0) break;
        file.readBuffer.append(buffer, static_cast<std::size_t>(n));
    }
    file.mode = TextFile::Mode::Reading;
    return true;
}

bool RewriteFile(TextFile& file) {
    Release(file);
    file.error = 0;
    const int fd = OpenRegular(file, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) return false;
    file.fd = fd;
    file.mode = TextFile::Mode::Writing;
    return true;
}

bool AppendFile(TextFile& file) {
    Release(file);
    file.error = 0;
    const int fd = OpenRegular(file, O_RDWR | O_APPEND);
    if (fd < 0) return false;
    file.fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        Release(file);
        return Fail(file, e);
    }
    // A file ended by a character 26 is cut there, so that new text follows the old text.
    const off_t tail = st.st_size < 128 ? st.st_size : 128;
    if (tail > 0) {
        char buffer[128];
        const ssize_t n = ::pread(fd, buffer, static_cast<std::size_t>(tail), st.st_size - tail);
        if (n == tail) {
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] == CtrlZ) {
                    if (::ftruncate(fd, st.st_size - tail + i) != 0) {
                        const int e = errno;
                        Release(file);
                        return Fail(file, e);
                    }
                    break;
                }
        }
    }
    file.mode = TextFile::Mode::Writing;
    return true;
}

bool ReplaceFile(TextFile& file) {
    Release(file);
    file.error = 0;
    // A folder of that name cannot be replaced by a file: refused before anything is written.
    struct stat st {};
    if (::lstat(file.name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(file, EISDIR);
    // The new file lies beside the old one, so that the rename stays on one disk; its name is
    // this process's own, and never an existing file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            file.name + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return Fail(file, errno);
        file.fd = fd;
        file.newName = candidate;
        file.mode = TextFile::Mode::Replacing;
        return true;
    }
    return Fail(file, EEXIST);
}

bool WriteText(TextFile& file, std::string_view text) {
    if (file.mode != TextFile::Mode::Writing && file.mode != TextFile::Mode::Replacing) return Fail(file, EBADF);
    file.pending.append(text);
    return true;
}

bool WriteLineEnd(TextFile& file) { return WriteText(file, "\r\n"); }

bool EndOfFile(const TextFile& file) {
    if (file.mode != TextFile::Mode::Reading) return true;
    return file.readPos >= file.readBuffer.size() || file.readBuffer[file.readPos] == CtrlZ;
}

bool ReadLine(TextFile& file, std::string& line, std::size_t maxLength) {
    line.clear();
    if (file.mode != TextFile::Mode::Reading) return Fail(file, EBADF);
    const std::string& b = file.readBuffer;
    std::size_t& p = file.readPos;
    while (p < b.size() && b[p] != CtrlZ && b[p] != '\r' && b[p] != '\n') {
        if (line.size() < maxLength) line.push_back(b[p]);
        ++p;
    }
    if (p < b.size() && b[p] == '\r') ++p;
    if (p < b.size() && b[p] == '\n') ++p;
    return true;
}

bool CloseFile(TextFile& file) {
    bool ok = true;
    if (file.mode == TextFile::Mode::Replacing) ok = FlushReplacement(file);
    else if (file.mode == TextFile::Mode::Writing && !file.pending.empty()) ok = FlushAppend(file);
    if (file.fd >= 0 && ::close(std::exchange(file.fd, -1)) != 0 && ok) ok = Fail(file, errno);
    Release(file);
    return ok;
}

}  // namespace platform
