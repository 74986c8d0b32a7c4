// Text files: bound to a name, read in pieces, written in one piece at close.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/internal/fd_io.h"
#include "platform/internal/shared.h"
#include "platform/platform.h"

namespace platform {

namespace {
constexpr char CtrlZ = 26;

bool Fail(TextFile& file, int error) {
    file.error = error;
    return false;
}

// Removes a replacement that never took the name, and forgets it.
void DropNewFile(TextFile& file) {
    if (file.newName.empty()) return;
    ::unlink(file.newName.c_str());
    NoteTemporaryFile({});
    file.newName.clear();
}

// Closes the descriptor and drops a replacement that never took the name.
void Release(TextFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    DropNewFile(file);
    file.fd = -1;
    file.mode = TextFile::Mode::Closed;
    file.pending.clear();
    file.readBuffer.clear();
    file.line.clear();
    file.readPos = 0;
    file.size = 0;
    file.readDone = 0;
    file.sizeTail.clear();
}

// Every opening starts afresh: whatever the file had open is let go, and its last error forgotten.
void StartOpening(TextFile& file) {
    Release(file);
    file.error = 0;
}

// The descriptor just opened becomes the file's, in the given mode.
bool Bind(TextFile& file, int fd, TextFile::Mode mode) {
    file.fd = fd;
    file.mode = mode;
    return true;
}

// Closes a descriptor that will not become the file's, and sets the file's error; -1.
int CloseAndFail(TextFile& file, int fd, int error) {
    ::close(fd);
    Fail(file, error);
    return -1;
}

// The longest wait for a file's lock. Its holders keep it only for a few system calls, so a lock
// held longer belongs to something else, and the operation fails rather than hang.
constexpr auto LockPatience = std::chrono::seconds(2);

// Takes the advisory lock of an open file (shared or exclusive). A file system without such
// locks is used without them. False, with errno set, when another holder keeps it too long.
bool Lock(int fd, int operation) {
    const auto giveUp = std::chrono::steady_clock::now() + LockPatience;
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return true;
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void Unlock(int fd) { ::flock(fd, LOCK_UN); }

// Reads up to size bytes at an offset, retrying short reads; the count read, or -1.
ssize_t ReadAt(int fd, char* into, std::size_t size, off_t at) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, size - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Takes the next piece of a file open for reading once the current one is used up. A file that
// ends before the size it had at opening, or cannot be read, is a failure.
bool Refill(TextFile& file) {
    if (file.readPos < file.readBuffer.size() || file.readDone >= file.size) return true;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(ReadPiece, file.size - file.readDone));
    file.readBuffer.resize(want);
    const ssize_t n = ReadAt(file.fd, file.readBuffer.data(), want, static_cast<off_t>(file.readDone));
    const int e = n < 0 ? errno : EIO;
    file.readBuffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    file.readPos = 0;
    if (n <= 0) {
        file.readDone = file.size;  // nothing more is tried: the reading ends here
        return Fail(file, e);
    }
    file.readDone += static_cast<std::uint64_t>(n);
    return true;
}

// The next byte of the piece being read, or -1 when the piece is used up.
int NextByte(const TextFile& file) {
    return file.readPos < file.readBuffer.size() ? static_cast<unsigned char>(file.readBuffer[file.readPos]) : -1;
}

// Moves a line shown where it lies in the piece into the file's own copy, so that it outlives
// the piece.
void KeepLine(TextFile& file, std::string_view& line) {
    if (line.data() == file.line.data()) return;
    file.line.assign(line);
    line = file.line;
}

// The length of the text at the start of rest up to its first CR, LF or character 26 (all of
// it when it holds none). The bytes are looked at eight at a time: in each word the first byte
// below 27 is found at once (a line's characters are nearly all above 26), and only that byte
// is compared with the three ends.
std::size_t StretchLength(std::string_view rest) {
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    constexpr std::uint64_t HighBits = 0x8080808080808080ULL;
    constexpr std::uint64_t BelowEnds = Ones * (CtrlZ + 1);
    std::size_t n = 0;
    while (n + sizeof(std::uint64_t) <= rest.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, rest.data() + n, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        // The high bit of each byte below 27 up to the first of them, and of none before it.
        const std::uint64_t below = (word - BelowEnds) & ~word & HighBits;
        if (below == 0) {
            n += sizeof word;
            continue;
        }
        n += static_cast<std::size_t>(std::countr_zero(below)) / 8;
        const char c = rest[n];
        if (c == '\r' || c == '\n' || c == CtrlZ) return n;
        ++n;  // another control character (a tab): part of the line
    }
    for (; n < rest.size(); ++n) {
        const char c = rest[n];
        if (c == '\r' || c == '\n' || c == CtrlZ) return n;
    }
    return n;
}

int KindError(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile; }

// Opens a regular file. The name is looked at first, so that a pipe or a device is never opened
// at all (opening one may wait, or act on the device), and the open itself never waits. What it
// opened is looked at again with Opened, since the name may have changed in between. Sets the
// file's error and returns -1 on failure.
int OpenRegular(TextFile& file, int flags) {
    struct stat st {};
    if (::stat(file.name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Fail(file, KindError(st));
        return -1;
    }
    const int fd = ::open(file.name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    // A pipe without a reader, a socket or a missing device answer ENXIO: none is a regular file.
    if (fd < 0) Fail(file, errno == ENXIO ? NotRegularFile : errno);
    return fd;
}

// The status of what OpenRegular opened; false, the descriptor closed and the file's error set,
// when it cannot be had or is not a regular file.
bool Opened(TextFile& file, int fd, struct stat& st) {
    int e = 0;
    if (::fstat(fd, &st) != 0) e = errno;
    else if (!S_ISREG(st.st_mode)) e = KindError(st);
    if (e == 0) return true;
    CloseAndFail(file, fd, e);
    return false;
}

// Opens a regular file and gives its status; -1, with the file's error set, when either fails.
int OpenChecked(TextFile& file, int flags, struct stat& st) {
    const int fd = OpenRegular(file, flags);
    return fd >= 0 && Opened(file, fd, st) ? fd : -1;
}

// Opens a regular file, takes its lock and gives its status as seen under the lock; -1, with the
// file's error set, when any of the three fails.
int OpenLocked(TextFile& file, int flags, int lockOperation, struct stat& st) {
    const int fd = OpenRegular(file, flags);
    if (fd < 0) return -1;
    if (!Lock(fd, lockOperation)) return CloseAndFail(file, fd, errno);
    return Opened(file, fd, st) ? fd : -1;
}

// Where an append puts its text in a file of this size: before the characters 26 the file ends
// with (among its last 128 bytes), an end-of-file mark that nothing follows, or at its size. A
// character 26 that text follows is kept with that text: it ends what a print reads, and what
// follows it stays to be printed next.
std::uint64_t TextEnd(int fd, off_t size) {
    const off_t tail = size < 128 ? size : 128;
    if (tail <= 0) return 0;
    char buffer[128];
    if (::pread(fd, buffer, static_cast<std::size_t>(tail), size - tail) != tail)
        return static_cast<std::uint64_t>(size);
    off_t mark = tail;
    while (mark > 0 && buffer[mark - 1] == CtrlZ) --mark;
    return static_cast<std::uint64_t>(size - tail + mark);
}

// Writes the pending bytes of an append at the end the file had under its lock; a write that
// fails part-way (a full disk) is taken back, so nothing half-written stays.
bool FlushAppend(TextFile& file) {
    const int e = WriteAll(file.fd, file.pending);
    if (e == 0) return true;
    if (::ftruncate(file.fd, static_cast<off_t>(file.size)) != 0) {
        // Nothing more can be done; the failure is reported all the same.
    }
    return Fail(file, e);
}

// A new file that replaces a named one takes its text a piece at a time, so that memory stays the
// same however long the text is; the name gets the file only whole, at close. A piece that cannot
// be written drops the new file at once, and the close then fails with that error. (A file
// rewritten where it lies gets its text whole at close, so that it holds the old text until then.)
bool WriteReplacementPiece(TextFile& file) {
    const int e = WriteAll(file.fd, file.pending);
    file.pending.clear();
    if (e == 0) return true;
    ::close(std::exchange(file.fd, -1));
    DropNewFile(file);
    return Fail(file, e);
}

// Writes the replacement whole, on the disk, and gives it the name. A file rewritten where it
// lies (no new name) is cut to the new text once that is written.
bool FlushReplacement(TextFile& file) {
    if (file.fd < 0) return false;  // dropped at a failed piece, whose error is kept
    int e = WriteAll(file.fd, file.pending);
    if (e == 0 && file.newName.empty() && ::ftruncate(file.fd, static_cast<off_t>(file.pending.size())) != 0) e = errno;
    if (e == 0 && ::fsync(file.fd) != 0) e = errno;
    if (e == 0 && ::close(std::exchange(file.fd, -1)) != 0) e = errno;
    if (e == 0 && !file.newName.empty() && ::rename(file.newName.c_str(), file.name.c_str()) != 0) e = errno;
    if (e != 0) return Fail(file, e);
    if (!file.newName.empty()) {
        file.newName.clear();
        NoteTemporaryFile({});
    }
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
    line = std::move(other.line);
    readPos = std::exchange(other.readPos, 0);
    size = std::exchange(other.size, 0);
    readDone = std::exchange(other.readDone, 0);
    sizeTail = std::move(other.sizeTail);
    newName = std::exchange(other.newName, std::string());
    error = other.error;
    rewriteInPlace = other.rewriteInPlace;
    return *this;
}

TextFile::~TextFile() { Release(*this); }

bool FolderRemoved(std::string_view fileName) {
    const auto slash = fileName.find_last_of('/');
    const std::string folder = slash == std::string_view::npos ? "." : std::string(fileName.substr(0, slash + 1));
    struct stat st {};
    // A removed folder that is still someone's current folder has no links left.
    return ::stat(folder.c_str(), &st) != 0 || st.st_nlink == 0;
}

void AssignFile(TextFile& file, std::string_view name) {
    Release(file);
    file.name = std::string(name);
    file.error = 0;
}

bool ResetFile(TextFile& file) {
    StartOpening(file);
    // The size, and the bytes just below it, are taken under the lock, so that no append is
    // half-seen; reading then goes on without the lock up to that size.
    struct stat st {};
    const int fd = OpenLocked(file, O_RDONLY, LOCK_SH, st);
    if (fd < 0) return false;
    file.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(file.size, 128));
    file.sizeTail.resize(tail);
    const ssize_t n = ReadAt(fd, file.sizeTail.data(), tail, static_cast<off_t>(file.size - tail));
    const int e = errno;
    Unlock(fd);
    file.fd = fd;
    if (n != static_cast<ssize_t>(tail)) {
        Release(file);
        return Fail(file, n < 0 ? e : EIO);
    }
    file.mode = TextFile::Mode::Reading;
    if (!Refill(file)) {
        Release(file);
        return false;
    }
    return true;
}

bool RewriteFile(TextFile& file) {
    StartOpening(file);
    struct stat st {};
    const int fd = OpenChecked(file, O_WRONLY | O_CREAT | O_TRUNC, st);
    return fd >= 0 && Bind(file, fd, TextFile::Mode::Writing);
}

bool AppendFile(TextFile& file) {
    StartOpening(file);
    // The lock is held until the entry is written at close, and covers the cut below; the size
    // taken under it is where a failed write is cut back to.
    struct stat st {};
    const int fd = OpenLocked(file, O_RDWR | O_APPEND, LOCK_EX, st);
    if (fd < 0) return false;
    // An end-of-file mark is cut away, so that new text follows the old text.
    const std::uint64_t end = TextEnd(fd, st.st_size);
    if (end < static_cast<std::uint64_t>(st.st_size) && ::ftruncate(fd, static_cast<off_t>(end)) != 0) {
        CloseAndFail(file, fd, errno);
        return false;
    }
    file.size = end;
    return Bind(file, fd, TextFile::Mode::Writing);
}

namespace {
// Creates a new file beside the named one, of this process's own name and never an existing
// file, so that a rename to the name stays on one disk. It is noted before it exists and until
// it has the name or is gone, so that an ending signal removes it. The descriptor, with the
// file's new name set; -1 with errno set when the folder refuses.
int CreateBeside(TextFile& file, int access) {
    int e = EEXIST;
    // The name's last part, cut so that the suffix still makes a legal name (255 bytes at most).
    const std::size_t slash = file.name.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
        const std::string suffix =
            "." + std::to_string(::getpid()) + (attempt > 0 ? "-" + std::to_string(attempt) : "") + ".tmp";
        const std::size_t kept = std::min(file.name.size() - start, std::size_t{NAME_MAX} - suffix.size());
        const std::string candidate = file.name.substr(0, start + kept) + suffix;
        NoteTemporaryFile(candidate);
        const int fd = ::open(candidate.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        e = errno;
        if (fd >= 0) {
            file.newName = candidate;
            return fd;
        }
        NoteTemporaryFile({});
    }
    errno = e;
    return -1;
}
}  // namespace

bool ReplaceFile(TextFile& file) {
    StartOpening(file);
    // A folder of that name cannot be replaced by a file: refused before anything is written.
    struct stat st {};
    const bool present = ::lstat(file.name.c_str(), &st) == 0;
    if (present && S_ISDIR(st.st_mode)) return Fail(file, EISDIR);
    const int fd = CreateBeside(file, O_WRONLY);
    const int e = errno;
    if (fd >= 0) {
        // The new file takes the access the user gave the old one (a private capture stays
        // private); a file that was not there gets what the umask leaves.
        if (present && S_ISREG(st.st_mode) && ::fchmod(fd, st.st_mode & 07777) != 0) {
            const int chmodError = errno;
            file.fd = fd;
            Release(file);  // closes and removes the new file
            return Fail(file, chmodError);
        }
        return Bind(file, fd, TextFile::Mode::Replacing);
    }
    // The folder refuses a new file (the user may not write it): a regular file of that name that
    // the user may write is rewritten where it lies, never through a link. A full disk is no
    // such case: the old file then stays whole.
    if ((e == EACCES || e == EPERM) && present && S_ISREG(st.st_mode) && file.rewriteInPlace) {
        struct stat opened {};
        const int rewritten = OpenChecked(file, O_WRONLY | O_NOFOLLOW, opened);
        if (rewritten >= 0) return Bind(file, rewritten, TextFile::Mode::Replacing);
    }
    return Fail(file, e);
}

bool ScratchFile(TextFile& file) {
    StartOpening(file);
    const int fd = CreateBeside(file, O_RDWR);
    if (fd < 0) return Fail(file, errno);
    return Bind(file, fd, TextFile::Mode::Scratch);
}

bool WriteText(TextFile& file, std::string_view text) {
    if (file.mode == TextFile::Mode::Replacing || file.mode == TextFile::Mode::Scratch) {
        if (file.fd < 0) return false;  // dropped at a failed piece
        file.pending.append(text);
        return file.newName.empty() || file.pending.size() < ReadPiece || WriteReplacementPiece(file);
    }
    if (file.mode != TextFile::Mode::Writing) return Fail(file, EBADF);
    file.pending.append(text);
    return true;
}

bool WriteLineEnd(TextFile& file) { return WriteText(file, "\r\n"); }

bool EndOfFile(const TextFile& file) {
    if (file.mode != TextFile::Mode::Reading) return true;
    return file.readPos >= file.readBuffer.size() || file.readBuffer[file.readPos] == CtrlZ;
}

bool ReadLine(TextFile& file, std::string_view& line, std::size_t maxLength) {
    line = {};
    if (file.mode != TextFile::Mode::Reading) return Fail(file, EBADF);
    file.error = 0;
    // A line that lies in the piece is shown where it lies; one that goes on into the next piece
    // is gathered in the file's own copy, as is one whose piece is replaced before it is handed
    // back (the piece that follows its line end is taken below).
    std::string_view rest = std::string_view(file.readBuffer).substr(file.readPos);
    std::size_t stretch = StretchLength(rest);
    line = rest.substr(0, std::min(stretch, maxLength));
    file.readPos += stretch;
    while (stretch == rest.size() && file.readDone < file.size) {
        KeepLine(file, line);
        if (!Refill(file)) break;
        rest = file.readBuffer;
        stretch = StretchLength(rest);
        if (file.line.size() < maxLength)
            file.line.append(rest.data(), std::min(stretch, maxLength - file.line.size()));
        line = file.line;
        file.readPos += stretch;
    }
    if (NextByte(file) == '\r') {
        ++file.readPos;
        if (file.readPos == file.readBuffer.size()) {
            KeepLine(file, line);
            Refill(file);
        }
    }
    if (NextByte(file) == '\n') ++file.readPos;
    // The next piece is taken now, so that EndOfFile can tell.
    if (file.readPos == file.readBuffer.size() && file.readDone < file.size) {
        KeepLine(file, line);
        Refill(file);
    }
    return file.error == 0;
}

std::string_view ReadPlainLines(TextFile& file, std::size_t maxLines, std::size_t maxLength, std::size_t& count) {
    count = 0;
    if (file.mode != TextFile::Mode::Reading) return {};
    const std::string_view piece = file.readBuffer;
    const std::size_t start = file.readPos;
    std::size_t at = start;
    while (count < maxLines) {
        const std::string_view rest = piece.substr(at);
        const std::size_t stretch = StretchLength(rest.substr(0, maxLength + 1));
        // A byte must follow the line end in the piece: the piece then needs no replacing, and
        // EndOfFile can tell from it.
        if (stretch > maxLength || rest.size() <= stretch + 2 || rest[stretch] != '\r' || rest[stretch + 1] != '\n')
            break;
        at += stretch + 2;
        ++count;
    }
    file.readPos = at;
    return piece.substr(start, at - start);
}

namespace {
// Where the reading of a file ended: the offset of its first unread byte, whether a character 26
// there ended it, and the bytes just below that offset (with the character 26) as read, to tell
// that the file still holds them there.
struct ReadingEnd {
    std::uint64_t at = 0;
    bool atCtrlZ = false;
    std::string_view lastRead;
    std::uint64_t lastReadFrom = 0;
};

ReadingEnd WhereReadingEnded(const TextFile& file) {
    ReadingEnd end;
    end.at = file.readDone - (file.readBuffer.size() - file.readPos);
    end.atCtrlZ = NextByte(file) == CtrlZ;
    if (end.atCtrlZ) {
        // The bytes of the piece up to the character 26, at most 128 of them before it.
        const std::size_t from = file.readPos > 128 ? file.readPos - 128 : 0;
        end.lastRead = std::string_view(file.readBuffer).substr(from, file.readPos + 1 - from);
        end.lastReadFrom = end.at - (file.readPos - from);
    } else {
        end.lastRead = file.sizeTail;
        end.lastReadFrom = file.size - file.sizeTail.size();
    }
    return end;
}

// Whether the file, of the given length, holds these bytes at this offset.
bool Holds(int fd, std::uint64_t length, std::string_view bytes, std::uint64_t at) {
    if (length < at + bytes.size()) return false;
    std::string now(bytes.size(), '\0');
    return ReadAt(fd, now.data(), now.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(now.size()) &&
           now == bytes;
}

// The offset from which the file keeps its bytes once what was read is removed: past what was
// read, and past the character 26 that ended the reading, so that what follows it can be read
// next time. When an append has cut the file at that character 26 meanwhile (it was among the
// file's last 128 bytes), what it appended starts there. Nothing, when the file no longer holds
// what was read.
std::optional<std::uint64_t> KeepFrom(int fd, std::uint64_t length, const ReadingEnd& end) {
    if (Holds(fd, length, end.lastRead, end.lastReadFrom)) return end.atCtrlZ ? end.at + 1 : end.at;
    if (end.atCtrlZ && Holds(fd, length, end.lastRead.substr(0, end.lastRead.size() - 1), end.lastReadFrom))
        return end.at;
    return std::nullopt;
}

// Moves the bytes from keepFrom to the end down to the file's start and cuts the file after
// them; piece by piece, so a stop half-way leaves some twice, none lost. 0 or the error number
// (EIO for a file that ends sooner than its length).
int MoveDown(int fd, std::uint64_t keepFrom, std::uint64_t length) {
    errno = 0;
    std::string piece(ReadPiece, '\0');
    for (std::uint64_t moved = 0; keepFrom + moved < length;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(ReadPiece, length - keepFrom - moved));
        const ssize_t n = ReadAt(fd, piece.data(), want, static_cast<off_t>(keepFrom + moved));
        if (n != static_cast<ssize_t>(want) ||
            ::pwrite(fd, piece.data(), want, static_cast<off_t>(moved)) != static_cast<ssize_t>(want))
            return errno != 0 ? errno : EIO;
        moved += want;
    }
    return ::ftruncate(fd, static_cast<off_t>(length - keepFrom)) == 0 ? 0 : errno;
}

// Opens the file being read again by its name, for writing, under its exclusive lock, and gives
// its length as seen under the lock. -1, with the file's error set, when it cannot, or when the
// name now leads to another file: that one is not what was read (ESTALE).
int ReopenLocked(TextFile& file, std::uint64_t& length) {
    const int fd = ::open(file.name.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Fail(file, errno);
        return -1;
    }
    struct stat reading {
    }, now{};
    if (::fstat(file.fd, &reading) != 0 || !Lock(fd, LOCK_EX) || ::fstat(fd, &now) != 0)
        return CloseAndFail(file, fd, errno);
    if (now.st_dev != reading.st_dev || now.st_ino != reading.st_ino) return CloseAndFail(file, fd, ESTALE);
    length = now.st_size > 0 ? static_cast<std::uint64_t>(now.st_size) : 0;
    return fd;
}
}  // namespace

bool RemoveReadPart(TextFile& file) {
    if (file.mode != TextFile::Mode::Reading) return Fail(file, EBADF);
    std::uint64_t length = 0;
    const int fd = ReopenLocked(file, length);
    if (fd < 0) return false;
    const std::optional<std::uint64_t> keepFrom = KeepFrom(fd, length, WhereReadingEnded(file));
    const int e = keepFrom ? MoveDown(fd, *keepFrom, length) : ESTALE;
    ::close(fd);
    return e == 0 || Fail(file, e);
}

namespace {
// Copies what a scratch file holds, from its start, to the end of an open descriptor, a piece
// at a time. 0, or the error number.
int CopyScratch(const TextFile& scratch, int to) {
    std::string piece(ReadPiece, '\0');
    for (off_t at = 0;;) {
        const ssize_t n = ReadAt(scratch.fd, piece.data(), piece.size(), at);
        if (n < 0) return errno;
        if (n == 0) return 0;
        const int e = WriteAll(to, std::string_view(piece.data(), static_cast<std::size_t>(n)));
        if (e != 0) return e;
        at += n;
    }
}
}  // namespace

bool AppendScratch(TextFile& file, std::string_view head, TextFile& scratch) {
    int e =
        scratch.mode == TextFile::Mode::Scratch && scratch.fd >= 0 ? 0 : (scratch.error != 0 ? scratch.error : EBADF);
    if (e == 0) e = WriteAll(scratch.fd, scratch.pending);
    if (e != 0) {
        Release(scratch);
        return Fail(file, e);
    }
    StartOpening(file);
    struct stat st {};
    const int fd = OpenLocked(file, O_RDWR | O_APPEND | O_CREAT, LOCK_EX, st);
    if (fd < 0) {
        Release(scratch);
        return false;
    }
    // Until the text is on the disk, a failure or an ending signal cuts the file back to the end
    // it had under the lock.
    const off_t end = st.st_size;
    NoteAppending(fd, end);
    e = WriteAll(fd, head);
    if (e == 0) e = CopyScratch(scratch, fd);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (e != 0 && ::ftruncate(fd, end) != 0) {
        // Nothing more can be done; the failure is reported all the same.
    }
    NoteAppending(-1, 0);
    ::close(fd);
    Release(scratch);
    return e == 0 || Fail(file, e);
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
