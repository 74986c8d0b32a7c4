// Files as an ordinary user meets them and beside other programs: the modes and owners that root
// would pass by (the announcement program's safety rule, a log that cannot be written), the
// log's lock kept by another program, and a link to a regular log.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "tests/common/temp_folder.h"

namespace {
namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The unprivileged user the checks run as: nobody, and its group.
struct OrdinaryUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Why the checks cannot run as an ordinary user here, or empty when they can.
std::string WhyNoOrdinaryUser(OrdinaryUser& user) {
    if (::geteuid() != 0) return "making files of other owners needs root";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0) return "this machine has no user nobody";
    user.uid = nobody->pw_uid;
    user.gid = nobody->pw_gid;
    return {};
}

// Runs `checks` in a child that has given up root for good and become the ordinary user; what
// it returns (empty when all is well) is the child's list of faults.
std::string AsOrdinaryUser(const OrdinaryUser& user, const std::function<std::string()>& checks) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string faults;
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0 || ::setuid(0) == 0)
            faults = "could not become the ordinary user";
        else faults = checks();
        [[maybe_unused]] const ssize_t n = ::write(ends[1], faults.data(), faults.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string faults;
    char buffer[512];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        faults.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) faults += " the checks did not end";
    return faults;
}

class OrdinaryUserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string reason = WhyNoOrdinaryUser(user);
        if (!reason.empty()) GTEST_SKIP() << reason;
        // The folder is the user's own, as a user's working folder is.
        ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.path().c_str(), user.uid, user.gid), 0);
    }
    // A program file of the given owner and mode in `dir`.
    static std::string Program(const fs::path& dir, const std::string& name, uid_t owner, mode_t mode) {
        const fs::path file = dir / name;
        Put(file, "#!/bin/sh\n");
        EXPECT_EQ(::chown(file.c_str(), owner, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
        return file.string();
    }
    OrdinaryUser user;
    testfiles::TemporaryFolder folder{"vort-user"};
};

// The announcement program is run for an ordinary user only when it is the user's or root's,
// and nobody else can have put it there.
TEST_F(OrdinaryUserTest, AProgramIsSafeToRunOnlyWhenTheUserOrRootPutItThere) {
    const uid_t someoneElse = user.uid - 1;
    const fs::path shared = folder / "shared";  // writable by all, not sticky
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const fs::path others = folder / "others";  // sticky and writable by all, but not the user's
    fs::create_directory(others);
    ASSERT_EQ(::chmod(others.c_str(), 01777), 0);
    const fs::path own = folder / "own";  // sticky and writable by all, the user's own
    fs::create_directory(own);
    ASSERT_EQ(::chown(own.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(own.c_str(), 01777), 0);
    struct Case {
        std::string path;
        bool safe;
    };
    const Case cases[] = {
        {Program(folder.path(), "root.exe", 0, 0755), true},
        {Program(folder.path(), "user.exe", user.uid, 0755), true},
        {Program(folder.path(), "other.exe", someoneElse, 0755), false},
        {Program(folder.path(), "group-writable.exe", user.uid, 0775), false},
        {Program(folder.path(), "root-world-writable.exe", 0, 0757), false},
        {Program(shared, "root.exe", 0, 0755), false},
        {Program(others, "root.exe", 0, 0755), false},
        {Program(own, "root.exe", 0, 0755), true},
    };
    const std::string faults = AsOrdinaryUser(user, [&] {
        std::string found;
        for (const Case& c : cases)
            if (platform::SafeToRun(c.path) != c.safe) found += c.path + (c.safe ? " refused; " : " accepted; ");
        return found;
    });
    EXPECT_EQ(faults, "");
}

// A log the user may not write is refused with the reason of the system, and stays as it was; a
// log the user may not read is not read.
TEST_F(OrdinaryUserTest, ALogTheUserMayNotWriteOrReadIsRefused) {
    const fs::path log = folder / "VORT.OUT";
    Put(log, "kept\r\n");
    ASSERT_EQ(::chown(log.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(log.c_str(), 0444), 0);
    const fs::path secret = folder / "SECRET.OUT";
    Put(secret, "secret\r\n");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);  // root's own
    const std::string faults = AsOrdinaryUser(user, [&] {
        std::string found;
        platform::TextFile file;
        platform::AssignFile(file, log.string());
        if (platform::AppendFile(file) || file.error != EACCES) found += "append to a read-only log; ";
        platform::AssignFile(file, log.string());
        if (platform::RewriteFile(file) || file.error != EACCES) found += "rewrite of a read-only log; ";
        platform::AssignFile(file, secret.string());
        if (platform::ResetFile(file) || file.error != EACCES) found += "read of another user's log; ";
        return found;
    });
    EXPECT_EQ(faults, "");
    EXPECT_EQ(Contents(log), "kept\r\n");
}

// A program that keeps the log's lock: a child that takes it, says so, and holds it until told
// to end.
class LockHolder {
  public:
    LockHolder(const fs::path& file, int operation) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);  // so that the parent's close is the end of the pipe
            const int fd = ::open(file.c_str(), O_RDONLY);
            const char done = (fd >= 0 && ::flock(fd, operation) == 0) ? 'y' : 'n';
            [[maybe_unused]] const ssize_t w = ::write(ready[1], &done, 1);
            char byte;
            [[maybe_unused]] const ssize_t r = ::read(release_[0], &byte, 1);  // until released
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char done = 'n';
        held_ = ::read(ready[0], &done, 1) == 1 && done == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Held() const { return held_; }
    void Release() {
        if (pid_ <= 0) return;
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

// Runs a file operation with a watchdog: an operation that does not end in a minute (the lock's
// patience is a few seconds) is reported as hanging rather than holding the test for ever.
std::optional<bool> WithinAMinute(const std::function<bool()>& operation, LockHolder& holder) {
    auto result = std::async(std::launch::async, operation);
    if (result.wait_for(std::chrono::minutes(1)) == std::future_status::ready) return result.get();
    holder.Release();  // lets the hanging operation end, so that the test can
    result.wait();
    return std::nullopt;
}

// Another program that keeps the log's lock does not hold VORT for ever: the append and the
// reading give up with the reason, the log untouched, and work again once the lock is free.
TEST(LogLock, ALockKeptByAnotherProgramIsGivenUpAndTheLogLeftAlone) {
    testfiles::TemporaryFolder folder("vort-lock");
    const fs::path log = folder / "VORT.OUT";
    Put(log, "entry\r\n");
    {
        LockHolder holder(log, LOCK_EX);
        ASSERT_TRUE(holder.Held());
        platform::TextFile file;
        const std::pair<const char*, bool (*)(platform::TextFile&)> openings[] = {{"append", platform::AppendFile},
                                                                                  {"reading", platform::ResetFile}};
        for (const auto& [what, open] : openings) {
            const auto opened = WithinAMinute(
                [&] {
                    platform::AssignFile(file, log.string());
                    return open(file);
                },
                holder);
            ASSERT_TRUE(opened.has_value()) << "the " << what << " waits for ever on another program's lock";
            EXPECT_FALSE(*opened) << what;
            EXPECT_EQ(file.error, EWOULDBLOCK) << what;
        }
    }
    EXPECT_EQ(Contents(log), "entry\r\n");
    platform::TextFile file;
    platform::AssignFile(file, log.string());
    ASSERT_TRUE(platform::AppendFile(file));
    EXPECT_TRUE(platform::WriteText(file, "more"));
    EXPECT_TRUE(platform::CloseFile(file));
    EXPECT_EQ(Contents(log), "entry\r\nmore");
}

// A reader's shared lock does not keep an append out for long: both are brief, and an append
// meets a reader only between its few system calls; another program reading does not stop it.
TEST(LogLock, AnotherProgramReadingTheLogDoesNotStopTheReading) {
    testfiles::TemporaryFolder folder("vort-lock");
    const fs::path log = folder / "VORT.OUT";
    Put(log, "entry\r\n");
    LockHolder holder(log, LOCK_SH);
    ASSERT_TRUE(holder.Held());
    platform::TextFile file;
    platform::AssignFile(file, log.string());
    ASSERT_TRUE(platform::ResetFile(file));
    std::string_view line;
    ASSERT_TRUE(platform::ReadLine(file, line));
    EXPECT_EQ(line, "entry");
    EXPECT_TRUE(platform::CloseFile(file));
}

// A link to a regular log is followed: the entry goes into the file it names, and the link stays.
TEST(LogLink, ALinkToARegularLogIsReadAndWrittenThrough) {
    testfiles::TemporaryFolder folder("vort-link");
    const fs::path real = folder / "real.log";
    const fs::path log = folder / "VORT.OUT";
    Put(real, "first\r\n");
    fs::create_symlink("real.log", log);
    platform::TextFile file;
    platform::AssignFile(file, log.string());
    ASSERT_TRUE(platform::AppendFile(file)) << file.error;
    EXPECT_TRUE(platform::WriteText(file, "second"));
    EXPECT_TRUE(platform::WriteLineEnd(file));
    EXPECT_TRUE(platform::CloseFile(file));
    EXPECT_TRUE(fs::is_symlink(log));
    EXPECT_EQ(Contents(real), "first\r\nsecond\r\n");

    platform::AssignFile(file, log.string());
    ASSERT_TRUE(platform::ResetFile(file)) << file.error;
    std::string_view line;
    ASSERT_TRUE(platform::ReadLine(file, line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(platform::ReadLine(file, line));
    EXPECT_EQ(line, "second");
    EXPECT_TRUE(platform::CloseFile(file));
}

// A file replaced whole keeps the access the user gave it: a capture the user made private stays
// private, one the user shared stays shared, whatever the program's umask would give a new file.
TEST(FileReplacement, TheReplacementKeepsTheModeOfTheFileItReplaces) {
    testfiles::TemporaryFolder folder("vort-mode");
    const fs::path capture = folder / "VORT.SCR";
    const mode_t umaskBefore = ::umask(022);
    for (const mode_t mode : {0600U, 0640U, 0664U}) {
        SCOPED_TRACE(mode);
        Put(capture, "old");
        ASSERT_EQ(::chmod(capture.c_str(), mode), 0);
        platform::TextFile file;
        platform::AssignFile(file, capture.string());
        ASSERT_TRUE(platform::ReplaceFile(file));
        EXPECT_TRUE(platform::WriteText(file, "new"));
        ASSERT_TRUE(platform::CloseFile(file));
        struct stat st {};
        ASSERT_EQ(::stat(capture.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(Contents(capture), "new");
    }
    // A new file gets what the umask leaves of read and write for all.
    fs::remove(capture);
    platform::TextFile file;
    platform::AssignFile(file, capture.string());
    ASSERT_TRUE(platform::ReplaceFile(file));
    ASSERT_TRUE(platform::CloseFile(file));
    struct stat st {};
    ASSERT_EQ(::stat(capture.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644U);
    ::umask(umaskBefore);
}

}  // namespace
