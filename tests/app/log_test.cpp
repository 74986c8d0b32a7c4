// The log: the run header, the entry's exact bytes, printing in pages, and prints that fail.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "app/log.h"
#include "app_fixture.h"
#include "core/angles.h"
#include "dates/calendar.h"

namespace apptest {
namespace {

constexpr double Degree = std::numbers::pi / 180;

class LogTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        InitToolkit();
        SetStartUpValues();
        programState.date = Today();
        platform::AssignFile(programState.logFile, "VORT.OUT");
    }

    static std::string PageHeader() {
        return std::string(PageTitleLine) + "\r\n" + std::string(PagePublisherLine) + "\r\n\r\n";
    }
};

TEST_F(LogTest, RunHeaderCreatesTheLogOrAppendsToIt) {
    WriteRunHeader();
    const std::string header = "---------- 05/03/1998 --------------------\r\n";
    EXPECT_EQ(ReadFile("VORT.OUT"), header);
    EXPECT_EQ(header.size(), 44u);
    programState.date = PackDate(6, 3, 1998);
    WriteRunHeader();
    EXPECT_EQ(ReadFile("VORT.OUT"), header + "---------- 06/03/1998 --------------------\r\n");
}

TEST_F(LogTest, EntryCarriesTheSignsAndLayoutOfItsValues) {
    programState.latitude = (7 + 59 / 60.0) * Degree;
    programState.longitude = -45 * Degree;
    programState.date = PackDate(1, 1, 1995);
    programState.declination = -0.5 * Degree;
    programState.annualVariation = 0.1 * Degree;
    WriteFile("VORT.OUT", "");
    AppendLogEntry();
    EXPECT_EQ(ReadFile("VORT.OUT"),
              "Observação : 1\r\n"
              "Latirude   :    7°59'00\"\r\n"
              "Longitude  :  -45°00'00\"\r\n"
              "Data       : 01/01/1995\r\n"
              "Declinação :   -0°30'00\"  Variação Anual :    0°06'00\"\r\n"
              "\r\n"_cp850);
}

TEST_F(LogTest, FailuresOnTheLogAreNotReported) {
    // Without a log, an entry is lost; with a folder in its place, nothing works and nothing
    // is shown.
    AppendLogEntry();
    EXPECT_FALSE(std::filesystem::exists("VORT.OUT"));
    std::filesystem::create_directory("VORT.OUT");
    WriteRunHeader();
    AppendLogEntry();
    PrintLog();
    EXPECT_TRUE(std::filesystem::is_directory("VORT.OUT"));
    EXPECT_EQ(memory::PrintJobs(), 0);
    EXPECT_EQ(memory::RowText(10), std::string(80, ' '));
}

TEST_F(LogTest, ALogThatCannotBeAppendedToIsKeptWhole) {
    // A log the user may write but not read cannot be opened for appending; the run header is
    // then left out, and the log is not created anew over its entries. The header is written
    // in a child without the rights of the superuser, whom no permission stops.
    const std::string log("---------- 04/03/1998 --------------------\r\nObservação : 1\r\n"_cp850);
    WriteFile("VORT.OUT", log);
    ASSERT_EQ(::chmod("VORT.OUT", 0222), 0);
    ASSERT_EQ(::chmod(".", 0777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        WriteRunHeader();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::chmod("VORT.OUT", 0644);
    EXPECT_EQ(ReadFile("VORT.OUT"), log);
}

TEST_F(LogTest, PrintsInPagesOf56ThenOf57LinesAndEmptiesTheLog) {
    struct Case {
        int lines;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {1, {1}}, {56, {56}}, {57, {56, 1}}, {113, {56, 57}}, {114, {56, 57, 1}},
    };
    for (const auto& c : cases) {
        std::string log;
        for (int i = 1; i <= c.lines; ++i) log += "linha " + std::to_string(i) + "\r\n";
        WriteFile("VORT.OUT", log);
        const std::string before = memory::PrinterBytes();
        PrintLog();

        std::string expected;
        int next = 1;
        for (std::size_t page = 0; page < c.pages.size(); ++page) {
            if (page > 0) expected += "\f\r\n";
            expected += PageHeader();
            for (int i = 0; i < c.pages[page]; ++i) expected += "linha " + std::to_string(next++) + "\r\n";
        }
        EXPECT_EQ(memory::PrinterBytes().substr(before.size()), expected) << c.lines << " lines";
        EXPECT_EQ(ReadFile("VORT.OUT"), "");
    }
    EXPECT_FALSE(PageTitleLine.empty());
    EXPECT_FALSE(PagePublisherLine.empty());
}

TEST_F(LogTest, PrintingTwicePrintsOnceAndCutsLongLines) {
    WriteFile("VORT.OUT", std::string(300, 'x') + "\r\nfim");
    PrintLog();
    PrintLog();
    EXPECT_EQ(memory::PrintJobs(), 1);
    EXPECT_EQ(memory::PrinterBytes(), PageHeader() + std::string(255, 'x') + "\r\nfim\r\n");
    // A missing log prints nothing either.
    std::filesystem::remove("VORT.OUT");
    PrintLog();
    EXPECT_EQ(memory::PrintJobs(), 1);
}

TEST_F(LogTest, AFailedPrintKeepsTheLogAndSaysNothingWasPrinted) {
    const std::string log("---------- 05/03/1998 --------------------\r\nObservação : 1\r\n"_cp850);
    ArmSnapshots();
    for (const auto mode :
         {memory::PrinterMode::CannotStart, memory::PrinterMode::WriteFails, memory::PrinterMode::Refuses}) {
        WriteFile("VORT.OUT", log);
        memory::SetPrinter(mode);
        memory::PushPause(SnapshotPause);
        memory::PushKey(Enter);
        PrintLog();
        EXPECT_EQ(memory::KeysLeft(), 0u) << "the warning waited for its answer";
        EXPECT_EQ(SnapshotText(7, 10, 5), "Aviso");
        EXPECT_EQ(SnapshotText(8, 13, 37), "Falha na impressão: nada foi impresso"_cp850);
        EXPECT_EQ(SnapshotAttr(7, 10), WarningTitleAttr);
        EXPECT_EQ(SnapshotAttr(8, 13), WarningTextAttr);
        EXPECT_EQ(memory::RowText(13), std::string(80, ' ')) << "the box is closed again";
        EXPECT_EQ(ReadFile("VORT.OUT"), log);
        EXPECT_EQ(memory::PrintJobs(), 0);
    }
    // The next print is tried afresh.
    memory::SetPrinter(memory::PrinterMode::Works);
    PrintLog();
    EXPECT_EQ(memory::PrintJobs(), 1);
    EXPECT_EQ(memory::PrinterBytes(), PageHeader() + log);
    EXPECT_EQ(ReadFile("VORT.OUT"), "");
}

}  // namespace
}  // namespace apptest
