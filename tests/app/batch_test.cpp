// Many points at once: the batch's lines against the form's own screen, log and warnings for
// the same points, and the reading of a stream of lines.
#include <charconv>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "app/batch.h"
#include "app/flow.h"
#include "app_fixture.h"
#include "tests/common/warning_box.h"

namespace apptest {
namespace {

// The value of a log line after its 13-character label, without the blanks that align it.
std::string LogValue(const std::string& log, int line, std::size_t from = 13, std::size_t count = std::string::npos) {
    std::size_t start = 0;
    for (int i = 0; i < line; ++i) start = log.find("\r\n", start) + 2;
    std::string value = log.substr(start + from, std::min(count, log.find("\r\n", start) - start - from));
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

// A number written with a full stop, read whatever the locale.
double Number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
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
        const BatchLine batch = ReadBatchLine(line, ++number, false);
        const FormAnswer form = ThroughTheForm(p.latitude, p.longitude, p.typedDate);
        if (batch.kind == BatchLine::Refused) {
            EXPECT_EQ(form.warning, batch.text);
            EXPECT_EQ(form.log, testlog::RunHeader);
            continue;
        }
        ASSERT_EQ(batch.kind, BatchLine::Computed);
        // number;latitude;longitude;date;declination;variation;declination degrees;variation degrees
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t end = batch.text.find(';', start);
            fields.push_back(batch.text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        ASSERT_EQ(fields.size(), 8u);
        EXPECT_EQ(fields[0], std::to_string(number));
        EXPECT_EQ(fields[1], LogValue(form.log, 2));
        EXPECT_EQ(fields[2], LogValue(form.log, 3));
        EXPECT_EQ(fields[3], LogValue(form.log, 4));
        EXPECT_EQ(fields[4], LogValue(form.log, 5, 13, 11));
        EXPECT_EQ(fields[5], LogValue(form.log, 5, 43));
        EXPECT_EQ(fields[4], form.declination);
        EXPECT_EQ(fields[5], form.variation);
        // The decimal degrees are the results of the form's observation, to the last bit.
        const ObservationResults results = ComputeObservation(programState.observation);
        EXPECT_EQ(Number(fields[6]), results.declination * 180 / std::numbers::pi);
        EXPECT_EQ(Number(fields[7]), results.annualVariation * 180 / std::numbers::pi);
    }
}

TEST(BatchLines, SeparatorsSkippedLinesAndRefusals) {
    const std::string_view complete = ";-22°54'00\";-43°12'00\";15/03/1996;-21°01'37\";-0°05'31\";"_cp850;
    struct Case {
        std::string_view line;
        bool headerPossible;
        BatchLine::Kind kind;
        std::string_view text;  // the reason of a refusal, or how a computed line starts
    };
    const Case cases[] = {
        {"-22.54;-43.12;15/03/1996", false, BatchLine::Computed, complete},
        {" -22,54 ; -43,12 ; 15/03/1996 ;;", false, BatchLine::Computed, complete},
        {"-22.54\t-43.12\t15/03/1996\r", false, BatchLine::Computed, complete},
        {"  -22.54   -43.12 15/3/1996", false, BatchLine::Computed, complete},
        {"\xEF\xBB\xBF-22.54;-43.12;15/03/1996", false, BatchLine::Computed, complete},  // UTF-8 mark
        {"", false, BatchLine::Skipped, ""},
        {" \t\r", false, BatchLine::Skipped, ""},
        {"# -22.54;-43.12;15/03/1996", false, BatchLine::Skipped, ""},
        {"Latitude;Longitude;Data", true, BatchLine::Header, ""},
        {"Latitude;Longitude;Data", false, BatchLine::Refused,
         "Latitude inválida; Longitude inválida; Data inválida"_cp850},
        {"lat 1;lon;data", true, BatchLine::Refused, "Latitude inválida; Longitude inválida; Data inválida"_cp850},
        {"-22.54;-43.12", false, BatchLine::Refused, "esperados latitude, longitude e data"},
        {"-22.54;-43.12;15/03/1996;1", false, BatchLine::Refused, "esperados latitude, longitude e data"},
        {"-22.54 -43.12", false, BatchLine::Refused, "esperados latitude, longitude e data"},
        {"-22.54;-43.12;31/02/1996", false, BatchLine::Refused, "Data inválida"_cp850},
        {"-22.54;-43.12;15-03-1996", false, BatchLine::Refused, "Data inválida"_cp850},
        {"-22.54;-43.12;15/03/96", false, BatchLine::Refused, "Data inválida"_cp850},
        {"-22.54;-43.12;15031996", false, BatchLine::Refused, "Data inválida"_cp850},
        {"-40;10;31/12/2000", false, BatchLine::Refused,
         "Data fora dos limites; Latitude fora dos limites; Longitude fora dos limites"},
        {"-22.9068;-43.12;15/03/1996", false, BatchLine::Refused, "Latitude inválida"_cp850},
        {";-43.12;15/03/1996", false, BatchLine::Refused, "Latitude inválida"_cp850},  // empty: no number here
        {"1e20;-1e309;15/03/1996", false, BatchLine::Refused, "Latitude inválida; Longitude inválida"_cp850},
        {std::string_view("-22.54;-43.12;15/03/1996\0", 25), false, BatchLine::Refused, "a linha não é texto"_cp850},
        {"-22.54;-43.12;15/03/1996\x1b[A", false, BatchLine::Refused, "a linha não é texto"_cp850},
    };
    for (const auto& c : cases) {
        const BatchLine result = ReadBatchLine(c.line, 1, c.headerPossible);
        EXPECT_EQ(result.kind, c.kind) << c.line;
        if (c.kind == BatchLine::Computed) EXPECT_EQ(result.text.substr(1, c.text.size()), c.text) << c.line;
        else EXPECT_EQ(result.text, c.text) << c.line;
    }
}

// The fields of an output line.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(';', start);
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

TEST(BatchModels, TheReferenceFieldOverItsOwnPeriod) {
    const BatchModel igrf{BatchModel::Igrf, 5000};
    // The reference calculator at 33° S 42° W, 5 km above the ellipsoid, on 01/01/2010.
    const BatchLine reference = ReadBatchLine("-33;-42;01/01/2010", 1, false, igrf);
    ASSERT_EQ(reference.kind, BatchLine::Computed);
    const auto fields = Fields(reference.text);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[4].substr(0, 7), "-19°41'"_cp850);  // 19°41'08" by the calculator, to 0.001°
    EXPECT_NEAR(Number(fields[6]), -19.6856, 0.001);
    EXPECT_NEAR(Number(fields[7]), -0.0859, 0.001);
    EXPECT_EQ(BatchHeader(igrf), BatchHeader());
    const struct {
        std::string_view line;
        BatchLine::Kind kind;
        std::string_view text;  // the reason of a refusal
    } cases[] = {
        {"-22.54;-43.12;01/01/1900", BatchLine::Computed, ""},
        {"-22.54;-43.12;31/12/2029", BatchLine::Computed, ""},
        {"-22.54;-43.12;31/12/1899", BatchLine::Refused, "Data fora dos limites"},
        {"-22.54;-43.12;01/01/2030", BatchLine::Refused, "Data fora dos limites"},
        {"-40;-43.12;15/03/1962", BatchLine::Refused, "Latitude fora dos limites"},  // the form's limits
    };
    for (const auto& c : cases) {
        const BatchLine result = ReadBatchLine(c.line, 1, false, igrf);
        EXPECT_EQ(result.kind, c.kind) << c.line;
        if (c.kind == BatchLine::Refused) {
            EXPECT_EQ(result.text, c.text) << c.line;
        }
    }
}

TEST(BatchModels, BothSideBySideWithTheirDifference) {
    const BatchModel both{BatchModel::Both, 0};
    EXPECT_EQ(BatchHeader(both),
              "linha;latitude;longitude;data;"
              "declinação regional;variação anual regional;declinação regional (graus);"
              "variação anual regional (graus por ano);"
              "declinação IGRF;variação anual IGRF;declinação IGRF (graus);variação anual IGRF (graus por ano);"
              "diferença da declinação;diferença da variação anual;diferença da declinação (graus);"
              "diferença da variação anual (graus por ano)"_cp850);
    const std::string line = "-22.54;-43.12;15/03/1996";
    const auto fields = Fields(ReadBatchLine(line, 1, false, both).text);
    const auto regional = Fields(ReadBatchLine(line, 1, false).text);
    const auto igrf = Fields(ReadBatchLine(line, 1, false, {BatchModel::Igrf, 0}).text);
    ASSERT_EQ(fields.size(), 16u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(fields[i], regional[i]) << i;
    for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(fields[i + 4], igrf[i]) << i;
    EXPECT_EQ(fields[4], "-21°01'37\""_cp850);
    EXPECT_NE(fields[8], fields[4]);
    EXPECT_NEAR(Number(fields[14]), Number(regional[6]) - Number(igrf[6]), 1e-12);
    EXPECT_NEAR(Number(fields[15]), Number(regional[7]) - Number(igrf[7]), 1e-12);
    // The regional model's period ends on 30/12/2000: the reference field alone, and a word.
    const BatchLine outside = ReadBatchLine("-22.54;-43.12;31/12/2000", 1, false, both);
    ASSERT_EQ(outside.kind, BatchLine::Computed);
    const auto later = Fields(outside.text);
    ASSERT_EQ(later.size(), 16u);
    for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(later[i], "fora do período"_cp850) << i;
    for (std::size_t i = 8; i < 12; ++i) EXPECT_FALSE(later[i].empty()) << i;
    for (std::size_t i = 12; i < 16; ++i) EXPECT_EQ(later[i], "") << i;
}

TEST(BatchLines, AStreamInAnyPiecesGivesTheSameLines) {
    const std::string input =
        "\xEF\xBB\xBFlatitude;longitude;data\r\n\r\n# a corner\n-22,54;-43,12;15/03/1996\r\nfim;sem;data\n" +
        std::string(BatchLineLimit + 2, '1') + "\n-40;-43.12;15/03/1996\n-22.54;-43.12;15/03/1996";
    struct Seen {
        std::size_t number;
        BatchLine::Kind kind;
        std::string text;
    };
    const auto read = [&](std::size_t pieceSize) {
        std::vector<Seen> seen;
        BatchReader reader;
        const BatchSink sink = [&](std::size_t number, const BatchLine& line) {
            seen.push_back({number, line.kind, line.text.substr(0, 2)});
        };
        for (std::size_t i = 0; i < input.size(); i += pieceSize)
            FeedBatch(reader, std::string_view(input).substr(i, pieceSize), sink);
        FinishBatch(reader, sink);
        EXPECT_EQ(reader.refused, 3u);
        return seen;
    };
    const auto whole = read(input.size());
    const std::vector<std::pair<std::size_t, BatchLine::Kind>> expected = {
        {1, BatchLine::Header},  {2, BatchLine::Skipped}, {3, BatchLine::Skipped}, {4, BatchLine::Computed},
        {5, BatchLine::Refused}, {6, BatchLine::Refused}, {7, BatchLine::Refused}, {8, BatchLine::Computed}};
    ASSERT_EQ(whole.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(whole[i].number, expected[i].first);
        EXPECT_EQ(whole[i].kind, expected[i].second) << "line " << whole[i].number;
    }
    EXPECT_EQ(whole[3].text, "4;");
    EXPECT_EQ(whole[4].text, "La") << "a line of words after the first is no header";
    EXPECT_EQ(whole[5].text, "li") << "linha longa demais";
    EXPECT_EQ(whole[7].text, "8;");
    for (const std::size_t pieceSize : {1u, 2u, 7u, 4096u}) {
        const auto pieces = read(pieceSize);
        ASSERT_EQ(pieces.size(), whole.size()) << pieceSize;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(pieces[i].kind, whole[i].kind) << pieceSize;
            EXPECT_EQ(pieces[i].text, whole[i].text) << pieceSize;
        }
    }
}

}  // namespace
}  // namespace apptest
