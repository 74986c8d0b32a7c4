// Two programs appending to one log at the same time lose and tear nothing: each entry reaches
// the file in one write, in append mode. A program that appends while another prints loses
// nothing either: the print removes only what it printed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/log.h"
#include "app/programstate.h"
#include "platform/memory/memory.h"
#include "platform/platform.h"
#include "tests/common/keys.h"
#include "tests/common/temp_folder.h"
#include "toolkit/screen.h"

namespace {
namespace fs = std::filesystem;

constexpr int EntriesPerWriter = 1000;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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

TEST(ConcurrentAppend, EntriesAppendedDuringAPrintStayInTheLog) {
    // The print goes to a spooler that takes its input, says so, and then takes a while to end;
    // the other program appends from the moment the printout is taken until the print is over,
    // so that its entries meet the print's reading, its wait and its removal of what it printed.
    const fs::path dir = fs::temp_directory_path() / ("vort-print-append-" + std::to_string(::getpid()));
    fs::create_directories(dir / "bin");
    const fs::path log = dir / "VORT.OUT";
    {
        std::ofstream lp(dir / "bin" / "lp", std::ios::binary);
        lp << "#!/bin/sh\n/bin/cat >" << (dir / "printed") << "\n: >" << (dir / "taken") << "\n/bin/sleep 1\n";
    }
    fs::permissions(dir / "bin" / "lp", fs::perms::owner_all);
    std::string before;
    for (int n = 0; n < 3000; ++n) before += Entry('A', n);
    std::ofstream(log, std::ios::binary) << before;

    const pid_t printer = ::fork();
    ASSERT_GE(printer, 0);
    if (printer == 0) {
        ::setenv("PATH", (dir / "bin").c_str(), 1);
        fs::current_path(dir);
        platform::memory::Reset();
        InitToolkit();
        platform::memory::SetPrinter(platform::memory::PrinterMode::Spooler);
        platform::AssignFile(programState.logFile, "VORT.OUT");
        platform::memory::PushKey(testkeys::Enter);  // the notice of the print
        PrintLog();
        _exit(platform::memory::PrintJobs() == 1 ? 0 : 4);
    }
    while (!fs::exists(dir / "taken")) ::usleep(1000);
    std::string appended;
    int status = 0;
    // A print that does not end long after its spooler's second is stopped.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int n = 0; ::waitpid(printer, &status, WNOHANG) == 0; ++n) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(printer, SIGKILL);
            ::waitpid(printer, &status, 0);
            FAIL() << "the print did not end";
        }
        platform::TextFile other;
        platform::AssignFile(other, log.string());
        ASSERT_TRUE(platform::AppendFile(other));
        platform::WriteText(other, Entry('B', n));
        ASSERT_TRUE(platform::CloseFile(other));
        appended += Entry('B', n);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(appended.size(), 0u);
    // Compared whole, without a text diff of two large files.
    const std::string after = ReadAll(log);
    const auto differ = std::mismatch(after.begin(), after.end(), appended.begin(), appended.end());
    EXPECT_TRUE(after == appended) << "the log has " << after.size() << " bytes, " << appended.size()
                                   << " were appended; they differ from byte " << (differ.first - after.begin());
    // The printout holds the log as it was, none of what came after.
    const std::string printed = ReadAll(dir / "printed");
    EXPECT_NE(printed.find(Entry('A', 2999)), std::string::npos);
    EXPECT_EQ(printed.find("B 0 line"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
