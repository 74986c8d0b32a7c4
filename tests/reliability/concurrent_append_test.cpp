// Two programs appending to one log at the same time lose and tear nothing: each entry reaches
// the file in one write, in append mode.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "tests/common/temp_folder.h"

namespace {
namespace fs = std::filesystem;

constexpr int EntriesPerWriter = 1000;

std::string Entry(char writer, int n) {
    std::string e;
    for (int line = 1; line <= 5; ++line)
        e += std::string(1, writer) + " " + std::to_string(n) + " line " + std::to_string(line) + "\r\n";
    return e + "\r\n";
}

void AppendEntries(const std::string& path, char writer) {
    for (int n = 0; n < EntriesPerWriter; ++n) {
        platform::TextFile log;
        platform::AssignFile(log, path);
        if (!platform::AppendFile(log)) _exit(2);
        const std::string e = Entry(writer, n);
        // Written line by line, as the log's operations do; the file gets the entry at close.
        std::size_t start = 0;
        while (start < e.size()) {
            const auto end = e.find("\r\n", start);
            platform::WriteText(log, e.substr(start, end - start));
            platform::WriteLineEnd(log);
            start = end + 2;
        }
        if (!platform::CloseFile(log)) _exit(3);
    }
    _exit(0);
}

TEST(ConcurrentAppend, TwoWritersGiveEveryEntryWhole) {
    const testfiles::TemporaryFolder dir("vort-append");
    const std::string path = (dir / "VORT.OUT").string();
    std::ofstream(path, std::ios::binary).flush();

    pid_t writers[2];
    const char names[2] = {'A', 'B'};
    for (int i = 0; i < 2; ++i) {
        writers[i] = ::fork();
        ASSERT_GE(writers[i], 0);
        if (writers[i] == 0) AppendEntries(path, names[i]);
    }
    for (pid_t w : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(w, &status, 0), w);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string all = s.str();
    // Every entry is whole, and each writer's entries come in its own order.
    int next[2] = {0, 0};
    std::size_t at = 0;
    int whole = 0;
    while (at < all.size()) {
        const char writer = all[at];
        ASSERT_TRUE(writer == 'A' || writer == 'B') << "torn entry at byte " << at;
        const int i = writer == 'A' ? 0 : 1;
        const std::string expected = Entry(writer, next[i]);
        ASSERT_EQ(all.compare(at, expected.size(), expected), 0) << "torn entry at byte " << at;
        at += expected.size();
        ++next[i];
        ++whole;
    }
    EXPECT_EQ(whole, 2 * EntriesPerWriter);
}

}  // namespace
