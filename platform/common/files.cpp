// Text files: bound to a name, read whole, written in one piece at close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/platform.h"

namespace platform {

namespace {
constexpr char CtrlZ = 26;

bool Fail(TextFile& file, int error) {
    file.error = error;
    return false;
}

void Release(TextFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    file.mode = TextFile::Mode::Closed;
    file.pending.clear();
    file.readBuffer.clear();
    file.readPos = 0;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

void AssignFile(TextFile& file, std::string_view name) {
    Release(file);
    file.name = std::string(name);
    file.error = 0;
}

bool ResetFile(TextFile& file) {
    Release(file);
    file.error = 0;
    const int fd = ::open(file.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail(file, errno);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return Fail(file, e);
        }
        if (n == 0) break;
        file.readBuffer.append(buffer, static_cast<std::size_t>(n));
    }
    file.fd = fd;
    file.mode = TextFile::Mode::Reading;
    return true;
}

bool RewriteFile(TextFile& file) {
    Release(file);
    file.error = 0;
    const int fd = ::open(file.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return Fail(file, errno);
    file.fd = fd;
    file.mode = TextFile::Mode::Writing;
    return true;
}

bool AppendFile(TextFile& file) {
    Release(file);
    file.error = 0;
    const int fd = ::open(file.name.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail(file, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return Fail(file, e);
    }
    if (!S_ISREG(st.st_mode)) {
        // Only a plain file takes a log; a folder, a pipe or a device is refused as such.
        ::close(fd);
        return Fail(file, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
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
                        ::close(fd);
                        return Fail(file, e);
                    }
                    break;
                }
        }
    }
    file.fd = fd;
    file.mode = TextFile::Mode::Writing;
    return true;
}

bool WriteText(TextFile& file, std::string_view text) {
    if (file.mode != TextFile::Mode::Writing) return Fail(file, EBADF);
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
    if (file.mode == TextFile::Mode::Writing && !file.pending.empty()) {
        // A write that fails part-way (a full disk) is taken back, so nothing half-written stays.
        const off_t before = ::lseek(file.fd, 0, SEEK_END);
        if (!WriteAll(file.fd, file.pending)) {
            const int e = errno;
            if (before >= 0 && ::ftruncate(file.fd, before) != 0) {
                // Nothing more can be done; the failure is reported all the same.
            }
            ok = Fail(file, e);
        }
    }
    if (file.fd >= 0 && ::close(file.fd) != 0 && ok) ok = Fail(file, errno);
    file.fd = -1;
    Release(file);
    return ok;
}

}  // namespace platform
