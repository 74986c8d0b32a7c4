// Text files: the Ctrl-Z rule of appending, line reading, writing in one piece, regular files
// only, and replacing a file whole (or where it lies, in a folder that refuses new files).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/temp_folder.h"

namespace {
namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.emplace("vort-files");
        dir = folder->path();
        path = (dir / "LOG.TXT").string();
    }
    void TearDown() override { folder.reset(); }
    void Put(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    std::string Get() { return Contents(path); }
    static std::string Contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::optional<testfiles::TemporaryFolder> folder;
    fs::path dir;
    std::string path;
};

// An append cuts away only the characters 26 that end the file (an end-of-file mark); one that
// text follows stays with that text, however near the end, and the new text goes after it.
TEST_F(TextFileTest, AppendCutsOnlyTheCtrlZThatEndTheFile) {
    struct Case {
        std::string before, after;
    } cases[] = {
        {"abc\r\n", "abc\r\nNEW\r\n"},
        {"abc\r\n\x1A", "abc\r\nNEW\r\n"},
        {"abc\r\n\x1A\x1A\x1A", "abc\r\nNEW\r\n"},
        {"ab\x1A"
         "cd\x1A",
         "ab\x1A"
         "cdNEW\r\n"},
        {"x\x1A" + std::string(127, 'y'), "x\x1A" + std::string(127, 'y') + "NEW\r\n"},
        {"x\x1A" + std::string(200, 'y'), "x\x1A" + std::string(200, 'y') + "NEW\r\n"},
        // A mark longer than the window: the 128 last characters 26 go.
        {"x" + std::string(130, '\x1A'), "x\x1A\x1ANEW\r\n"},
    };
    for (const auto& c : cases) {
        Put(c.before);
        platform::TextFile f;
        platform::AssignFile(f, path);
        ASSERT_TRUE(platform::AppendFile(f));
        platform::WriteText(f, "NEW");
        platform::WriteLineEnd(f);
        ASSERT_TRUE(platform::CloseFile(f));
        EXPECT_EQ(Get(), c.after);
    }
}

// A scratch file takes a text of several pieces, is added whole after a head to the end of a file
// (one that is there, one that is missing), and is gone afterwards; a file that cannot be added to
// keeps what it held, and the scratch goes all the same.
TEST_F(TextFileTest, AScratchFileIsAddedWholeAfterItsHeadAndThenRemoved) {
    std::string text;
    for (int i = 0; text.size() < 3 * platform::ReadPiece + 5; ++i) text += "linha " + std::to_string(i) + "\r\n";
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto scratchOf = [&](platform::TextFile& scratch) {
        platform::AssignFile(scratch, path);
        EXPECT_TRUE(platform::ScratchFile(scratch));
        for (std::size_t at = 0; at < text.size(); at += 1000)
            EXPECT_TRUE(platform::WriteText(scratch, text.substr(at, 1000)));
    };
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "a file that is there" : "a missing file");
        fs::remove(path);
        if (present) Put("antes\r\n\x1A");
        platform::TextFile scratch, file;
        scratchOf(scratch);
        platform::AssignFile(file, path);
        EXPECT_TRUE(platform::AppendScratch(file,
                                            "== cabe\x87"
                                            "a ==\r\n",
                                            scratch));
        EXPECT_EQ(Get(), (present ? std::string("antes\r\n\x1A") : std::string()) +
                             "== cabe\x87"
                             "a ==\r\n" +
                             text);
        EXPECT_EQ(names(), std::vector<std::string>{"LOG.TXT"});
    }
    // A folder in the file's place.
    fs::remove(path);
    fs::create_directory(path);
    platform::TextFile scratch, file;
    scratchOf(scratch);
    platform::AssignFile(file, path);
    EXPECT_FALSE(platform::AppendScratch(file, "cabeça\r\n", scratch));
    EXPECT_EQ(file.error, EISDIR);
    EXPECT_EQ(names(), std::vector<std::string>{"LOG.TXT"});
    // A scratch file that is closed without being added leaves nothing.
    fs::remove(path);
    scratchOf(scratch);
    EXPECT_EQ(names().size(), 1u);
    platform::CloseFile(scratch);
    EXPECT_TRUE(names().empty());
}

TEST_F(TextFileTest, AppendFailsWhenMissingAndRewriteCreates) {
    platform::TextFile f;
    platform::AssignFile(f, path);
    EXPECT_FALSE(platform::AppendFile(f));
    EXPECT_NE(f.error, 0);
    ASSERT_TRUE(platform::RewriteFile(f));
    ASSERT_TRUE(platform::CloseFile(f));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(TextFileTest, ReadLinesEndsAtCtrlZAndCutsLongLines) {
    Put("one\r\ntwo\nthree\r" + std::string(300, 'z') + "\r\nafter\x1Ahidden\r\n");
    platform::TextFile f;
    platform::AssignFile(f, path);
    ASSERT_TRUE(platform::ResetFile(f));
    std::vector<std::string> lines;
    std::string_view line;
    while (!platform::EndOfFile(f)) {
        platform::ReadLine(f, line);
        lines.emplace_back(line);
    }
    platform::CloseFile(f);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2], "three");
    EXPECT_EQ(lines[3], std::string(255, 'z'));
    EXPECT_EQ(lines[4], "after");
}

TEST(DirectoryPart, EndsAtTheLastSeparator) {
    EXPECT_EQ(platform::DirectoryPart("A:\\INSTALL.EXE"), "A:\\");
    EXPECT_EQ(platform::DirectoryPart("D:\\SETUP\\INSTALL.EXE"), "D:\\SETUP\\");
    EXPECT_EQ(platform::DirectoryPart("/usr/local/bin/installer"), "/usr/local/bin/");
    EXPECT_EQ(platform::DirectoryPart("C:INSTALL"), "C:");
    EXPECT_EQ(platform::DirectoryPart("installer"), "");
}

}  // namespace

namespace {
// Only a regular file is opened, for reading, emptying or appending: a pipe, a device behind a
// link or a folder is refused at once with the error of its kind, and nothing waits on a peer.
TEST_F(TextFileTest, EveryOpenTakesOnlyARegularFile) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        int error;
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, platform::NotRegularFile},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         platform::NotRegularFile},
        {"a link to /dev/null", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
         platform::NotRegularFile},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, EISDIR},
    };
    using Open = bool (*)(platform::TextFile&);
    const std::pair<const char*, Open> opens[] = {
        {"reset", platform::ResetFile}, {"rewrite", platform::RewriteFile}, {"append", platform::AppendFile}};
    for (const Case& c : cases) {
        fs::remove_all(path);
        c.make(path);
        for (const auto& [how, open] : opens) {
            SCOPED_TRACE(std::string(c.what) + ", " + how);
            platform::TextFile f;
            platform::AssignFile(f, path);
            EXPECT_FALSE(open(f));
            EXPECT_EQ(f.error, c.error);
            EXPECT_EQ(f.fd, -1);
        }
    }
}

// A replacement takes the name whole at close: an old file stays as it was until then, a link
// of that name is replaced and its target left alone, and nothing but the name remains.
TEST_F(TextFileTest, ReplacementTakesTheNameWholeAtClose) {
    const auto target = dir / "ELSEWHERE.TXT";
    std::ofstream(target, std::ios::binary) << "other";
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link of that name" : "an old file of that name");
        fs::remove(path);
        if (link) fs::create_symlink(target, path);
        else Put("old");
        platform::TextFile f;
        platform::AssignFile(f, path);
        ASSERT_TRUE(platform::ReplaceFile(f));
        platform::WriteText(f, "new");
        platform::WriteLineEnd(f);
        EXPECT_EQ(Get(), link ? "other" : "old");
        ASSERT_TRUE(platform::CloseFile(f));
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(Get(), "new\r\n");
        EXPECT_EQ(Contents(target), "other");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    }
}

// A replacement that cannot be written whole (beyond the file-size limit) leaves the old file
// as it was and no new file beside it.
TEST_F(TextFileTest, ReplacementBeyondTheSizeLimitKeepsTheOldFile) {
    Put("old");
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limit = before;
    limit.rlim_cur = 1000;
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    platform::TextFile f;
    platform::AssignFile(f, path);
    const bool opened = platform::ReplaceFile(f);
    platform::WriteText(f, std::string(2050, 'x'));
    const bool closed = platform::CloseFile(f);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(closed);
    EXPECT_EQ(f.error, EFBIG);
    EXPECT_EQ(Get(), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A scratch file that does not fit in what the file may grow to (the size limit) is not added at
// all: the file is cut back to what it held, and the scratch goes.
TEST_F(TextFileTest, AScratchFileBeyondTheSizeLimitLeavesTheFileAsItWas) {
    const std::string old(3000, 'o');
    Put(old);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limit = before;
    limit.rlim_cur = 4000;
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    platform::TextFile scratch, f;
    platform::AssignFile(scratch, path);
    const bool opened = platform::ScratchFile(scratch);
    platform::WriteText(scratch, std::string(2000, 's'));
    platform::AssignFile(f, path);
    const bool added = platform::AppendScratch(f, "cabeca\r\n", scratch);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(added);
    EXPECT_EQ(f.error, EFBIG);
    EXPECT_EQ(Get(), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A file that goes while open closes its descriptor and drops a replacement it never closed.
TEST_F(TextFileTest, AFileThatGoesClosesItself) {
    Put("old");
    int readFd = -1, newFd = -1;
    {
        platform::TextFile reading, replacing;
        platform::AssignFile(reading, path);
        ASSERT_TRUE(platform::ResetFile(reading));
        platform::AssignFile(replacing, path);
        ASSERT_TRUE(platform::ReplaceFile(replacing));
        platform::WriteText(replacing, "new");
        readFd = reading.fd;
        newFd = replacing.fd;
        platform::TextFile moved = std::move(replacing);
        EXPECT_EQ(replacing.fd, -1);
        EXPECT_EQ(moved.fd, newFd);
    }
    EXPECT_EQ(::fcntl(readFd, F_GETFD), -1);
    EXPECT_EQ(::fcntl(newFd, F_GETFD), -1);
    EXPECT_EQ(Get(), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// In a child process, as nobody when run as root: replaces the three files of the read-only
// folder and ends with the number of outcomes that are not the expected ones, each said on
// standard error.
[[noreturn]] void ReplaceInAsNobody(const fs::path& readOnly, const struct passwd* nobody) {
    if (::geteuid() == 0 && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) {
        std::fputs("cannot become nobody\n", stderr);
        std::_Exit(2);
    }
    struct Case {
        const char* name;
        bool taken;
    } cases[] = {{"SCREEN.TXT", true}, {"LINK.TXT", false}, {"KEPT.TXT", false}};
    int failures = 0;
    for (const auto& c : cases) {
        platform::TextFile f;
        platform::AssignFile(f, (readOnly / c.name).string());
        const bool closed = platform::ReplaceFile(f) && platform::WriteText(f, "new") && platform::CloseFile(f);
        if (closed == c.taken && (c.taken || f.error == EACCES)) continue;
        std::fprintf(stderr, "%s: closed %d, error %d\n", c.name, closed ? 1 : 0, f.error);
        ++failures;
    }
    std::_Exit(failures);
}

// In a folder that refuses new files, a replacement rewrites a regular file of that name where
// it lies, cut to the new text; a link of that name and a file the user may not write are
// refused and left as they were. Modes bind only an unprivileged user: as root, the
// replacements run in a child process that has become nobody.
TEST_F(TextFileTest, AFolderThatRefusesNewFilesGetsOnlyAWritableRegularFileRewrittenWhereItLies) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && nobody == nullptr) GTEST_SKIP() << "running as root, and there is no user nobody";
    const fs::path readOnly = dir / "ro";
    const fs::path target = dir / "ELSEWHERE.TXT";
    fs::create_directory(readOnly);
    std::ofstream(readOnly / "SCREEN.TXT", std::ios::binary) << std::string(3000, 'x');
    std::ofstream(readOnly / "KEPT.TXT", std::ios::binary) << "kept";
    std::ofstream(target, std::ios::binary) << "other";
    fs::create_symlink(target, readOnly / "LINK.TXT");
    const auto writable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    fs::permissions(readOnly / "SCREEN.TXT", writable);
    fs::permissions(target, writable);
    fs::permissions(readOnly / "KEPT.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir, fs::perms::all);
    fs::permissions(readOnly,
                    fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write));
    struct stat before {};
    ::stat((readOnly / "SCREEN.TXT").c_str(), &before);

    EXPECT_EXIT(ReplaceInAsNobody(readOnly, nobody), ::testing::ExitedWithCode(0), "");
    fs::permissions(readOnly, fs::perms::owner_all);
    struct stat after {};
    ::stat((readOnly / "SCREEN.TXT").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file itself is rewritten";
    EXPECT_EQ(Contents(readOnly / "SCREEN.TXT"), "new");
    EXPECT_EQ(Contents(readOnly / "KEPT.TXT"), "kept");
    EXPECT_TRUE(fs::is_symlink(readOnly / "LINK.TXT"));
    EXPECT_EQ(Contents(target), "other");
    EXPECT_EQ(std::distance(fs::directory_iterator(readOnly), fs::directory_iterator()), 3);
}
}  // namespace
