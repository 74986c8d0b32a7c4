// Text files: the Ctrl-Z rule of appending, line reading, and writing in one piece.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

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
    std::string Get() {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::optional<testfiles::TemporaryFolder> folder;
    fs::path dir;
    std::string path;
};

TEST_F(TextFileTest, AppendCutsAtCtrlZInTheLast128Bytes) {
    struct Case {
        std::string before, after;
    } cases[] = {
        {"abc\r\n", "abc\r\nNEW\r\n"},
        {"abc\r\n\x1A", "abc\r\nNEW\r\n"},
        {"ab\x1A"
         "cd\x1A",
         "abNEW\r\n"},
        {"x\x1A" + std::string(200, 'y'), "x\x1A" + std::string(200, 'y') + "NEW\r\n"},
        // The edge of the window: a 26 that is the 128th byte from the end cuts, the 129th does not.
        {"x\x1A" + std::string(127, 'y'), "xNEW\r\n"},
        {"x\x1A" + std::string(128, 'y'), "x\x1A" + std::string(128, 'y') + "NEW\r\n"},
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
    std::string line;
    while (!platform::EndOfFile(f)) {
        platform::ReadLine(f, line);
        lines.push_back(line);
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
// A pipe where a log should be: every way of opening it answers at once instead of waiting for
// a peer that never comes.
TEST_F(TextFileTest, APipeInPlaceOfTheFileNeverBlocks) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    platform::TextFile f;
    platform::AssignFile(f, path);
    EXPECT_FALSE(platform::AppendFile(f));
    EXPECT_EQ(f.error, EINVAL);
    EXPECT_FALSE(platform::RewriteFile(f));
    EXPECT_EQ(f.error, ENXIO);
    if (platform::ResetFile(f)) {
        EXPECT_TRUE(platform::EndOfFile(f));
        platform::CloseFile(f);
    }
}
}  // namespace
