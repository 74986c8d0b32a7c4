// Whole runs with position texts that are no packed value: the warning box, its colours, the
// field entered again with the text as typed, and nothing computed or logged until it is mended.
#include <initializer_list>

#include "app/flow.h"
#include "app_fixture.h"
#include "session_keys.h"
#include "tests/common/warning_box.h"
#include "toolkit/keyboard.h"

namespace apptest {
namespace {

using testlog::RunHeader;

// The answer to the warning box: when the keys first run out, the box is on screen; the
// snapshot takes it and the answer is pushed. When they run out again the run ends there.
std::uint16_t answer = Enter;
int observed = 0;
void AnswerTheBox() {
    if (observed++ > 0) return;
    TakeSnapshot();
    memory::PushKey(answer);
}

class RefusalTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        snapshot.fill(0);
        observed = 0;
        answer = Enter;
        memory::SetKeyObserver(AnswerTheBox);
        memory::PushKey(Enter);  // the built-in announcement
        memory::PushKey(AltN);
    }
    // Runs the program until its keys run out; the main screen stays for the test to read.
    static void RunUntilKeysRunOut() { EXPECT_THROW(RunVort(), memory::KeysExhausted); }
    // Expects the warning box of the form with its message, as the snapshot holds it.
    static void ExpectWarning(std::string_view message) {
        const testbox::WarningBox box = testbox::ReadWarningBox(snapshot.data());
        EXPECT_EQ(box.fault, "");
        EXPECT_EQ(box.lines, testbox::Lines({message}));
    }
};

TEST_F(RefusalTest, ALatitudeThatIsNoPackedValueIsRefusedAndEnteredAgainAsTyped) {
    struct Case {
        std::string_view typed;
        std::uint16_t answer;  // Ok or Esc: the latitude is entered again either way
    };
    const Case cases[] = {
        {"-22.9068", Enter},  // decimal degrees: 90 minutes
        {"-22.5460", Esc},    // 60 seconds
        {"-22.60", Enter},    // 60 minutes
        {"22S", Enter},      {"1.2.3", Esc},     {"-22 54", Enter},
        {"-", Enter},        {"-22,54,", Enter}, {"1e309", Enter},  // beyond the doubles
        {"-1e9", Esc},                                              // beyond any position
    };
    for (const auto& c : cases) {
        memory::PushText(c.typed);
        memory::PushKey(Enter);
        answer = c.answer;
        RunUntilKeysRunOut();
        SCOPED_TRACE(c.typed);
        ExpectWarning("Latitude inválida"_cp850);
        EXPECT_EQ(ActiveField(), 1);
        std::string shown(c.typed);
        shown.resize(12, ' ');
        EXPECT_EQ(FormText(15, 2, 12), shown);
        EXPECT_EQ(programState.observation.latitude, 0.0) << "nothing is stored";
        CloseMainScreen();
        EXPECT_EQ(ReadFile("VORT.OUT"), RunHeader) << "nothing is logged";
        TearDown();
        SetUp();
    }
}

TEST_F(RefusalTest, ALongitudeThatIsNoPackedValueIsRefusedAndEnteredAgainAsTyped) {
    memory::PushText("-22,54");
    memory::PushKey(Enter);
    memory::PushText("43.1260");
    memory::PushKey(Up);  // any key that leaves the field
    answer = Esc;
    RunUntilKeysRunOut();
    ExpectWarning("Longitude inválida"_cp850);
    EXPECT_EQ(ActiveField(), 2);
    EXPECT_EQ(FormText(15, 3, 12), "43.1260     ");
    EXPECT_EQ(programState.observation.longitude, 0.0);
    CloseMainScreen();
    EXPECT_EQ(ReadFile("VORT.OUT"), RunHeader);
}

TEST_F(RefusalTest, AnEmptiedFieldIsZero) {
    // The first observation stores a latitude other than 0; Alterar then empties the latitude
    // field and leaves the others. A 0 typed for the same point must give the same entry.
    for (const bool blanks : {false, true}) {
        SCOPED_TRACE(blanks ? "blanks typed over the field" : "the field erased");
        memory::PushText("-22.54");
        memory::PushKey(Enter);
        memory::PushText("-43.12");
        memory::PushKey(Enter);
        memory::PushText("15031996");
        memory::PushKey(AltA);
        // KeyBackspace opens the editor on -22.5400; eight more erase it.
        if (blanks) memory::PushText("   ");
        else
            for (int i = 0; i < 9; ++i) memory::PushKey(KeyBackspace);
        memory::PushKeys({Enter, Enter, Enter});
        PushObservation("0", "-43.12", "15031996");
        memory::PushKey(AltS);
        RunVort();
        EXPECT_EQ(observed, 0) << "a box was shown";
        // The header and three entries of six lines: the second (emptied) is the third (0 typed).
        const std::string log = ReadFile("VORT.OUT");
        const std::string entry("Latirude   :    0°00'00\"\r\n"_cp850);
        const auto second = log.find(entry);
        ASSERT_NE(second, std::string::npos) << log;
        const auto third = log.find(entry, second + 1);
        ASSERT_NE(third, std::string::npos) << log;
        EXPECT_EQ(log.substr(second, third - second), log.substr(third) + std::string("Observação : 1\r\n"_cp850));
        TearDown();
        SetUp();
    }
}

TEST_F(RefusalTest, TheMendedTextIsComputedAndLogged) {
    // The comma of "-22,54" is the decimal point; the refused "-43.1260" is mended by erasing
    // its last two digits. Ctrl-X on a refused text captures the screen and keeps the text.
    memory::PushText("-22,54");
    memory::PushKey(Enter);
    memory::PushText("-43.1260");
    memory::PushKeys({CtrlX, Enter, Enter, KeyBackspace, KeyBackspace, KeyBackspace, Enter});
    memory::PushText("15031996");
    memory::PushKey(AltS);
    RunVort();
    EXPECT_EQ(memory::KeysLeft(), 0u);
    EXPECT_EQ(ReadFile("VORT.SCR").substr(82 * 13 + 24, 8), "-43.1260");
    EXPECT_EQ(ReadFile("VORT.OUT"), RunHeader + testlog::CompleteRunEntry);
}

}  // namespace
}  // namespace apptest
