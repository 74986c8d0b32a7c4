// Whole runs of the program on the memory machine: keys in; the screen, the log and the
// printer out.
#include "app/flow.h"
#include "app/startup.h"
#include "app_fixture.h"
#include "menubar/menubar.h"
#include "tests/common/log_text.h"

namespace apptest {
namespace {

using testlog::CompleteRunEntry;
using testlog::RunHeader;

class SessionTest : public AppTest {
  protected:
    // Runs the program until its keys run out at the menu, then closes the main screen as
    // Sair would; the screen of the menu is kept for the test to read.
    std::vector<std::uint8_t> RunUntilKeysRunOut() {
        EXPECT_THROW(RunVort(), memory::KeysExhausted);
        const std::uint8_t* cells = platform::ScreenMemory();
        std::vector<std::uint8_t> screen(cells, cells + 4000);
        CloseMainScreen();
        return screen;
    }
    static std::string TextOf(const std::vector<std::uint8_t>& screen, int column, int row, int count) {
        return testscreen::SavedScreenText(screen.data(), column, row, count);
    }
};

TEST_F(SessionTest, CompleteRunShowsTheResultsAndLogsTheEntry) {
    memory::PushKey(Enter);  // the built-in announcement
    PushObservation("-22.54", "-43.12", "15031996");
    const auto screen = RunUntilKeysRunOut();
    EXPECT_EQ(TextOf(screen, 25, 13, 12), "-22.54      ");  // as typed
    EXPECT_EQ(TextOf(screen, 25, 14, 12), "-43.12      ");
    EXPECT_EQ(TextOf(screen, 25, 15, 10), "15/03/1996");
    EXPECT_EQ(TextOf(screen, 28, 17, 15), " -21°01'37\"    "_cp850);
    EXPECT_EQ(TextOf(screen, 28, 18, 15), "  -0°05'31\"    "_cp850);
    EXPECT_EQ(ReadFile("VORT.OUT"), RunHeader + CompleteRunEntry);

    // The banner is what remains once the main screen is closed.
    for (int row = 1; row <= 5; ++row) {
        std::string banner(BannerTexts[static_cast<std::size_t>(row - 1)]);
        banner.resize(80, ' ');
        EXPECT_EQ(memory::RowText(row), banner);
    }
    for (int row = 6; row <= 25; ++row) EXPECT_EQ(memory::RowText(row), std::string(80, ' ')) << row;
}

TEST_F(SessionTest, SairEndsTheRunWithTheBannerOnScreen) {
    memory::PushKeys({Enter, Esc, AltS});  // Esc at the menu does nothing
    RunVort();
    EXPECT_EQ(memory::KeysLeft(), 0u);
    EXPECT_EQ(memory::TextAt(1, 5, 63), BannerTexts[4]);
    EXPECT_EQ(memory::RowText(21), std::string(80, ' '));
    EXPECT_EQ(ReadFile("VORT.OUT"), RunHeader);
    EXPECT_EQ(platform::HeapInUse(), 0u) << "the menu bar and the main window are given back";
}

TEST_F(SessionTest, TwoRunsInOneFolderKeepEveryHeaderAndEntry) {
    // The first run accepts the same observation twice (Novo, then Alterar with Enter on each
    // field); the second computes nothing.
    memory::PushKey(Enter);
    PushObservation("-22.54", "-43.12", "15031996");
    memory::PushKeys({AltA, Enter, Enter, Enter, AltS});
    RunVort();
    memory::Reset();
    programState = ProgramState{};
    memory::PushKeys({Enter, AltS});
    RunVort();
    EXPECT_EQ(ReadFile("VORT.OUT"), RunHeader + CompleteRunEntry + CompleteRunEntry + RunHeader);
}

TEST_F(SessionTest, AnAbandonedObservationWritesNothingAndLeavesTheResultsBlank) {
    memory::PushKey(Enter);
    PushObservation("-22.54", "-43.12", "15031996");
    memory::PushKeys({AltA, '-', '5', Esc});
    const auto screen = RunUntilKeysRunOut();
    EXPECT_EQ(TextOf(screen, 28, 17, 15), std::string(15, ' '));
    EXPECT_EQ(TextOf(screen, 28, 18, 15), std::string(15, ' '));
    EXPECT_EQ(ReadFile("VORT.OUT"), RunHeader + CompleteRunEntry);
}

TEST_F(SessionTest, NovoKeepsTheDateOfThePreviousObservation) {
    memory::PushKey(Enter);
    PushObservation("-22.54", "-43.12", "15031996");
    memory::PushKeys({AltN, '-', '5', Enter, '4', '5', Enter, Enter, AltN});
    const auto screen = RunUntilKeysRunOut();
    // The form cleared for the third observation: latitude waiting at 0, longitude blank.
    EXPECT_EQ(TextOf(screen, 25, 13, 12), "0.0000      ");
    EXPECT_EQ(TextOf(screen, 24, 14, 18), std::string(18, ' '));
    EXPECT_EQ(TextOf(screen, 25, 15, 10), "15/03/1996");
    const std::string log = ReadFile("VORT.OUT");
    EXPECT_EQ(log.substr(0, RunHeader.size()), RunHeader);
    EXPECT_NE(log.find("Data       : 15/03/1996\r\n", RunHeader.size() + CompleteRunEntry.size()), std::string::npos);
}

// Novo sets the longitude to 0 as well as the latitude: a new latitude with the longitude left
// untouched is refused at the longitude's limit, and no stale longitude reaches the log.
TEST_F(SessionTest, NovoResetsTheLongitudeToo) {
    memory::PushKey(Enter);
    PushObservation("-22.54", "-43.12", "15031996");
    memory::PushKeys({AltN, '-', '5', Enter, Enter, Enter});
    // The box is read where the keys run out, then answered, and the form left with Esc.
    static std::string boxLine;
    boxLine.clear();
    memory::SetKeyObserver([] {
        if (!boxLine.empty()) return;
        boxLine = memory::TextAt(8, 13, 26);
        memory::PushKeys({Enter, Esc});
    });
    RunUntilKeysRunOut();
    EXPECT_EQ(boxLine, "Longitude fora dos limites");
    EXPECT_EQ(ReadFile("VORT.OUT"), RunHeader + CompleteRunEntry);
}

TEST_F(SessionTest, AlterarBeforeAnyObservationShowsZeroAndToday) {
    memory::PushKeys({Enter, AltA, Enter, Enter});
    EXPECT_THROW(RunVort(), memory::KeysExhausted);
    EXPECT_EQ(memory::TextAt(25, 13, 12), "0.0000      ");
    EXPECT_EQ(memory::TextAt(25, 14, 12), "0.0000      ");
    EXPECT_EQ(memory::TextAt(25, 15, 10), "05/03/1998");
    CloseMainScreen();
}

TEST_F(SessionTest, ImprimirPrintsAndTheNextEntryStartsTheEmptiedLog) {
    memory::PushKey(Enter);
    PushObservation("-22.54", "-43.12", "15031996");
    memory::PushKeys({AltI, Enter});  // Enter answers the notice of the print
    PushObservation("-22.54", "-43.12", "15031996");
    memory::PushKey(AltS);
    RunVort();
    EXPECT_EQ(memory::KeysLeft(), 0u);
    EXPECT_EQ(memory::PrintJobs(), 1);
    // The printout reaches the spooler in UTF-8.
    EXPECT_NE(memory::PrinterBytes().find("\r\n\r\n" + RunHeader +
                                          "Observação : 1\r\n"
                                          "Latirude   :  -22°54'00\"\r\n"),
              std::string::npos);
    EXPECT_EQ(memory::PrinterBytes().find('\f'), std::string::npos);
    EXPECT_EQ(ReadFile("VORT.OUT"), CompleteRunEntry);
}

// Two logs joined with cat, the first ended by a character 26: a print gives what precedes it and
// removes only that; what follows stays at the head of the log byte for byte, with the run's
// header after it, wherever the character lies. One that nothing follows is an end mark, which
// the run's header takes the place of.
TEST_F(SessionTest, AJoinedLogPrintsWhatPrecedesItsCharacter26AndKeepsWhatFollows) {
    const auto entry = [](std::string_view date, std::string_view latitude) {
        return "---------- " + std::string(date) + " --------------------\r\n" +
               std::string("Observação : 1\r\nLatirude   :  "_cp850) + std::string(latitude) + "\r\n";
    };
    const std::string old = entry("05/03/1998", "-22°54'00\""_cp850);
    const std::string later = entry("20/05/1998", "-15°47'00\""_cp850);
    std::string threeOld, fourLater, twentyOld;
    for (int i = 0; i < 3; ++i) threeOld += old;
    for (int i = 0; i < 4; ++i) fourLater += later;
    for (int i = 0; i < 20; ++i) twentyOld += old;
    struct Case {
        const char* what;
        std::string before, after;
    };
    const Case cases[] = {
        {"the character 26 far from the end", threeOld, fourLater},
        {"twenty entries before it, over a page", twentyOld, fourLater},
        {"within the last 128 bytes", threeOld, later},
        {"an end mark", threeOld, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memory::Reset();
        programState = ProgramState{};
        WriteFile("VORT.OUT", c.before + "\x1a" + c.after);
        memory::PushKeys({Enter, AltI, Enter, AltS});
        RunVort();
        EXPECT_EQ(memory::KeysLeft(), 0u);
        const std::string printed = c.after.empty() ? c.before + RunHeader : c.before;
        EXPECT_EQ(memory::PrinterBytes(), testlog::Printout(testlog::LogLines(printed)));
        EXPECT_EQ(ReadFile("VORT.OUT"), c.after.empty() ? "" : c.after + RunHeader);
    }
}

TEST_F(SessionTest, CtrlXWritesTheMainScreenWithItsShades) {
    memory::PushKeys({Enter, AltN, CtrlX});
    RunUntilKeysRunOut();
    const std::string capture = ReadFile("VORT.SCR");
    ASSERT_EQ(capture.size(), 2050u);
    auto line = [&](int row) { return capture.substr(static_cast<std::size_t>(row - 1) * 82, 80); };
    std::string first(BannerTexts[0]);
    first.resize(80, ' ');
    EXPECT_EQ(line(1), first);
    const std::string shade(1, static_cast<char>(178));
    // Screen row 13: the frame, then the form's row in black on grey, its blanks shaded: the
    // label, and the field as the editor leaves it when Ctrl-X ends it.
    std::string expected =
        std::string(9, ' ') + "\xB3" + shade + "Latitude" + shade + shade + ":" + shade + shade + "0.0000";
    for (int column = 31; column <= 52; ++column) expected += shade;
    expected += "\xB3" + std::string(27, ' ');
    EXPECT_EQ(line(13), expected);
}

}  // namespace
}  // namespace apptest
