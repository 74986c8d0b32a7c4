// The form: reading numbers, the sign rules, the limit boxes, moving between fields, Esc,
// Ctrl-X and the result lines.
#include <cfloat>
#include <clocale>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>

#include "app/flow.h"
#include "app/form.h"
#include "app_fixture.h"
#include "core/angles.h"
#include "core/calendar.h"
#include "core/observation.h"
#include "tests/common/warning_box.h"
#include "toolkit/screen.h"

namespace apptest {
namespace {

constexpr double Degree = std::numbers::pi / 180;

constexpr std::optional<double> NoNumber = std::nullopt;

TEST(ReadNumber, FollowsTheNumberGrammarWithAPointOrAComma) {
    struct Case {
        std::string_view text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"-22.54", -22.54},
        {"-22,54", -22.54},
        {"   12.5", 12.5},
        {"12.5  ", 12.5},
        {"+3", 3},
        {"-.5", -0.5},
        {",5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"2.5E-2", 0.025},
        {"2,5E-2", 0.025},
        {"0", 0},
        {"", NoNumber},
        {"   ", NoNumber},
        {"12 .5", NoNumber},
        {"- 5", NoNumber},
        {"1e", NoNumber},
        {"e5", NoNumber},
        {".", NoNumber},
        {",", NoNumber},
        {"-", NoNumber},
        {"+", NoNumber},
        {"--1", NoNumber},
        {"1.2.3", NoNumber},
        {"1,2,3", NoNumber},
        {"1.2,3", NoNumber},
        {"0x10", NoNumber},
        {"22S", NoNumber},
        {"inf", NoNumber},
        {"-infinity", NoNumber},
        {"nan", NoNumber},
        {"1e999", DBL_MAX},
        {"-1e999", -DBL_MAX},
        {"1e-999", 0},
        {"0.0000000001e-400", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << "text \"" << c.text << "\"";
}

TEST(ReadNumber, ReadsNoFurtherThanTheText) {
    const char digits[] = "12345";
    EXPECT_EQ(ReadNumber(std::string_view(digits, 2)), 12);
    EXPECT_EQ(ReadNumber(std::string_view(digits, 0)), NoNumber);
    EXPECT_DOUBLE_EQ(ReadNumber(std::string(300, '9')).value_or(0), 1e300);
}

TEST(ReadPackedAngle, TakesOnlyMinutesAndSecondsBelowSixtyInMagnitudesBelow1e9) {
    struct Case {
        std::string_view text;
        bool taken;
    };
    const Case cases[] = {
        {"10.5959", true},  {"10.59599999", true},  {"-22.54", true},    {"10.29", true},     {"7.0503", true},
        {"0,5959", true},   {"1059.59e-2", true},   {"0.0000005", true}, {"10.6", false},     {"10.60", false},
        {"10.2960", false}, {"10.296", false},      {"-22.9068", false}, {"-22,9068", false}, {"0.60e1", true},
        {"1.06e1", false},  {"5960e-4", false},     {"abc", false},      {"", false},         {"999999999.5959", true},
        {"1e9", false},     {"-1000000000", false}, {"1e308", false},    {"-1e309", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadPackedAngle(c.text).has_value(), c.taken) << c.text;
}

TEST(Numbers, AreWrittenAndReadWithAFullStopInTheUsersLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "pt_BR.UTF-8"))
        GTEST_SKIP() << "the locale pt_BR.UTF-8 is not installed (tools/install-deps.sh generates it)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the locale's own decimal mark";
    EXPECT_EQ(AngleText(-(22 + 54 / 60.0) * Degree, 4), " -22°54'00\""_cp850);
    EXPECT_EQ(AngleText(-13.990855321 * Degree, 6), " -13°59'27.08\""_cp850);
    EXPECT_EQ(EntryText(-(22 + 54 / 60.0)), "-22.9000");
    EXPECT_EQ(FixedText(-22.54, 4), "-22.5400");
    EXPECT_EQ(ReadNumber("-22.54"), -22.54);
    EXPECT_EQ(ReadNumber("-22,54"), -22.54);
    std::setlocale(LC_ALL, previous.c_str());
}

// The observation the form edits: position 0 and today's date at the start of each test.
Observation observation;

class FormTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        InitToolkit();
        observation = Observation{.date = Today()};  // 05/03/1998 on the memory machine
        BuildMainScreen();
    }
    void TearDown() override {
        CloseMainScreen();
        AppTest::TearDown();
    }

    // Runs the entry loop on the keys and answers, and tells which field it waits in when
    // they have run out.
    static int FieldAfter(std::initializer_list<std::uint16_t> keys) {
        ClearForm(observation);  // no field is left in the active colour by an earlier run
        memory::PushKeys(keys);
        EXPECT_THROW(EditObservation(observation), memory::KeysExhausted);
        return ActiveField();
    }

    static void PushPosition(std::string_view latitude, std::string_view longitude) {
        memory::PushText(latitude);
        memory::PushKey(Enter);
        memory::PushText(longitude);
        memory::PushKey(Enter);
    }
};

TEST_F(FormTest, MainScreenLabelsAndMenuBar) {
    EXPECT_EQ(memory::TextAt(11, 10, 22), " Declinação Magnética "_cp850);
    EXPECT_EQ(FormText(2, 2, 12), "Latitude  : "_cp850);
    EXPECT_EQ(FormText(2, 3, 12), "Longitude : "_cp850);
    EXPECT_EQ(FormText(2, 4, 12), "Data      : "_cp850);
    EXPECT_EQ(FormText(2, 6, 17), "Declinação     : "_cp850);
    EXPECT_EQ(FormText(2, 7, 17), "Variação Anual : "_cp850);
    EXPECT_EQ(memory::AttrAt(ScreenColumnOf(2), ScreenRowOf(6)), 0x70);
    EXPECT_EQ(memory::CharAt(10, 20), 0xC3);  // the divider's T-pieces on interior row 9
    EXPECT_EQ(memory::CharAt(53, 20), 0xB4);
    EXPECT_EQ(memory::TextAt(13, 21, 37), "[Novo]  [Alterar]  [Imprimir]  [Sair]");
}

TEST_F(FormTest, SignRulesOfLatitudeAndLongitude) {
    // Each value is typed and its field left with Enter; Esc in the next field ends the form.
    struct Case {
        int field;
        std::string_view typed;
        double degrees;  // what the state holds afterwards
    };
    const Case cases[] = {
        {1, "8", -8},                // beyond the northern limit: taken as south
        {1, "7.59", 7 + 59 / 60.0},  // within it: north
        {1, "-5", -5},
        {1, "40", -40},  // refused later, whatever the sign
        {1, "-40", -40},
        {1, "-23,5", -(23 + 50 / 60.0)},  // a decimal comma is the decimal point
        {2, "45", -45},                   // always west
        {2, "-45", -45},
        {2, "43.12", -(43 + 12 / 60.0)},
    };
    for (const auto& c : cases) {
        observation.latitude = observation.longitude = 1 * Degree;
        if (c.field == 2) memory::PushKey(Enter);
        memory::PushText(c.typed);
        memory::PushKeys({Enter, Esc});
        EXPECT_FALSE(EditObservation(observation));
        const double stored = c.field == 1 ? observation.latitude : observation.longitude;
        EXPECT_NEAR(stored / Degree, c.degrees, 1e-9) << "field " << c.field << " typed " << c.typed;
    }
}

TEST_F(FormTest, TheTextTheFormShowedStandsForTheStoredValue) {
    // The editor gives back the field's text as it was before the typing on Esc, and a text
    // typed back to what the form showed is the same text: neither rounds the stored
    // 1°00'01.23456" to the 1°00'01" shown, nor refuses the 60" that 13°59'59.99" shows.
    struct Case {
        double seconds;
        std::initializer_list<std::uint16_t> keys;
    };
    const Case cases[] = {
        {1.23456, {'5', Esc}},
        {1.23456, {KeyEnd, KeyBackspace, '1', Enter, Esc}},
        {13 * 3600 + 59 * 60 + 59.99, {KeyEnd, KeyBackspace, '0', Enter, Esc}},
    };
    for (const auto& c : cases) {
        observation.latitude = (1 + c.seconds / 3600) * Degree;
        memory::PushKeys(c.keys);
        EXPECT_FALSE(EditObservation(observation));
        EXPECT_EQ(observation.latitude, (1 + c.seconds / 3600) * Degree) << c.seconds;
    }
}

TEST_F(FormTest, LimitBoxesAndWhereTheEntryResumes) {
    struct Case {
        std::string_view latitude, longitude;
        std::initializer_list<std::uint16_t> answers;  // one per box shown
        int resumesAt;
    };
    const Case cases[] = {
        {"0", "0", {Enter}, 2},  // latitude 0 passes, longitude 0 is refused
        {"0", "0", {Esc}, 3},
        {"-40", "45", {Enter}, 1},
        {"-40", "45", {'o'}, 1},
        {"40", "45", {Esc}, 2},
        {"-5", "76", {Enter}, 2},
        {"-5", "19.59", {Esc}, 3},
        {"-40", "10", {Enter, Enter}, 2},  // both refused: the second answer decides
        {"-40", "10", {Enter, Esc}, 3},
        {"-40", "10", {Esc, Enter}, 2},
    };
    for (const auto& c : cases) {
        PushPosition(c.latitude, c.longitude);
        memory::PushKey(Enter);  // leaves the date field
        EXPECT_EQ(FieldAfter(c.answers), c.resumesAt) << c.latitude << " / " << c.longitude;
    }
}

TEST_F(FormTest, PositionLimitsHoldToTheSecond) {
    // Values that straddle each limit, a second apart in packed DMS.
    constexpr int Accepted = 0;  // else the field whose box is shown, answered with Ok
    struct Case {
        std::string_view latitude, longitude;
        double latitudeDegrees, longitudeDegrees;  // what the state holds afterwards
        int resumesAt;
    };
    const double south = 35 + 59 / 60.0, north = 7 + 59 / 60.0, east = 20, west = 74 + 59 / 60.0;
    const Case cases[] = {
        {"-35.5956", "43", -(south + 56 / 3600.0), -43, Accepted},
        {"-35.5957", "43", -(south + 57 / 3600.0), -43, 1},
        {"35.5956", "43", -(south + 56 / 3600.0), -43, Accepted},  // south by the sign rule
        {"35.5957", "43", -(south + 57 / 3600.0), -43, 1},
        {"7.5933", "43", north + 33 / 3600.0, -43, Accepted},
        {"7.5934", "43", -(north + 34 / 3600.0), -43, Accepted},  // beyond the north: south
        {"-7.5934", "43", -(north + 34 / 3600.0), -43, Accepted},
        {"-22", "20.0008", -22, -(east + 8 / 3600.0), Accepted},
        {"-22", "-20.0007", -22, -(east + 7 / 3600.0), 2},
        {"-22", "74.5940", -22, -(west + 40 / 3600.0), Accepted},
        {"-22", "-74.5941", -22, -(west + 41 / 3600.0), 2},
    };
    for (const auto& c : cases) {
        PushPosition(c.latitude, c.longitude);
        memory::PushKey(Enter);  // leaves the date field
        if (c.resumesAt == Accepted) EXPECT_TRUE(EditObservation(observation)) << c.latitude << " / " << c.longitude;
        else EXPECT_EQ(FieldAfter({Enter}), c.resumesAt) << c.latitude << " / " << c.longitude;
        EXPECT_NEAR(observation.latitude / Degree, c.latitudeDegrees, 1e-9) << c.latitude;
        EXPECT_NEAR(observation.longitude / Degree, c.longitudeDegrees, 1e-9) << c.longitude;
    }
}

TEST_F(FormTest, BoxesSayWhatIsOutOfLimits) {
    struct Case {
        std::string_view toTheBox;
        std::string_view afterIt;  // the box answered with Esc, then out of the form
        std::string_view message;
    };
    const Case cases[] = {
        {"-40\r45\r\r", "\x1b\x1b", "Latitude fora dos limites"},
        {"-5\r10\r\r", "\x1b\x1b", "Longitude fora dos limites"},
        // The date stays refused until one within the period is typed; then the longitude 0
        // is refused, and Esc in the date field ends the entry.
        {"\r\r01012001",
         "\x1b"
         "01011995\x1b\x1b",
         "Data fora dos limites"},
    };
    ArmSnapshots();
    for (const auto& c : cases) {
        observation.latitude = observation.longitude = 0;
        observation.date = Today();
        memory::PushText(c.toTheBox);
        memory::PushPause(SnapshotPause);
        memory::PushText(c.afterIt);
        EXPECT_FALSE(EditObservation(observation));
        EXPECT_EQ(memory::KeysLeft(), 0u);
        const testbox::WarningBox box = testbox::ReadWarningBox(snapshot.data());
        EXPECT_EQ(box.fault, "") << c.message;
        EXPECT_EQ(box.lines, testbox::Lines({c.message}));
    }
}

TEST_F(FormTest, DatesOutsideThePeriodAreEnteredAgainWhateverTheAnswer) {
    struct Case {
        std::string_view date;
        bool accepted;
    };
    const Case cases[] = {
        {"30121989", false}, {"31121989", true}, {"30122000", true}, {"31122000", false}, {"01011980", false},
    };
    for (const auto& c : cases) {
        for (const std::uint16_t answer : {Enter, Esc}) {
            observation.latitude = -5 * Degree;
            observation.longitude = -45 * Degree;
            observation.date = Today();
            memory::PushKeys({Enter, Enter});
            memory::PushText(c.date);
            if (c.accepted) {
                EXPECT_TRUE(EditObservation(observation)) << c.date;
                continue;
            }
            EXPECT_EQ(FieldAfter({answer}), 3) << c.date;
        }
    }
}

TEST_F(FormTest, EscInTheDateFieldWithADateOutsideThePeriodDoesNotEndTheEntry) {
    observation.date = PackDate(1, 1, 2001);  // as a clock after the period gives it
    EXPECT_EQ(FieldAfter({Up, Esc, Enter}), 3);
}

TEST_F(FormTest, UpDownAndEnterMoveBetweenFields) {
    struct Case {
        std::initializer_list<std::uint16_t> keys;
        int field;
    };
    const Case cases[] = {
        {{}, 1},
        {{Up}, 3},
        {{Enter}, 2},
        {{Down}, 2},
        {{Enter, Enter}, 3},
        {{Enter, Up}, 1},
        {{Up, Down}, 1},
        {{Down, Down, Down}, 1},
        {{Enter, Enter, Up}, 2},
        {{Tab}, 1},
        {{F1}, 1},
        {{Enter, Tab}, 2},
        {{Enter, Enter, Tab}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(FieldAfter(c.keys), c.field) << "after " << c.keys.size() << " keys";
}

TEST_F(FormTest, EscEndsTheEntryFromEveryField) {
    const std::initializer_list<std::uint16_t> cases[] = {{Esc}, {Enter, Esc}, {Enter, Enter, Esc}, {Up, Esc}};
    for (const auto& keys : cases) {
        memory::PushKeys(keys);
        EXPECT_FALSE(EditObservation(observation));
        EXPECT_EQ(memory::KeysLeft(), 0u);
    }
}

TEST_F(FormTest, FieldLeftWithoutChangeKeepsTheStoredValue) {
    // 1.23456 seconds of arc more than 4 decimals of the packed value can show.
    observation.latitude = -(10 + 1.23456 / 3600) * Degree;
    const double before = observation.latitude;
    memory::PushKeys({Enter, Esc});
    EXPECT_FALSE(EditObservation(observation));
    EXPECT_EQ(observation.latitude, before);
}

TEST_F(FormTest, ZeroLongitudeShowsWithoutSign) {
    // A typed 0 is made west, a negative zero; the field shows it as 0.0000 all the same.
    memory::PushKeys({Enter, '0', Enter, Enter});
    EXPECT_EQ(FieldAfter({Enter}), 2);
    EXPECT_EQ(FormText(15, 3, 12), "0.0000      ");
}

TEST_F(FormTest, CtrlXCapturesTheScreenFromAPositionFieldAndStaysThere) {
    struct Case {
        std::initializer_list<std::uint16_t> keys;
        int field;
        bool captured;
        double latitudeDegrees;
    };
    const Case cases[] = {
        {{CtrlX}, 1, true, 0},
        {{Enter, CtrlX}, 2, true, 0},
        {{'1', CtrlX}, 1, true, 1},  // with a change: the value is stored, then the capture
        {{Enter, Enter, CtrlX}, 3, false, 0},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("VORT.SCR");
        observation.latitude = 0;
        EXPECT_EQ(FieldAfter(c.keys), c.field);
        EXPECT_EQ(std::filesystem::exists("VORT.SCR"), c.captured);
        EXPECT_NEAR(observation.latitude, c.latitudeDegrees * Degree, 1e-12);
    }
}

TEST_F(FormTest, ResultLinesShowBothValuesOrBlankBoth) {
    ShowResults({-21.026883703 * Degree, -0.091901441 * Degree});
    EXPECT_EQ(FormText(18, 6, 11), " -21°01'37\""_cp850);
    EXPECT_EQ(FormText(18, 7, 11), "  -0°05'31\""_cp850);
    // A declination of exactly 0 blanks both lines, whatever the variation.
    ShowResults({0, -0.5 * Degree});
    EXPECT_EQ(FormText(18, 6, 15), std::string(15, ' '));
    EXPECT_EQ(FormText(18, 7, 15), std::string(15, ' '));
    EXPECT_EQ(memory::AttrAt(ScreenColumnOf(32), ScreenRowOf(7)), 0x70);
}

}  // namespace
}  // namespace apptest
