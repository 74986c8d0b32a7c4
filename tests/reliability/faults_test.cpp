// The program under file and process faults: a log it cannot write, a disk with no room left, a
// screen capture it cannot write, and a spooler that is missing, refuses or dies half-way.
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "../app/app_fixture.h"
#include "app/flow.h"
#include "app/log.h"
#include "tests/common/log_text.h"

namespace apptest {
namespace {

using testlog::RunHeader;
const std::string Declination(" -21°01'37\""_cp850);
const std::string Variation("  -0°05'31\""_cp850);

// The program stops at each of these points when it waits for a key with none left: the screen
// of the stop is kept, and the keys of the next stop are given.
std::vector<std::vector<std::uint16_t>> stops;
std::vector<std::vector<std::uint8_t>> screens;
std::vector<std::string> logs;  // the log at each stop

void NextStop() {
    if (screens.size() >= stops.size()) return;
    const std::uint8_t* cells = platform::ScreenMemory();
    screens.emplace_back(cells, cells + 80 * 25 * 2);
    logs.push_back(std::filesystem::is_regular_file("VORT.OUT") ? ReadFile("VORT.OUT") : "");
    for (auto key : stops[screens.size() - 1]) memory::PushKey(key);
}

std::string ScreenText(const std::vector<std::uint8_t>& screen, int column, int row, int count) {
    return testscreen::SavedScreenText(screen.data(), column, row, count);
}

class FaultTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        stops.clear();
        screens.clear();
        logs.clear();
    }
    void TearDown() override {
        if (mounted_) {
            std::filesystem::current_path(folder_);
            ::umount2(disk_.c_str(), MNT_DETACH);
        }
        AppTest::TearDown();
    }

    // A tmpfs of the given options on a folder of its own, which becomes the current folder.
    // Needs the right to mount; false when the machine refuses, with the reason.
    bool MountDisk(const char* options, unsigned long flags, std::string& reason) {
        disk_ = (folder_ / "disk").string();
        std::filesystem::create_directory(disk_);
        if (::mount("tmpfs", disk_.c_str(), "tmpfs", flags, options) != 0) {
            reason = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return false;
        }
        mounted_ = true;
        std::filesystem::current_path(disk_);
        return true;
    }

    // Fills the current folder's disk until no byte more fits.
    static void FillDisk() {
        std::FILE* filler = std::fopen("filler", "wb");
        ASSERT_NE(filler, nullptr);
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(512, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {}
        while (std::fputc('f', filler) != EOF) {}
        std::fclose(filler);
    }

    std::string disk_;
    bool mounted_ = false;
};

// A run with one observation, the same one again through Alterar, a print and Sair; the
// results must be on the screen after both computations and the run must end normally.
void RunTwoObservationsAndPrint() {
    stops = {{Enter, AltN, '-', '2',   '2', '.', '5', '4', Enter, '-', '4', '3',
              '.',   '1',  '2', Enter, '1', '5', '0', '3', '1',   '9', '9', '6'},
             {AltA, Enter, Enter, Enter},
             {AltI},
             {AltS}};
    memory::SetKeyObserver(NextStop);
    RunVort();
    memory::SetKeyObserver(nullptr);
}

void ExpectResultsShownAndRunEnded() {
    ASSERT_EQ(screens.size(), 4u) << "the run stopped early";
    for (std::size_t stop : {1u, 2u}) {
        EXPECT_EQ(ScreenText(screens[stop], 28, 17, 11), Declination) << "computation " << stop;
        EXPECT_EQ(ScreenText(screens[stop], 28, 18, 11), Variation) << "computation " << stop;
    }
    EXPECT_EQ(platform::HeapInUse(), 0u);
    EXPECT_EQ(memory::KeysLeft(), 0u);
}

TEST_F(FaultTest, LogThatIsAFolderLosesOnlyTheLog) {
    std::filesystem::create_directory("VORT.OUT");
    RunTwoObservationsAndPrint();
    ExpectResultsShownAndRunEnded();
    EXPECT_TRUE(std::filesystem::is_directory("VORT.OUT"));
    EXPECT_EQ(memory::PrintJobs(), 0);
}

TEST_F(FaultTest, LogInAFolderThatCannotBeWrittenLosesOnlyTheLog) {
    // Root writes through permission bits, so it gets a read-only disk instead.
    if (::geteuid() == 0) {
        std::string reason;
        if (!MountDisk("size=64k", MS_RDONLY, reason)) GTEST_SKIP() << reason;
    } else {
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    RunTwoObservationsAndPrint();
    if (::geteuid() != 0) std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    ExpectResultsShownAndRunEnded();
    EXPECT_FALSE(std::filesystem::exists("VORT.OUT"));
}

TEST_F(FaultTest, FullDiskKeepsTheLogWholeAndThePrintEmptiesIt) {
    std::string reason;
    if (!MountDisk("size=16k", 0, reason)) GTEST_SKIP() << reason;
    // A log that fills its blocks to the last byte, so that any more needs room the disk lacks.
    std::string log;
    for (int n = 0; n < 93; ++n) log += RunHeader;
    log += "\r\n\r\n";
    ASSERT_EQ(log.size(), 4096u);
    WriteFile("VORT.OUT", log);
    FillDisk();
    RunTwoObservationsAndPrint();
    ExpectResultsShownAndRunEnded();
    // Neither the run's header nor an entry fitted, and nothing was left half-written; the print
    // took the old log and emptied it.
    for (std::size_t stop = 0; stop < 3; ++stop) EXPECT_EQ(logs[stop], log) << "stop " << stop;
    EXPECT_EQ(memory::PrintJobs(), 1);
    EXPECT_EQ(ReadFile("VORT.OUT"), "");
}

// A capture that cannot be written ends the program with the run-time error report of the
// system's error number, on standard output.
TEST_F(FaultTest, CaptureThatCannotBeWrittenEndsWithTheErrorReport) {
    struct Case {
        const char* what;
        int error;
    };
    for (const Case c : {Case{"a folder named VORT.SCR", EISDIR}, Case{"a full disk", ENOSPC}}) {
        SCOPED_TRACE(c.what);
        if (c.error == ENOSPC) {
            std::string reason;
            if (!MountDisk("size=16k", 0, reason)) {
                std::cout << "full disk case skipped: " << reason << "\n";
                continue;
            }
            FillDisk();
        } else {
            std::filesystem::create_directory("VORT.SCR");
        }
        char report[64];
        std::snprintf(report, sizeof report, "^Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$", c.error);
        EXPECT_EXIT(
            {
                ::dup2(2, 1);  // the report goes to standard output; the death test reads the errors
                memory::PushKeys({Enter, AltN, CtrlX});
                RunVort();
            },
            ::testing::ExitedWithCode(c.error), report);
    }
}

// A log of three full pages and more, larger than a pipe holds, so that a spooler that dies
// part-way makes the writes fail.
std::string LongLog() {
    std::string log = RunHeader;
    for (int n = 0; n < 2000; ++n)
        log += "Linha " + std::to_string(n) + std::string(" do registro das observações\r\n"_cp850);
    return log;
}

TEST_F(FaultTest, SpoolerThatFailsKeepsTheLogWholeAndSaysSo) {
    struct Case {
        const char* what;
        const char* script;  // the fake lp, or nullptr for none
        bool executable;
        bool prints;
    };
    const Case cases[] = {
        {"lp missing", nullptr, false, false},
        {"lp not executable", "#!/bin/sh\nexit 0\n", false, false},
        {"lp exits with 1", "#!/bin/sh\n/bin/cat >/dev/null\nexit 1\n", true, false},
        {"lp dies half-way", "#!/bin/sh\n/usr/bin/head -c 100 >/dev/null\nkill -KILL $$\n", true, false},
        {"lp works", "#!/bin/sh\n/bin/cat >printed\n", true, true},
    };
    const std::string log = LongLog();
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const auto bin = folder_ / "bin";
    ::setenv("PATH", bin.c_str(), 1);
    InitToolkit();
    ArmSnapshots();
    memory::SetPrinter(memory::PrinterMode::Spooler);
    platform::AssignFile(programState.logFile, "VORT.OUT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(bin);
        std::filesystem::create_directory(bin);
        if (c.script) {
            WriteFile((bin / "lp").string(), c.script);
            ::chmod((bin / "lp").c_str(), c.executable ? 0755 : 0644);
        }
        WriteFile("VORT.OUT", log);
        snapshot.fill(0);
        memory::PushPause(SnapshotPause);
        memory::PushKey(Enter);
        PrintLog();
        bool warned = false;
        for (int row = 1; row <= 25; ++row)
            warned |= SnapshotText(1, row, 80).find("Falha na impressão: nada foi impresso"_cp850) != std::string::npos;
        EXPECT_EQ(warned, !c.prints);
        EXPECT_EQ(memory::KeysLeft(), c.prints ? 1u : 0u);
        EXPECT_EQ(ReadFile("VORT.OUT"), c.prints ? "" : log);
        if (c.prints) {
            EXPECT_EQ(ReadFile("printed"), memory::PrinterBytes());
        }
        EXPECT_EQ(platform::HeapInUse(), 0u);
        while (memory::KeysLeft() > 0) platform::ReadKey();
    }
    ::setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace apptest
