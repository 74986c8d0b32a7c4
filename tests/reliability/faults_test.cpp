// The program under file and process faults: a log it cannot write, a disk with no room left or
// room for part of an entry, a screen capture it cannot write, and a spooler that is missing,
// refuses or dies half-way. Each fault of the log or the capture shows a warning box, and the
// files are byte for byte what they were.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "../app/app_fixture.h"
#include "app/flow.h"
#include "app/log.h"
#include "tests/common/log_text.h"
#include "tests/common/warning_box.h"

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
std::vector<int> fields;        // the field waiting for keys at each stop, 0 for none

void NextStop() {
    if (screens.size() >= stops.size()) return;
    const std::uint8_t* cells = platform::ScreenMemory();
    screens.emplace_back(cells, cells + 80 * 25 * 2);
    logs.push_back(std::filesystem::is_regular_file("VORT.OUT") ? ReadFile("VORT.OUT") : "");
    fields.push_back(ActiveField());
    for (auto key : stops[screens.size() - 1]) memory::PushKey(key);
}

std::string ScreenText(const std::vector<std::uint8_t>& screen, int column, int row, int count) {
    return testscreen::SavedScreenText(screen.data(), column, row, count);
}

class FaultTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ClearStops();
    }
    static void ClearStops() {
        stops.clear();
        screens.clear();
        logs.clear();
        fields.clear();
    }
    void TearDown() override {
        if (mounted_) {
            std::filesystem::current_path(folder_);
            ::umount2(disk_.c_str(), MNT_DETACH);
        }
        AppTest::TearDown();
    }

    // Prints go to the real spooler path, with only the folder bin (where a test puts its `lp`
    // stand-in) on PATH; returns the PATH to put back.
    std::string PrintThroughStandIns(const std::filesystem::path& bin) {
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", bin.c_str(), 1);
        InitToolkit();
        ArmSnapshots();
        memory::SetPrinter(memory::PrinterMode::Spooler);
        platform::AssignFile(programState.logFile, "VORT.OUT");
        return path;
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

// The warning box of two lines as the screen of a stop shows it.
void ExpectWarningBox(const std::vector<std::uint8_t>& screen, std::string_view first, std::string_view second) {
    const testbox::WarningBox box = testbox::ReadWarningBox(screen.data());
    EXPECT_EQ(box.fault, "");
    EXPECT_EQ(box.lines, testbox::Lines({first, second}));
}

const std::string HeaderLost("Linha de abertura não registrada em VORT.OUT"_cp850);
const std::string EntryLost("Observação não registrada em VORT.OUT"_cp850);
const std::string ScreenLost("Tela não gravada em VORT.SCR"_cp850);
const std::string LogUnreadable("VORT.OUT não pôde ser lido: nada foi impresso"_cp850);

const std::vector<std::uint16_t> Observation = {AltN, '-', '2',   '2', '.', '5', '4', Enter, '-', '4', '3', '.',
                                                '1',  '2', Enter, '1', '5', '0', '3', '1',   '9', '9', '6'};

void RunToTheEnd() {
    memory::SetKeyObserver(NextStop);
    RunVort();
    memory::SetKeyObserver(nullptr);
}

// A run where the log cannot be written at all: the header is reported after the
// announcement, then one observation and the same one again through Alterar are each reported;
// the results stay on screen, the menu takes the next choice, and the log never changes. A
// print (when its box's first line is given: the box it ends with, with the same reason, after
// the notice of a print that went out) and Sair end it.
void RunWithALogThatCannotBeWritten(std::string_view reason, std::string_view printBox = {}, bool printed = false) {
    stops = {{Enter}, {Enter}, Observation, {Enter}, {AltA, Enter, Enter, Enter}, {Enter}};
    if (!printBox.empty()) {
        stops.push_back({AltI});
        if (printed) stops.push_back({Enter});
        stops.push_back({Enter});
    }
    stops.push_back({AltS});
    RunToTheEnd();
    ASSERT_EQ(screens.size(), stops.size()) << "the run stopped early";
    ExpectWarningBox(screens[1], HeaderLost, reason);
    ExpectWarningBox(screens[3], EntryLost, reason);
    ExpectWarningBox(screens[5], EntryLost, reason);
    if (!printBox.empty()) ExpectWarningBox(screens[printed ? 8 : 7], printBox, reason);
    for (std::size_t stop : {4u, 6u}) {
        EXPECT_EQ(ScreenText(screens[stop], 28, 17, 11), Declination) << "computation " << stop;
        EXPECT_EQ(ScreenText(screens[stop], 28, 18, 11), Variation) << "computation " << stop;
        EXPECT_EQ(fields[stop], 0) << "the menu, not a field, waits after the box";
    }
    // Up to the print (asked for at the seventh stop), the log is as the run found it.
    for (std::size_t stop = 1; stop < 7; ++stop) EXPECT_EQ(logs[stop], logs[0]) << "stop " << stop;
    EXPECT_EQ(platform::HeapInUse(), 0u);
    EXPECT_EQ(memory::KeysLeft(), 0u);
}

TEST_F(FaultTest, LogThatIsNotARegularFileIsReportedAndLeftAlone) {
    std::filesystem::create_directory("VORT.OUT");
    RunWithALogThatCannotBeWritten("VORT.OUT é um diretório"_cp850, LogUnreadable);
    EXPECT_TRUE(std::filesystem::is_directory("VORT.OUT"));
    EXPECT_EQ(memory::PrintJobs(), 0);

    // A second run, on a fresh machine, with a link to a device in the log's place.
    std::filesystem::remove("VORT.OUT");
    std::filesystem::create_symlink("/dev/null", "VORT.OUT");
    memory::Reset();
    programState = ProgramState{};
    ClearStops();
    RunWithALogThatCannotBeWritten("VORT.OUT não é um arquivo comum"_cp850, LogUnreadable);
    EXPECT_TRUE(std::filesystem::is_symlink("VORT.OUT"));
    EXPECT_EQ(memory::PrintJobs(), 0);
}

TEST_F(FaultTest, LogInAFolderThatCannotBeWrittenIsReported) {
    // Root writes through permission bits, so it gets a read-only disk instead.
    const bool root = ::geteuid() == 0;
    if (root) {
        std::string reason;
        if (!MountDisk("size=64k", MS_RDONLY, reason)) GTEST_SKIP() << reason;
    } else {
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    RunWithALogThatCannotBeWritten(root ? "Disco protegido contra gravação"_cp850 : "Acesso negado"_cp850);
    if (!root) std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    EXPECT_FALSE(std::filesystem::exists("VORT.OUT"));
}

TEST_F(FaultTest, FullDiskIsReportedAndAPrintWithoutItsCopyKeepsTheLog) {
    std::string reason;
    if (!MountDisk("size=16k", 0, reason)) GTEST_SKIP() << reason;
    // A log that fills its blocks to the last byte, so that any more needs room the disk lacks.
    std::string log;
    for (int n = 0; n < 93; ++n) log += RunHeader;
    log += "\r\n\r\n";
    ASSERT_EQ(log.size(), 4096u);
    WriteFile("VORT.OUT", log);
    FillDisk();
    RunWithALogThatCannotBeWritten("Disco cheio",
                                   "Impresso, mas não gravado em VORT.IMP nem removido de VORT.OUT"_cp850, true);
    // Neither the run's header nor an entry fitted; the print went out, but without room for its
    // copy the log keeps what was printed, and no part of a copy is left.
    EXPECT_EQ(logs[0], log);
    EXPECT_EQ(memory::PrintJobs(), 1);
    EXPECT_EQ(ReadFile("VORT.OUT"), log);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VORT.OUT", "filler"}));
}

TEST_F(FaultTest, EntryThatFitsOnlyInPartIsTakenBackWhole) {
    std::string reason;
    if (!MountDisk("size=16k", 0, reason)) GTEST_SKIP() << reason;
    // A log whose last block has room for the run's header and part of an entry, on a disk
    // that has no other room: the entry's write stops part-way, and what it wrote is removed.
    std::string log;
    for (int n = 0; n < 90; ++n) log += RunHeader;
    WriteFile("VORT.OUT", log);
    FillDisk();
    stops = {{Enter}, Observation, {Enter}, {AltA, Enter, Enter, Enter}, {Enter}, {AltS}};
    RunToTheEnd();
    ASSERT_EQ(screens.size(), stops.size()) << "the run stopped early";
    ExpectWarningBox(screens[2], EntryLost, "Disco cheio");
    ExpectWarningBox(screens[4], EntryLost, "Disco cheio");
    EXPECT_EQ(ScreenText(screens[3], 28, 17, 11), Declination);
    for (std::size_t stop = 1; stop < logs.size(); ++stop) EXPECT_EQ(logs[stop], log + RunHeader) << "stop " << stop;
    EXPECT_EQ(ReadFile("VORT.OUT"), log + RunHeader);
}

// Ctrl-X where VORT.SCR cannot be written: the box says so and why, the same field is entered
// again with the value typed so far, and the observation goes on to the log; an older capture
// stays whole and nothing is left beside it.
TEST_F(FaultTest, CaptureThatCannotBeWrittenIsReportedAndTheFieldResumes) {
    std::filesystem::create_directory("VORT.SCR");
    std::vector<std::uint16_t> rest(Observation.begin() + 7, Observation.end());
    stops = {{Enter}, {AltN, '-', '2', '2', '.', '5', '4', CtrlX}, {Enter}, rest, {AltS}};
    RunToTheEnd();
    ASSERT_EQ(screens.size(), stops.size()) << "the run stopped early";
    ExpectWarningBox(screens[2], ScreenLost, "VORT.SCR é um diretório"_cp850);
    EXPECT_EQ(fields[3], 1);
    EXPECT_EQ(ScreenText(screens[3], 25, 13, 8), "-22.5400");
    EXPECT_EQ(ScreenText(screens[4], 28, 17, 11), Declination);
    EXPECT_EQ(logs[4], RunHeader + testlog::CompleteRunEntry);
    EXPECT_TRUE(std::filesystem::is_directory("VORT.SCR"));
}

TEST_F(FaultTest, CaptureOnAFullDiskKeepsTheOlderCapture) {
    std::string reason;
    if (!MountDisk("size=16k", 0, reason)) GTEST_SKIP() << reason;
    std::string older;
    for (int row = 0; row < 25; ++row) older += std::string(80, 'o') + "\r\n";
    WriteFile("VORT.SCR", older);
    WriteFile("VORT.OUT", RunHeader);
    FillDisk();
    stops = {{Enter}, {AltN, CtrlX}, {Enter}, {Esc}, {AltS}};
    RunToTheEnd();
    ASSERT_EQ(screens.size(), stops.size()) << "the run stopped early";
    ExpectWarningBox(screens[2], ScreenLost, "Disco cheio");
    EXPECT_EQ(fields[3], 1);
    EXPECT_EQ(ReadFile("VORT.SCR"), older);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VORT.OUT", "VORT.SCR", "filler"}));
}

// A log of three full pages and more, larger than a pipe holds, so that a spooler that dies
// part-way makes the writes fail.
std::string LongLog() {
    std::string log = RunHeader;
    for (int n = 0; n < 2000; ++n)
        log += "Linha " + std::to_string(n) + std::string(" do registro das observações\r\n"_cp850);
    return log;
}

TEST_F(FaultTest, SpoolerThatFailsKeepsTheLogWholeAndSaysWhatItSaid) {
    struct Case {
        const char* what;
        const char* script;  // the fake lp, or nullptr for none
        bool executable;
        const char* told;  // the line of the box that tells what became of the print (UTF-8)
    };
    const Case cases[] = {
        {"lp missing", nullptr, false, "lp não encontrado (instale o cups-client)"},
        {"lp not executable", "#!/bin/sh\nexit 0\n", false, "lp não pôde ser iniciado: Acesso negado"},
        {"lp exits with 1", "#!/bin/sh\n/bin/cat >/dev/null\necho 'lp: No default destination.' >&2\nexit 1\n", true,
         "lp: No default destination."},
        {"lp dies half-way", "#!/bin/sh\n/usr/bin/head -c 100 >/dev/null\nkill -KILL $$\n", true,
         "Falha na impressão: nada foi impresso"},
        // An lp that ends with 0 but left the printout, or part of it, in the pipe took nothing.
        {"lp reads nothing and exits with 0", "#!/bin/sh\nexit 0\n", true, "Falha na impressão: nada foi impresso"},
        {"lp reads part and exits with 0", "#!/bin/sh\n/usr/bin/head -c 100 >/dev/null\nexit 0\n", true,
         "Falha na impressão: nada foi impresso"},
        {"lp works", "#!/bin/sh\n/bin/cat >printed\necho 'request id is vortpdf-17 (1 file(s))'\n", true,
         "Enviado à impressora: pedido vortpdf-17"},
    };
    const std::string log = LongLog();
    const auto bin = folder_ / "bin";
    const std::string path = PrintThroughStandIns(bin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool prints = std::string_view(c.what) == "lp works";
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
        bool warned = false, told = false;
        for (int row = 1; row <= 25; ++row) {
            warned |= SnapshotText(1, row, 80).find("Falha na impressão: nada foi impresso"_cp850) != std::string::npos;
            told |= SnapshotText(1, row, 80).find(platform::Utf8ToCp850(c.told)) != std::string::npos;
        }
        EXPECT_EQ(warned, !prints);
        EXPECT_TRUE(told);
        EXPECT_EQ(memory::KeysLeft(), 0u);
        EXPECT_EQ(ReadFile("VORT.OUT"), prints ? "" : log);
        if (prints) {
            EXPECT_EQ(ReadFile("printed"), memory::PrinterBytes());
            const std::string kept = ReadFile("VORT.IMP");
            EXPECT_EQ(kept.substr(kept.find("\r\n") + 2), ReadFile("printed"));
            EXPECT_NE(kept.substr(0, kept.find("\r\n")).find(", pedido vortpdf-17 ==="), std::string::npos);
        }
        EXPECT_EQ(platform::HeapInUse(), 0u);
        while (memory::KeysLeft() > 0) platform::ReadKey();
    }
    ::setenv("PATH", path.c_str(), 1);
}

TEST_F(FaultTest, SpoolerThatHangsIsGivenUpOrStoppedWithEscAndTheLogKept) {
    struct Case {
        const char* what;
        const char* script;   // the fake lp; SLEEP stands for a sleep of this test's own
        bool escape;          // Esc typed while it hangs
        const char* message;  // the box that ends the print
    };
    const Case cases[] = {
        {"lp reads nothing", "#!/bin/sh\nexec /bin/sleep SLEEP\n", false,
         "A impressora não responde: nada foi impresso"},
        {"lp never ends", "#!/bin/sh\n/bin/cat >/dev/null\n/bin/sleep SLEEP\n", false,
         "A impressora não responde: nada foi impresso"},
        {"Esc while lp reads nothing", "#!/bin/sh\nexec /bin/sleep SLEEP\n", true,
         "Impressão cancelada: nada foi impresso"},
        {"Esc while lp never ends", "#!/bin/sh\n/bin/cat >/dev/null\n/bin/sleep SLEEP\n", true,
         "Impressão cancelada: nada foi impresso"},
    };
    // Large enough that a spooler that reads nothing fills its pipe.
    std::string log;
    while (log.size() < 300'000) log += LongLog();
    const auto bin = folder_ / "bin";
    const std::string path = PrintThroughStandIns(bin);
    std::filesystem::create_directory(bin);
    const std::string sleep = std::to_string(100000 + ::getpid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string script = c.script;
        script.replace(script.find("SLEEP"), 5, sleep);
        WriteFile((bin / "lp").string(), script);
        ::chmod((bin / "lp").c_str(), 0755);
        WriteFile("VORT.OUT", log);
        // Without Esc the print is given up after a short patience; with Esc, long before the
        // patience of a real print.
        memory::SetPrinterPatience(std::chrono::milliseconds(c.escape ? 30'000 : 300));
        snapshot.fill(0);
        if (c.escape) memory::PushKey(Esc);
        memory::PushPause(SnapshotPause);
        memory::PushKey(Enter);
        const auto start = std::chrono::steady_clock::now();
        PrintLog();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        bool told = false;
        for (int row = 1; row <= 25; ++row)
            told |= SnapshotText(1, row, 80).find(platform::Utf8ToCp850(c.message)) != std::string::npos;
        EXPECT_TRUE(told);
        EXPECT_EQ(memory::KeysLeft(), 0u);
        EXPECT_EQ(ReadFile("VORT.OUT"), log);
        EXPECT_EQ(memory::PrintJobs(), 0);
        // The spooler and what it started are gone, and nothing is left unreaped.
        int status = 0;
        EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        const std::string look = "/usr/bin/pgrep -f '[s]leep " + sleep + "' >/dev/null";
        EXPECT_NE(std::system(look.c_str()), 0) << "the spooler's child lives on";
    }
    ::setenv("PATH", path.c_str(), 1);
}

// The program catches SIGCONT to draw its screen again, which breaks off the spooler's wait.
void OnContinue(int) {}

TEST_F(FaultTest, SpoolerWaitedOnWhileTheProgramIsStoppedCountsOnlyTheTimeItRuns) {
    // The fake lp takes the printout, stops the program for longer than the patience, has it
    // continued, and ends: while it is stopped, or after it has run again for less than the
    // patience. Either way the print went out and the log is emptied.
    struct Case {
        const char* what;
        const char* end;  // what lp does once the program is stopped
    };
    const Case cases[] = {
        {"lp ends while the program is stopped", "exit 0"},
        {"lp ends soon after the program goes on", "/bin/sleep 2\nexit 0"},
    };
    struct sigaction onContinue {
    }, previous{};
    onContinue.sa_handler = OnContinue;
    sigemptyset(&onContinue.sa_mask);
    ::sigaction(SIGCONT, &onContinue, &previous);
    const auto bin = folder_ / "bin";
    const std::string path = PrintThroughStandIns(bin);
    std::filesystem::create_directory(bin);
    memory::SetPrinterPatience(std::chrono::milliseconds(1'000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile((bin / "lp").string(), std::string("#!/bin/sh\n/bin/cat >printed\nprogram=$PPID\n") +
                                             "/bin/sh -c \"/bin/sleep 1.5; kill -CONT $program\" &\n" +
                                             "kill -STOP $program\n" + c.end + "\n");
        ::chmod((bin / "lp").c_str(), 0755);
        WriteFile("VORT.OUT", LongLog());
        const std::size_t before = memory::PrinterBytes().size();
        memory::PushKey(Enter);  // the notice of the print
        EXPECT_NO_THROW(PrintLog()) << "a box, which no key answers, told of a failed print";
        EXPECT_EQ(memory::KeysLeft(), 0u);
        EXPECT_EQ(memory::PrintJobs(), &c - cases + 1);
        EXPECT_EQ(ReadFile("VORT.OUT"), "");
        EXPECT_EQ(ReadFile("printed"), memory::PrinterBytes().substr(before));
    }
    ::sigaction(SIGCONT, &previous, nullptr);
    ::setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace apptest
