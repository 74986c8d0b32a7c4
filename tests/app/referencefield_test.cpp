// The form on the world's reference field (vort --model igrf): the banner's period, the dates it
// takes, the results at the reference calculator's points, and the log's entries that name the
// model, against the batch's lines for the same points.
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "app/flow.h"
#include "app/form.h"
#include "app_fixture.h"
#include "batch/batch.h"
#include "core/igrf.h"
#include "core/modelchoice.h"
#include "tests/common/number_text.h"
#include "tests/common/warning_box.h"

namespace apptest {
namespace {

// The reference points lie 5 km above the ellipsoid.
constexpr ModelChoice ReferenceField{ModelChoice::Igrf, 5000};
constexpr std::string_view ReferencePeriodRow =
    "Use-o para cálculos da declinação entre 01/01/1900 e 31/12/2029 (IGRF-14)"_cp850;

// The national data centre's calculator at 24 points over Brazil on 01/01/2010, 5 km up: whole
// degrees of latitude and longitude, the declination in degrees and its change in degrees a year,
// both to four decimals.
struct ReferencePoint {
    std::string latitude, longitude;
    double declination = 0, variation = 0;
};

std::vector<ReferencePoint> ReadReferencePoints() {
    std::ifstream file(VORT_CORE_FIXTURES "/igrf-reference-2010.csv");
    std::vector<ReferencePoint> points;
    std::string line;
    std::getline(file, line);  // the column names
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ';');) fields.push_back(field);
        if (fields.size() != 9 || fields[2] != "5" || fields[3] != "01/01/2010") continue;
        points.push_back({fields[0], fields[1], testnumber::Number(fields[7]), testnumber::Number(fields[8])});
    }
    return points;
}

// An angle as the form and the log write it ("-21°30'29\"", blanks in front), in degrees; NaN
// for any other text.
double DegreesOf(const std::string& text) {
    const std::regex angle(" *(-?)([0-9]+)" + std::string(testlog::Degree) + "([0-9]{2})'([0-9]{2})\"");
    std::smatch parts;
    if (!std::regex_match(text, parts, angle)) return std::nan("");
    const double magnitude = std::stoi(parts[2]) + std::stoi(parts[3]) / 60.0 + std::stoi(parts[4]) / 3600.0;
    return parts[1].length() > 0 ? -magnitude : magnitude;
}

std::string Unaligned(std::string text) { return text.erase(0, text.find_first_not_of(' ')); }

// An angle text as the log aligns it: its degree sign in the fifth column.
std::string Aligned(const std::string& text) { return std::string(4 - text.find(testlog::Degree), ' ') + text; }

// A screen row that holds a text from its first column.
std::string Row(std::string_view text) {
    std::string row(text);
    row.resize(80, ' ');
    return row;
}

// The batch's fields for a line computed by the reference field at the same height.
std::vector<std::string> BatchFields(const std::string& line) {
    BatchState state;
    state.headerPossible = false;
    state.settings.model = ReferenceField;
    const BatchLine batch = ReadBatchLine(line, 1, state);
    EXPECT_EQ(batch.kind, BatchLine::Computed) << batch.text;
    // The line in the tests' UTF-8 locale, in code page 850 as the log writes it.
    std::vector<std::string> fields;
    std::istringstream row(platform::Utf8ToCp850(batch.text));
    for (std::string field; std::getline(row, field, ';');) fields.push_back(field);
    return fields;
}

class ReferenceFieldTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Where the program looks for them: beside the test program, as beside vort.
        ASSERT_TRUE(LoadInstalledIgrf().Loaded());
    }
};

TEST_F(ReferenceFieldTest, GivesTheReferenceResultsAndTheBatchsTextsWithTheModelInEachEntry) {
    const std::vector<ReferencePoint> points = ReadReferencePoints();
    ASSERT_EQ(points.size(), 24u);
    memory::PushKey(Enter);  // the built-in announcement
    for (const ReferencePoint& p : points) PushObservation(p.latitude, p.longitude, "01012010");
    EXPECT_THROW(RunVort(ReferenceField), memory::KeysExhausted);
    // The last point's results on the screen, and the banner above the main window.
    const std::string declinationShown = memory::TextAt(28, 17, 15), variationShown = memory::TextAt(28, 18, 15);
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(memory::RowText(row), Row(BannerTexts[static_cast<std::size_t>(row - 1)]));
    EXPECT_EQ(memory::RowText(5), Row(ReferencePeriodRow));
    CloseMainScreen();

    const std::vector<std::string> lines = testlog::LogLines(ReadFile("VORT.OUT"));
    ASSERT_EQ(lines.size(), 1 + 7 * points.size());
    EXPECT_EQ(lines[0] + "\r\n", testlog::RunHeader);
    const std::string label(testlog::DeclinationLabel), between(testlog::VariationLabel);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ReferencePoint& p = points[i];
        SCOPED_TRACE(p.latitude + " " + p.longitude);
        const auto entry = lines.begin() + static_cast<std::ptrdiff_t>(1 + 7 * i);
        const std::vector<std::string> batch = BatchFields(p.latitude + ";" + p.longitude + ";01/01/2010");
        ASSERT_EQ(batch.size(), 10u);
        EXPECT_EQ(entry[0], "Observação : 1"_cp850);
        EXPECT_EQ(entry[1], "Latirude   : " + Aligned(p.latitude + std::string(testlog::Degree) + "00'00\""));
        EXPECT_EQ(entry[2], "Longitude  : " + Aligned(p.longitude + std::string(testlog::Degree) + "00'00\""));
        EXPECT_EQ(entry[3], "Data       : 01/01/2010");
        EXPECT_EQ(entry[4], "Modelo     : IGRF-14");
        EXPECT_EQ(entry[6], "");
        // Line 6: the declination, then the annual variation.
        ASSERT_EQ(entry[5].substr(0, label.size()), label);
        const std::size_t split = entry[5].find(between);
        ASSERT_NE(split, std::string::npos);
        const std::string declination = entry[5].substr(label.size(), split - label.size());
        const std::string variation = entry[5].substr(split + between.size());
        // The reference rounds to 0.18"; it and IGRF-14 part by up to 0.8", and the form rounds
        // to the second. At the ground instead of 5 km up the declination moves by a minute or
        // more, by the regional model by several.
        EXPECT_NEAR(DegreesOf(declination), p.declination, 0.0005) << declination;
        EXPECT_NEAR(DegreesOf(variation), p.variation, 0.0005) << variation;
        EXPECT_EQ(Unaligned(declination), batch[6]);
        EXPECT_EQ(Unaligned(variation), batch[7]);
        // The result lines show the log's texts, in areas of 15 columns.
        if (i + 1 == points.size()) {
            EXPECT_EQ(declinationShown, declination + std::string(15 - declination.size(), ' '));
            EXPECT_EQ(variationShown, variation + std::string(15 - variation.size(), ' '));
        }
    }
}

TEST_F(ReferenceFieldTest, TodayIsTheDatesStartAndTheEntryIsPrintedWithItsModel) {
    memory::SetDate({2027, 1, 4});  // after the regional model's period
    memory::PushKeys({Enter, AltN});
    memory::PushText("-21\r-45\r\r");       // Enter leaves the date as the form shows it
    memory::PushKeys({AltI, Enter, AltS});  // Enter answers the notice of the print
    RunVort(ReferenceField);
    EXPECT_EQ(memory::KeysLeft(), 0u);
    const std::vector<std::string> lines = testlog::LogLines(memory::PrinterBytes());
    ASSERT_GE(lines.size(), 11u) << memory::PrinterBytes();
    EXPECT_EQ(lines[3], "---------- 04/01/2027 --------------------");
    EXPECT_EQ(lines[7], "Data       : 04/01/2027");
    EXPECT_EQ(lines[8], "Modelo     : IGRF-14");
    const std::vector<std::string> batch = BatchFields("-21;-45;04/01/2027");
    const std::string label(testlog::DeclinationLabel), between(testlog::VariationLabel);
    ASSERT_EQ(batch.size(), 10u);
    EXPECT_EQ(lines[9], platform::Cp850ToUtf8(label + Aligned(batch[6]) + between + Aligned(batch[7])));
    EXPECT_EQ(ReadFile("VORT.OUT"), "") << "printed, the log is emptied";
    // The banner is what stays once the run has ended.
    EXPECT_EQ(memory::RowText(5), Row(ReferencePeriodRow));
}

class ReferenceFormTest : public ReferenceFieldTest {
  protected:
    void SetUp() override {
        ReferenceFieldTest::SetUp();
        InitToolkit();
        BuildMainScreen();
    }
    void TearDown() override {
        CloseMainScreen();
        ReferenceFieldTest::TearDown();
    }
};

TEST_F(ReferenceFormTest, TakesTheDatesOfItsPeriodAndGivesTheSameBoxOutsideIt) {
    struct Case {
        std::string_view typed;
        PackedDate date;
        bool accepted;
    };
    const Case cases[] = {
        {"01011900", PackDate(1, 1, 1900), true},   {"31121899", PackDate(31, 12, 1899), false},
        {"31122029", PackDate(31, 12, 2029), true}, {"01012030", PackDate(1, 1, 2030), false},
        {"31122000", PackDate(31, 12, 2000), true},  // beyond the regional model's period
        {"30121989", PackDate(30, 12, 1989), true},
    };
    ArmSnapshots();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Observation observation{-0.4, -0.8, PackDate(5, 3, 1998)};
        snapshot.fill(0);
        memory::PushText("\r\r");
        memory::PushText(c.typed);
        // A refused date: the box, answered with Esc, and the date field again, where a date of
        // the period is typed.
        if (!c.accepted) {
            memory::PushPause(SnapshotPause);
            memory::PushKey(Esc);
            memory::PushText("15032026");
        }
        EXPECT_TRUE(EditObservation(observation, ReferenceField));
        EXPECT_EQ(memory::KeysLeft(), 0u);
        EXPECT_EQ(observation.date, c.accepted ? c.date : PackDate(15, 3, 2026));
        if (!c.accepted) {
            const testbox::WarningBox box = testbox::ReadWarningBox(snapshot.data());
            EXPECT_EQ(box.fault, "");
            EXPECT_EQ(box.lines, testbox::Lines({"Data fora dos limites"}));
        }
    }
}

}  // namespace
}  // namespace apptest
