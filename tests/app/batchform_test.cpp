// Many points at once against one: the batch's lines against the form's own screen, log and
// warnings for the same points.
#include <initializer_list>
#include <numbers>
#include <vector>

#include "app/flow.h"
#include "app_fixture.h"
#include "batch/batch.h"
#include "batch/batchstream.h"
#include "core/observation.h"
#include "tests/common/number_text.h"
#include "tests/common/warning_box.h"

namespace apptest {
namespace {

using testnumber::Number;

// The value of a log line after its 13-character label, without the blanks that align it.
std::string LogValue(const std::string& log, int line, std::size_t from = 13, std::size_t count = std::string::npos) {
    std::size_t start = 0;
    for (int i = 0; i < line; ++i) start = log.find("\r\n", start) + 2;
    std::string value = log.substr(start + from, std::min(count, log.find("\r\n", start) - start - from));
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

// The form's answer for a point: the log's entry, or the warning the first box said.
struct FormAnswer {
    std::string log;                     // VORT.OUT after the run
    std::string warning;                 // the first box's message
    std::string declination, variation;  // the result lines, without their leading blanks
};

std::string Unaligned(std::string text) { return text.erase(0, text.find_first_not_of(' ')); }

// The keys of a point, field by field: each is given when the keys run out, until a box stands
// on the screen or none are left. The screen is taken each time until a box is seen; the box is
// then answered, so that the run ends with only the main screen open.
std::vector<std::string> fieldKeys;
bool boxSeen = false;
void NextFieldKeys() {
    if (boxSeen) return;
    TakeSnapshot();
    if (testbox::WarningBoxShown(snapshot.data())) {
        boxSeen = true;
        memory::PushKey(Enter);
        return;
    }
    if (fieldKeys.empty()) return;
    memory::PushText(fieldKeys.front());
    fieldKeys.erase(fieldKeys.begin());
}

class BatchTest : public AppTest {
  protected:
    // One run of the whole program on the memory machine: the announcement, Novo, the point
    // (the date's eight digits end its field), and the screen where the keys ran out: at the
    // first box, or at the menu after the computation.
    static FormAnswer ThroughTheForm(std::string_view latitude, std::string_view longitude, std::string_view date) {
        memory::Reset();
        programState = ProgramState{};
        std::filesystem::remove("VORT.OUT");
        fieldKeys = {std::string(latitude) + "\r", std::string(longitude) + "\r", std::string(date)};
        boxSeen = false;
        memory::SetKeyObserver(NextFieldKeys);
        memory::PushKeys({Enter, AltN});
        EXPECT_THROW(RunVort(), memory::KeysExhausted);
        CloseMainScreen();
        const testbox::WarningBox box = testbox::ReadWarningBox(snapshot.data());
        return {ReadFile("VORT.OUT"), box.lines.empty() ? "" : box.lines.front(), Unaligned(SnapshotText(28, 17, 11)),
                Unaligned(SnapshotText(28, 18, 11))};
    }
};

// The point of a packed DD.MMSS text in decimal degrees, written with every digit it needs.
std::string DecimalTwin(std::string_view packed) {
    std::string text(packed);
    std::replace(text.begin(), text.end(), ',', '.');
    const bool negative = text.front() == '-';
    if (negative) text.erase(0, 1);
    const std::size_t point = text.find('.');
    std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
    decimals.resize(std::max<std::size_t>(decimals.size(), 4), '0');
    const double degrees = std::stod(text.substr(0, point)) + std::stod(decimals.substr(0, 2)) / 60 +
                           std::stod(decimals.substr(2, 2) + "." + decimals.substr(4) + "0") / 3600;
    char digits[40];
    const auto written = std::to_chars(digits, digits + sizeof digits, negative ? -degrees : degrees);
    return std::string(digits, written.ptr);
}

TEST_F(BatchTest, GivesTheFormsTextsAndWarningsForTheSamePoints) {
    struct Point {
        std::string_view latitude, longitude, date;  // as the batch reads them
        std::string_view typedDate;                  // as the form's date field is typed
    };
    const Point points[] = {
        {"-22.54", "-43.12", "15/03/1996", "15031996"},
        {"-22,54", "43,12", "15/03/1996", "15031996"},
        {"5", "-60.3030", "31/12/1989", "31121989"},
        {"8", "50.0001", "30/12/2000", "30122000"},
        {"-35.5956", "-74.5940", "29/02/1996", "29021996"},
        {"0", "-20.0008", "05/03/1998", "05031998"},
        {"-10.2959", "45,5959", "01/07/1993", "01071993"},
        // Refused: the form's warnings, and the batch's reasons.
        {"-22.9068", "-43.12", "15/03/1996", "15031996"},
        {"-22.54", "43.1260", "15/03/1996", "15031996"},
        {"22S", "-43.12", "15/03/1996", "15031996"},
        {"-40", "-43.12", "15/03/1996", "15031996"},
        {"-22.54", "10", "15/03/1996", "15031996"},
        {"-22.54", "-43.12", "31/12/2000", "31122000"},
    };
    std::size_t number = 0;
    for (const Point& p : points) {
        const std::string line = std::string(p.latitude) + ";" + std::string(p.longitude) + ";" + std::string(p.date);
        SCOPED_TRACE(line);
        BatchState state;
        state.headerPossible = false;
        const BatchLine batch = ReadBatchLine(line, ++number, state);
        // The batch's reason says more after ": "; what comes before it is the form's own text.
        const std::string formText = batch.text.substr(0, batch.text.find(": "));
        const FormAnswer form = ThroughTheForm(p.latitude, p.longitude, p.typedDate);

        // The same point in decimal degrees gives the same line, where it is a packed value.
        if (ReadPackedAngle(p.latitude) && ReadPackedAngle(p.longitude)) {
            BatchState decimal;
            decimal.headerPossible = false;
            decimal.settings.decimal = true;
            const std::string twin =
                DecimalTwin(p.latitude) + ";" + DecimalTwin(p.longitude) + ";" + std::string(p.date);
            const BatchLine twinLine = ReadBatchLine(twin, number, decimal);
            EXPECT_EQ(twinLine.kind, batch.kind) << twin;
            EXPECT_EQ(twinLine.text, batch.text) << twin;
        }
        if (batch.kind == BatchLine::Refused) {
            EXPECT_EQ(form.warning, formText);
            EXPECT_EQ(form.log, testlog::RunHeader);
            continue;
        }
        ASSERT_EQ(batch.kind, BatchLine::Computed);
        // number;latitude;longitude;latitude degrees;longitude degrees;date;declination;variation;
        // declination degrees;variation degrees, in the tests' UTF-8 locale, compared with the
        // form's code page 850
        const std::string cp850 = platform::Utf8ToCp850(batch.text);
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t end = cp850.find(';', start);
            fields.push_back(cp850.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        ASSERT_EQ(fields.size(), 10u);
        EXPECT_EQ(fields[0], std::to_string(number));
        EXPECT_EQ(fields[1], LogValue(form.log, 2));
        EXPECT_EQ(fields[2], LogValue(form.log, 3));
        EXPECT_EQ(fields[5], LogValue(form.log, 4));
        EXPECT_EQ(fields[6], LogValue(form.log, 5, 13, 11));
        EXPECT_EQ(fields[7], LogValue(form.log, 5, 43));
        EXPECT_EQ(fields[6], form.declination);
        EXPECT_EQ(fields[7], form.variation);
        // The decimal degrees are the form's observation and its results, rounded to six decimals.
        const ObservationResults results = ComputeObservation(programState.observation);
        for (const auto& [text, radians] :
             {std::pair{fields[3], programState.observation.latitude},
              std::pair{fields[4], programState.observation.longitude}, std::pair{fields[8], results.declination},
              std::pair{fields[9], results.annualVariation}}) {
            EXPECT_EQ(text.size() - text.find('.'), 7u) << text;
            EXPECT_NEAR(Number(text), radians * 180 / std::numbers::pi, 0.5e-6) << text;
        }
    }
}

}  // namespace
}  // namespace apptest
