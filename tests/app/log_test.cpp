// The log: the run header, the entry's exact bytes, printing in pages, and prints that fail.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "app/log.h"
#include "app/warning.h"
#include "app_fixture.h"
#include "core/angles.h"
#include "core/calendar.h"
#include "tests/common/warning_box.h"

namespace apptest {
namespace {

constexpr double Degree = std::numbers::pi / 180;

class LogTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        InitToolkit();
        SetStartUpValues();
        platform::AssignFile(programState.logFile, "VORT.OUT");
    }
};

using testlog::PageHeader;
// The printout of log text whose lines all end with CR LF.
std::string Printout(const std::string& lines) { return testlog::Printout(testlog::LogLines(lines)); }
// Prints, answering with Enter the box that tells what became of the print; true when a box
// took the Enter.
bool PrintAnswered() {
    memory::PushKey(Enter);
    PrintLog();
    if (memory::KeysLeft() == 0) return true;
    while (memory::KeysLeft() > 0) platform::ReadKey();
    return false;
}
// The lines of the warning box on the screen of the last snapshot.
std::vector<std::string> BoxLines() {
    const testbox::WarningBox box = testbox::ReadWarningBox(snapshot.data());
    EXPECT_EQ(box.fault, "");
    return box.lines;
}

TEST_F(LogTest, RunHeaderCreatesTheLogOrAppendsToIt) {
    WriteRunHeader(Today());
    const std::string header = testlog::RunHeader;
    EXPECT_EQ(ReadFile("VORT.OUT"), header);
    EXPECT_EQ(header.size(), 44u);
    WriteRunHeader(PackDate(6, 3, 1998));
    EXPECT_EQ(ReadFile("VORT.OUT"), header + "---------- 06/03/1998 --------------------\r\n");
}

TEST_F(LogTest, EntryCarriesTheSignsAndLayoutOfItsValues) {
    WriteFile("VORT.OUT", "");
    AppendLogEntry({(7 + 59 / 60.0) * Degree, -45 * Degree, PackDate(1, 1, 1995)}, {-0.5 * Degree, 0.1 * Degree});
    EXPECT_EQ(ReadFile("VORT.OUT"),
              "Observação : 1\r\n"
              "Latirude   :    7°59'00\"\r\n"
              "Longitude  :  -45°00'00\"\r\n"
              "Data       : 01/01/1995\r\n"
              "Declinação :   -0°30'00\"  Variação Anual :    0°06'00\"\r\n"
              "\r\n"_cp850);
}

TEST_F(LogTest, ARecordThatCannotBeWrittenSaysWhatWasLostAndWhy) {
    // A folder in the log's place: the header and the entry are each reported, and nothing else
    // changes. Once the folder is gone, the next entry is tried afresh and creates the log.
    ArmSnapshots();
    std::filesystem::create_directory("VORT.OUT");
    memory::PushPause(SnapshotPause);
    memory::PushKey(Enter);
    WriteRunHeader(Today());
    EXPECT_EQ(BoxLines(),
              testbox::Lines({"Linha de abertura não registrada em VORT.OUT"_cp850, "VORT.OUT é um diretório"_cp850}));
    snapshot.fill(0);
    memory::PushPause(SnapshotPause);
    memory::PushKey(Enter);
    AppendLogEntry({}, {});
    EXPECT_EQ(BoxLines(),
              testbox::Lines({"Observação não registrada em VORT.OUT"_cp850, "VORT.OUT é um diretório"_cp850}));
    EXPECT_EQ(memory::KeysLeft(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory("VORT.OUT"));
    EXPECT_EQ(memory::RowText(13), std::string(80, ' '));  // the box is gone

    std::filesystem::remove("VORT.OUT");
    AppendLogEntry({}, {});
    EXPECT_EQ(ReadFile("VORT.OUT").substr(0, 16), "Observação : 1\r\n"_cp850);
}

TEST_F(LogTest, AFolderRemovedWhileTheProgramRunsIsNamedInTheBoxes) {
    // Another program removes the current folder: the entry and a print each say so in words.
    const std::filesystem::path gone = std::filesystem::current_path() / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    ArmSnapshots();
    memory::PushPause(SnapshotPause);
    memory::PushKey(Enter);
    AppendLogEntry({}, {});
    EXPECT_EQ(BoxLines(),
              testbox::Lines({"Observação não registrada em VORT.OUT"_cp850, "O diretório atual foi removido"_cp850}));
    snapshot.fill(0);
    memory::PushPause(SnapshotPause);
    memory::PushKey(Enter);
    PrintLog();
    EXPECT_EQ(BoxLines(), testbox::Lines({"VORT.OUT não pôde ser lido: nada foi impresso"_cp850,
                                          "O diretório atual foi removido"_cp850}));
    EXPECT_EQ(memory::KeysLeft(), 0u);
    EXPECT_EQ(memory::PrinterWrites(), 0);
    std::filesystem::current_path(gone.parent_path());
}

// The reasons, as the box's second line gives them for each of the system's error numbers; each
// fits a line of the box.
TEST(FileFailureReason, NamesTheCauseInAShortPhrase) {
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "Disco cheio"},
        {EDQUOT, "Disco cheio"},
        {EACCES, "Acesso negado"},
        {EPERM, "Acesso negado"},
        {EROFS, "Disco protegido contra gravação"},
        {EIO, "Erro de gravação no disco"},
        {EFBIG, "Limite de tamanho de arquivo excedido"},
        {EISDIR, "VORT.SCR é um diretório"},
        {platform::NotRegularFile, "VORT.SCR não é um arquivo comum"},
        {ENOENT, "Arquivo ou diretório não encontrado"},
        {EWOULDBLOCK, "VORT.SCR em uso por outro programa"},
        {EMFILE, "Arquivos abertos demais"},
        {EXDEV, "Erro 18 do sistema"},
    };
    for (const auto& [error, reason] : cases) {
        const std::string expected = platform::Utf8ToCp850(reason);
        EXPECT_EQ(FileFailureReason("VORT.SCR", error), expected) << error;
        EXPECT_LE(expected.size(), 63u);
    }
    // A reading that fails says so; a reading refused for another reason is told as a write is.
    EXPECT_EQ(FileFailureReason("VORT.OUT", EIO, FileAccess::Reading), "Erro de leitura do disco"_cp850);
    EXPECT_EQ(FileFailureReason("VORT.OUT", EACCES, FileAccess::Reading), "Acesso negado"_cp850);
    EXPECT_EQ(FileFailureReason("VORT.OUT", EISDIR, FileAccess::Reading), "VORT.OUT é um diretório"_cp850);
}

TEST_F(LogTest, ALogThatCannotBeAppendedToIsKeptWhole) {
    // A log the user may write but not read cannot be opened for appending; the run header is
    // then left out (and reported), and the log is not created anew over its entries. The header is written
    // in a child without the rights of the superuser, whom no permission stops.
    const std::string log("---------- 04/03/1998 --------------------\r\nObservação : 1\r\n"_cp850);
    WriteFile("VORT.OUT", log);
    ASSERT_EQ(::chmod("VORT.OUT", 0222), 0);
    ASSERT_EQ(::chmod(".", 0777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        memory::PushKey(Enter);  // the answer to the box that reports the header as lost
        WriteRunHeader(Today());
        ::_exit(memory::KeysLeft() == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::chmod("VORT.OUT", 0644);
    EXPECT_EQ(ReadFile("VORT.OUT"), log);
}

// A print that never ends meets the memory printer's cap and fails its test at once.
TEST_F(LogTest, APrintThatNeverEndsStopsAtTheMemoryPrintersCap) {
    platform::PrinterAnswer answer;
    ASSERT_TRUE(platform::PrinterOpen(answer));
    const std::string block(1 << 16, 'x');
    std::size_t taken = 0;
    EXPECT_THROW(
        for (;;) {
            platform::PrinterWrite(block);
            taken += block.size();
        },
        memory::PrinterOverflow);
    EXPECT_LE(taken, memory::PrinterCap);
    EXPECT_GT(taken + block.size(), memory::PrinterCap);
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
        EXPECT_TRUE(PrintAnswered());

        std::string expected;
        int next = 1;
        for (std::size_t page = 0; page < c.pages.size(); ++page) {
            if (page > 0) expected += "\f\r\n";
            expected += PageHeader;
            for (int i = 0; i < c.pages[page]; ++i) expected += "linha " + std::to_string(next++) + "\r\n";
        }
        EXPECT_EQ(memory::PrinterBytes().substr(before.size()), expected) << c.lines << " lines";
        EXPECT_EQ(ReadFile("VORT.OUT"), "");
    }
    // The page header holds the title line with the edition, as the banner's first row, and the
    // publisher line.
    EXPECT_EQ(std::string(PageTitleLine) + "\r\n" + std::string(PagePublisherLine) + "\r\n\r\n",
              platform::Utf8ToCp850(PageHeader));
}

TEST_F(LogTest, PrintingTwicePrintsOnceAndCutsLongLines) {
    WriteFile("VORT.OUT", std::string(300, 'x') + "\r\nfim");
    EXPECT_TRUE(PrintAnswered());
    EXPECT_FALSE(PrintAnswered()) << "an empty log shows no box";
    EXPECT_EQ(memory::PrintJobs(), 1);
    EXPECT_EQ(memory::PrinterBytes(), PageHeader + std::string(255, 'x') + "\r\nfim\r\n");
    // A missing log prints nothing either.
    std::filesystem::remove("VORT.OUT");
    EXPECT_FALSE(PrintAnswered());
    EXPECT_EQ(memory::PrintJobs(), 1);
}

// Lines that need no change reach the printout many at a time, the others one by one; the
// printout is the same whichever way a line went, on either side of a piece of the log.
TEST_F(LogTest, EveryKindOfLinePrintsTheSameAmongPlainLinesAndAcrossPieces) {
    std::string plain;
    for (int i = 1; i <= 70; ++i) plain += "linha " + std::to_string(i) + "\r\n";
    // Plain lines up to just before the end of the log's first piece of 65536 bytes, then a line
    // whose CR or LF is the piece's last byte, or which runs over into the next piece; then a whole
    // piece more, so that the next piece takes all the memory of the first.
    std::string upToPiece;
    for (int i = 1; upToPiece.size() + 220 < 65536; ++i) upToPiece += "linha " + std::to_string(i) + "\r\n";
    const std::string endsAtPiece =
        upToPiece + std::string(65535 - upToPiece.size(), 'z') + "\r\n" + upToPiece + upToPiece;
    const std::string upToEndOfPiece =
        upToPiece + std::string(65534 - upToPiece.size(), 'z') + "\r\n" + upToPiece + upToPiece;
    const std::string overPiece =
        upToPiece + std::string(65535 - upToPiece.size() + 20, 'z') + "\r\n" + upToPiece + upToPiece;
    struct Case {
        const char* what;
        std::string log;
        std::string printed;  // the printout's lines, each ended by CR LF
    };
    const Case cases[] = {
        {"255 and 256 characters", plain + std::string(255, 'a') + "\r\n" + std::string(256, 'b') + "\r\n" + plain,
         plain + std::string(255, 'a') + "\r\n" + std::string(255, 'b') + "\r\n" + plain},
        {"control characters within a line", plain + "a\tb\x01\x19\x1b" + std::string(1, '\0') + "c\r\n" + plain,
         plain + "a\tb\x01\x19\x1b" + std::string(1, '\0') + "c\r\n" + plain},
        {"lone LF and lone CR", plain + "um\ndois\rtres\r\r\n" + plain, plain + "um\r\ndois\r\ntres\r\n\r\n" + plain},
        {"a character 26 after plain lines", plain + "fim\x1a" + plain, plain + "fim\r\n"},
        {"CR LF split by the piece's end", endsAtPiece, endsAtPiece},
        {"a line ended with the piece", upToEndOfPiece, upToEndOfPiece},
        {"a line over the piece's end", overPiece, overPiece},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("VORT.OUT", c.log);
        const std::string before = memory::PrinterBytes();
        EXPECT_TRUE(PrintAnswered());
        EXPECT_EQ(memory::PrinterBytes().substr(before.size()), Printout(c.printed));
        // What follows a character 26 stays for the next print.
        const std::size_t cut = c.log.find('\x1a');
        EXPECT_EQ(ReadFile("VORT.OUT"), cut == std::string::npos ? "" : c.log.substr(cut + 1));
    }
}

TEST_F(LogTest, AFailedPrintKeepsTheLogAndSaysNothingWasPrintedAndWhy) {
    const std::string log("---------- 05/03/1998 --------------------\r\nObservação : 1\r\n"_cp850);
    const std::string failed("Falha na impressão: nada foi impresso"_cp850);
    struct Case {
        const char* what;
        memory::PrinterMode mode;
        int startError;
        std::string_view errors;  // what the spooler writes on its standard error, in UTF-8
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no lp on PATH",
         memory::PrinterMode::CannotStart,
         ENOENT,
         "",
         {failed, std::string("lp não encontrado (instale o cups-client)"_cp850)}},
        {"lp that may not be run",
         memory::PrinterMode::CannotStart,
         EACCES,
         "",
         {failed, std::string("lp não pôde ser iniciado: Acesso negado"_cp850)}},
        {"a write that fails, nothing said", memory::PrinterMode::WriteFails, 0, "", {failed}},
        {"a queue that rejects jobs",
         memory::PrinterMode::Refuses,
         0,
         "lp: Destination \"PDF\" is not accepting jobs.\n",
         {failed, "lp: Destination \"PDF\" is not accepting jobs."}},
        // In the locale's UTF-8, after an empty line; only the first line that says something.
        {"a complaint in Portuguese",
         memory::PrinterMode::Refuses,
         0,
         "\nlp: Erro - não há destino padrão.\r\nsegunda linha\n",
         {failed, std::string("lp: Erro - não há destino padrão."_cp850)}},
        // Cut to the box's 63 columns, a tab as a blank.
        {"a long complaint",
         memory::PrinterMode::Refuses,
         0,
         "lp:\tErro 1234567890 1234567890 1234567890 1234567890 1234567890 fim da linha\n",
         {failed, "lp: Erro 1234567890 1234567890 1234567890 1234567890 1234567890"}},
    };
    ArmSnapshots();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("VORT.OUT", log);
        memory::SetPrinter(c.mode);
        memory::SetPrinterStartError(c.startError);
        memory::SetPrinterAnswer("", c.errors);
        memory::PushPause(SnapshotPause);
        memory::PushKey(Enter);
        PrintLog();
        EXPECT_EQ(memory::KeysLeft(), 0u) << "the warning waited for its answer";
        EXPECT_EQ(BoxLines(), c.lines);
        EXPECT_EQ(memory::RowText(13), std::string(80, ' ')) << "the box is closed again";
        EXPECT_EQ(ReadFile("VORT.OUT"), log);
        EXPECT_EQ(memory::PrintJobs(), 0);
    }
    // The next print is tried afresh.
    memory::SetPrinter(memory::PrinterMode::Works);
    EXPECT_TRUE(PrintAnswered());
    EXPECT_EQ(memory::PrintJobs(), 1);
    // The printout in UTF-8.
    EXPECT_EQ(memory::PrinterBytes(), PageHeader + "---------- 05/03/1998 --------------------\r\nObservação : 1\r\n");
    EXPECT_EQ(ReadFile("VORT.OUT"), "");
}

// What another program appends to the log while a print is going on: one entry at each write
// to the printer, through a file of its own.
const std::string OtherEntry("Observação : 9\r\n\r\n"_cp850);
int othersAppended = 0;
void AppendAsAnotherProgram() {
    platform::TextFile other;
    platform::AssignFile(other, "VORT.OUT");
    if (!platform::AppendFile(other)) return;
    platform::WriteText(other, OtherEntry);
    if (platform::CloseFile(other)) ++othersAppended;
}

TEST_F(LogTest, APrintRemovesOnlyWhatItPrintedAndKeepsWhatWasAppendedMeanwhile) {
    // A log of several pieces, so that entries are appended while it is still being read; a log
    // that ends with a character 26, which the first append cuts away; and one whose character 26
    // text follows, which stays with that text, the appends after it.
    std::string big;
    for (int i = 1; i <= 4000; ++i) big += "linha " + std::to_string(i) + " do registro\r\n";
    struct Case {
        const char* what;
        std::string log;
        std::string printed;  // the log lines the printout carries, each ended by CR LF
        std::string kept;     // what stays in the log before what was appended
    };
    std::string secondLog;
    for (int i = 1; i <= 10; ++i) secondLog += "linha " + std::to_string(i) + " do segundo registro\r\n";
    const Case cases[] = {
        {"a long log", big, big, ""},
        {"a log ended by a character 26", "linha 1\r\n\x1a", "linha 1\r\n", ""},
        {"text after a character 26 near the end",
         "linha 1\r\n\x1a"
         "resto\r\n",
         "linha 1\r\n", "resto\r\n"},
        // Two logs joined: the printout ends at the character 26, and the second log stays.
        {"two logs joined after a character 26", "linha 1\r\n\x1a" + secondLog, "linha 1\r\n", secondLog},
    };
    memory::SetPrinterObserver(AppendAsAnotherProgram);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("VORT.OUT", c.log);
        othersAppended = 0;
        const std::string before = memory::PrinterBytes();
        EXPECT_TRUE(PrintAnswered());
        ASSERT_GT(othersAppended, 0);
        std::string expected = c.kept;
        for (int i = 0; i < othersAppended; ++i) expected += OtherEntry;
        EXPECT_EQ(ReadFile("VORT.OUT"), expected);
        const std::string printout = memory::PrinterBytes().substr(before.size());
        EXPECT_EQ(printout.substr(0, PageHeader.size()), PageHeader);
        EXPECT_EQ(printout, Printout(c.printed));
    }
    // The long log went to the printer in a few large pieces, not line by line.
    EXPECT_GT(memory::PrinterWrites(), 2);
    EXPECT_LT(memory::PrinterWrites(), 12);
}

// Another program puts a new log in place of the one being printed.
std::string newLog;
void ReplaceTheLog() {
    std::ofstream("VORT.NEW", std::ios::binary) << newLog;
    std::rename("VORT.NEW", "VORT.OUT");
}

TEST_F(LogTest, APrintWhoseEntriesCannotBeRemovedSaysSo) {
    // The printout went out, but the log it came from is no longer there to be emptied: the user
    // learns that its entries were not removed, and the new log is left as it is, even when it is
    // a copy that holds the same text.
    const std::string log("---------- 05/03/1998 --------------------\r\nObservação : 1\r\n"_cp850);
    for (const std::string& replacement : {std::string("---------- 06/03/1998 --------------------\r\n"), log}) {
        SCOPED_TRACE(replacement);
        newLog = replacement;
        WriteFile("VORT.OUT", log);
        memory::SetPrinterObserver(ReplaceTheLog);
        ArmSnapshots();
        memory::PushKey(Enter);  // the notice of the print
        memory::PushPause(SnapshotPause);
        memory::PushKey(Enter);
        const int jobs = memory::PrintJobs();
        PrintLog();
        EXPECT_EQ(memory::PrintJobs(), jobs + 1);
        EXPECT_EQ(memory::KeysLeft(), 0u) << "the warning waited for its answer";
        EXPECT_EQ(BoxLines(), testbox::Lines({"Impresso, mas não removido de VORT.OUT"_cp850,
                                              "VORT.OUT foi trocado por outro arquivo"_cp850}));
        EXPECT_EQ(ReadFile("VORT.OUT"), replacement);
    }
}

TEST_F(LogTest, ALogThatCannotBeReadPrintsNothingAndSaysWhy) {
    ArmSnapshots();
    const auto printAndAnswer = [] {
        snapshot.fill(0);
        memory::PushPause(SnapshotPause);
        memory::PushKey(Enter);
        PrintLog();
        EXPECT_EQ(memory::KeysLeft(), 0u) << "the box waited for its answer";
    };
    const std::string_view unreadable = "VORT.OUT não pôde ser lido: nada foi impresso"_cp850;
    // A log linked to an endless device is not read at all.
    ASSERT_EQ(::symlink("/dev/zero", "VORT.OUT"), 0);
    printAndAnswer();
    EXPECT_EQ(BoxLines(), testbox::Lines({unreadable, "VORT.OUT não é um arquivo comum"_cp850}));
    std::filesystem::remove("VORT.OUT");

    // A log another program keeps locked for longer than an append takes.
    const std::string log("linha 1\r\n");
    WriteFile("VORT.OUT", log);
    const int other = ::open("VORT.OUT", O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    printAndAnswer();
    ::close(other);
    EXPECT_EQ(BoxLines(), testbox::Lines({unreadable, "VORT.OUT em uso por outro programa"_cp850}));
    EXPECT_EQ(memory::PrinterWrites(), 0);
    EXPECT_EQ(ReadFile("VORT.OUT"), log);
}

// Another program cuts the log being printed to its first half, at the first piece the printer
// is given.
std::uintmax_t cutTo = 0;
void CutTheLog() { std::filesystem::resize_file("VORT.OUT", cutTo); }

TEST_F(LogTest, ALogThatCannotBeReadToItsEndPrintsNothingAndSaysWhy) {
    // The reading stops part-way through a printout of several pieces: nothing is printed, the
    // log keeps what the other program left, VORT.IMP gets no copy, and the box says that the
    // reading failed.
    std::string log;
    for (int i = 1; i <= 8000; ++i) log += "linha " + std::to_string(i) + " do registro\r\n";
    WriteFile("VORT.OUT", log);
    cutTo = log.size() / 2;
    memory::SetPrinterObserver(CutTheLog);
    ArmSnapshots();
    memory::PushPause(SnapshotPause);
    memory::PushKey(Enter);
    PrintLog();
    EXPECT_EQ(memory::KeysLeft(), 0u) << "the box waited for its answer";
    EXPECT_GT(memory::PrinterWrites(), 0) << "the cut came after the printout had begun";
    EXPECT_EQ(memory::PrintJobs(), 0);
    EXPECT_EQ(BoxLines(), testbox::Lines({"VORT.OUT não pôde ser lido: nada foi impresso"_cp850,
                                          "Erro de leitura do disco"_cp850}));
    EXPECT_EQ(ReadFile("VORT.OUT"), log.substr(0, cutTo));
    EXPECT_FALSE(std::filesystem::exists("VORT.IMP"));
}

TEST_F(LogTest, ALargeLogPrintsWithNoLimitOnItsSize) {
    // A log of 65 MB (sparse: a line, then zeros, which make one long line) prints its two lines
    // and is emptied.
    WriteFile("VORT.OUT", "linha 1\r\n");
    std::filesystem::resize_file("VORT.OUT", 65ULL * 1024 * 1024);
    EXPECT_TRUE(PrintAnswered());
    EXPECT_EQ(memory::PrintJobs(), 1);
    EXPECT_EQ(memory::PrinterBytes(), PageHeader + "linha 1\r\n" + std::string(255, '\0') + "\r\n");
    EXPECT_EQ(std::filesystem::file_size("VORT.OUT"), 0u);
}

// The files of the current folder, by name.
std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The text of the notice box on the screen of the last snapshot: its first line, without the
// blanks that pad it, when it is drawn as a notice (titled "Mensagem") in the form's colours,
// black on light grey, and not as a warning.
std::string NoticeLine() {
    if (SnapshotText(7, 10, 8) != "Mensagem") return "(no notice: \"" + SnapshotText(7, 10, 8) + "\" as its title)";
    if (SnapshotAttr(8, 13) != 0x70) return "(not in the form's colours: " + std::to_string(SnapshotAttr(8, 13)) + ")";
    std::string line = SnapshotText(8, 13, 63);
    return line.erase(line.find_last_not_of(' ') + 1);
}

TEST_F(LogTest, EveryPrintoutIsAddedToVortImpAfterItsStampAndTheBoxGivesItsRequestId) {
    // An entry with accents and degree signs: the spooler gets UTF-8 (° as C2 B0), the log stays
    // in code page 850 (° as F8), and VORT.IMP holds the printout as it was sent, after a line
    // with the date, the time and the spooler's request id.
    const std::string entry("Observação : 1\r\nLatirude   :  -22°54'00\"\r\n"_cp850);
    EXPECT_NE(entry.find("-22\xF8"
                         "54"),
              std::string::npos);
    const std::string printout = PageHeader + "Observação : 1\r\nLatirude   :  -22°54'00\"\r\n";
    EXPECT_NE(printout.find("-22\xC2\xB0"
                            "54"),
              std::string::npos);
    ArmSnapshots();
    WriteFile("VORT.OUT", entry);
    memory::SetTime({14, 5, 9, 0});
    memory::SetPrinterAnswer("request id is PDF-3 (1 file(s))\n", "");
    memory::PushPause(SnapshotPause);
    EXPECT_TRUE(PrintAnswered());
    EXPECT_EQ(NoticeLine(), "Enviado à impressora: pedido PDF-3"_cp850);
    EXPECT_EQ(memory::PrinterBytes(), printout);
    const std::string first = "=== Impressão de 05/03/1998 às 14:05:09, pedido PDF-3 ===\r\n" + printout;
    EXPECT_EQ(ReadFile("VORT.IMP"), first);
    EXPECT_EQ(ReadFile("VORT.OUT"), "");

    // A print that fails keeps VORT.IMP as it was, and leaves no part of a new one.
    WriteFile("VORT.OUT", "linha 2\r\n");
    memory::SetPrinter(memory::PrinterMode::Refuses);
    EXPECT_TRUE(PrintAnswered());
    EXPECT_EQ(ReadFile("VORT.IMP"), first);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"VORT.IMP", "VORT.OUT"}));

    // The next print that goes out is added after it, whole however long, with the id as lp says
    // it under pt_BR; a spooler that names no job leaves the stamp and the box without one.
    std::string lines;
    for (int i = 1; i <= 3000; ++i) lines += "linha " + std::to_string(i) + " do registro\r\n";
    WriteFile("VORT.OUT", lines);
    memory::SetPrinter(memory::PrinterMode::Works);
    memory::SetTime({9, 0, 0, 0});
    memory::SetPrinterAnswer("id de requisição é Sala_2-104 (1 arquivo(s))\n", "");
    memory::PushPause(SnapshotPause);
    EXPECT_TRUE(PrintAnswered());
    EXPECT_EQ(NoticeLine(), "Enviado à impressora: pedido Sala_2-104"_cp850);
    const std::string second =
        first + "=== Impressão de 05/03/1998 às 09:00:00, pedido Sala_2-104 ===\r\n" + Printout(lines);
    EXPECT_EQ(ReadFile("VORT.IMP"), second);
    WriteFile("VORT.OUT", "linha 3\r\n");
    memory::SetPrinterAnswer("", "");
    memory::PushPause(SnapshotPause);
    EXPECT_TRUE(PrintAnswered());
    EXPECT_EQ(NoticeLine(), "Enviado à impressora"_cp850);
    EXPECT_EQ(ReadFile("VORT.IMP"), second + "=== Impressão de 05/03/1998 às 09:00:01, sem número de pedido ===\r\n" +
                                        Printout("linha 3\r\n"));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"VORT.IMP", "VORT.OUT"}));
}

TEST_F(LogTest, APrintWhoseCopyCannotBeKeptKeepsTheLogAndSaysSo) {
    // A folder in the place of VORT.IMP: the printout goes out, but the log keeps its entries,
    // which are so never only on paper.
    const std::string log("linha 1\r\n");
    WriteFile("VORT.OUT", log);
    std::filesystem::create_directory("VORT.IMP");
    ArmSnapshots();
    memory::PushKey(Enter);  // the notice of the print
    memory::PushPause(SnapshotPause);
    memory::PushKey(Enter);
    PrintLog();
    EXPECT_EQ(memory::KeysLeft(), 0u);
    EXPECT_EQ(memory::PrintJobs(), 1);
    EXPECT_EQ(BoxLines(), testbox::Lines({"Impresso, mas não gravado em VORT.IMP nem removido de VORT.OUT"_cp850,
                                          "VORT.IMP é um diretório"_cp850}));
    EXPECT_EQ(ReadFile("VORT.OUT"), log);
}

}  // namespace
}  // namespace apptest
