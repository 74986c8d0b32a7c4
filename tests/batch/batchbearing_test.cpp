// A perimeter at once: a file whose header names a column of bearings has each line's bearing
// brought from the line's date to one date, by one model for both.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "batch/batch.h"
#include "core/calendar.h"
#include "platform/cp850.h"

namespace {

constexpr std::string_view Header = "ponto;lat;lon;data;rumo";
constexpr PackedDate January2027 = PackDate(4, 1, 2027);

BatchState BearingState(bool modelChosen, ModelChoice::Kind kind, PackedDate to = January2027) {
    BatchState state;
    state.settings.model.kind = kind;
    state.settings.modelChosen = modelChosen;
    state.settings.to = DeedDay(to);
    return state;
}

// The columns after the model's four (as the tests' UTF-8 locale has them): the true bearing, the bearing at the new date and the
// declination there.
std::string BearingColumns(const std::string& line) {
    std::size_t at = 0;
    for (int k = 0; k < 12; ++k) at = line.find(';', at) + 1;
    return line.substr(at);
}

// Expected values worked by hand from the declinations the batch writes under the reference
// field: Campinas (22°54'27" S 47°03'38" W) -12°16'54" on 02/07/1950, -12°14'23" on 16/03/1950
// and -21°53'34" on 04/01/2027; Rio de Janeiro (22°54' S 43°12' W) -16°47'14" on 15/03/1962 and
// -23°01'22" on 04/01/2027. True = magnetic + declination; at the new date, true - declination.
TEST(BatchBearings, EachLineBroughtToTheDateGiven) {
    BatchState state = BearingState(false, ModelChoice::Regional);
    const BatchLine header = ReadBatchLine(Header, 1, state);
    ASSERT_EQ(header.kind, BatchLine::Header);
    // Without --model a file of bearings is the reference field's: old deeds lie before the
    // regional period.
    EXPECT_EQ(state.settings.model.kind, ModelChoice::Igrf);
    EXPECT_EQ(header.text,
              "linha;ponto;rumo;latitude;longitude;latitude (graus);longitude (graus);data;declinação;variação "
              "anual;declinação (graus);variação anual (graus por ano);rumo verdadeiro;rumo em 04/01/2027;declinação "
              "em 04/01/2027;declinação em 04/01/2027 (graus)");
    const struct {
        std::string_view line;
        std::string_view date;  // the date the line was computed for
        std::string_view columns;
    } cases[] = {
        {"P1;-22.5427;-47.0338;1950;N 35°30' E"_cp850, "02/07/1950",
         "N 23°13'06\" E;N 45°06'40\" E;-21°53'34\";-21.892859"},
        {"P2;-22.5427;-47.0338;03/1950;35°30\xE2\x80\x99 NE", "16/03/1950",
         "23°15'37\" NE;45°09'11\" NE;-21°53'34\";-21.892859"},
        {"P3;-22.54;-43.12;15/03/1962;242°15'"_cp850, "15/03/1962", "225°27'46\";248°29'08\";-23°01'22\";-23.022802"},
        {"P4;-22.54;-43.12;15/03/1962;S 62°15' O"_cp850, "15/03/1962",
         "S 45°27'46\" O;S 68°29'08\" O;-23°01'22\";-23.022802"},
        // A point of the perimeter without a bearing has the bearing's columns empty.
        {"P5;-22.54;-43.12;15/03/1962", "15/03/1962", ";;;"},
    };
    for (const auto& c : cases) {
        const BatchLine line = ReadBatchLine(c.line, 2, state);
        ASSERT_EQ(line.kind, BatchLine::Computed) << c.line << ": " << line.text;
        EXPECT_NE(line.text.find(std::string(";") + std::string(c.date) + ";"), std::string::npos) << line.text;
        EXPECT_EQ(BearingColumns(line.text), c.columns) << c.line;
    }
    const BatchLine bad = ReadBatchLine("P6;-22.54;-43.12;15/03/1962;N 95° E"_cp850, 3, state);
    EXPECT_EQ(bad.kind, BatchLine::Refused);
    EXPECT_EQ(bad.text, "rumo inválido: o ângulo de um rumo vai de 0° a 90°"_cp850);
}

// --decimal-comma reaches the bearing's own decimal column as every other.
TEST(BatchBearings, TheDecimalCommaReachesTheNewDatesDeclination) {
    BatchState state = BearingState(false, ModelChoice::Regional);
    state.settings.decimalComma = true;
    ASSERT_EQ(ReadBatchLine(Header, 1, state).kind, BatchLine::Header);
    const BatchLine line = ReadBatchLine("P1;-22.5427;-47.0338;1950;N 35°30' E"_cp850, 2, state);
    ASSERT_EQ(line.kind, BatchLine::Computed) << line.text;
    EXPECT_EQ(line.text.find('.'), std::string::npos) << line.text;
    EXPECT_EQ(BearingColumns(line.text), "N 23°13'06\" E;N 45°06'40\" E;-21°53'34\";-21,892859");
}

// One model for both dates: a model given stays, and a date outside its period refuses the line.
TEST(BatchBearings, OneModelForBothDates) {
    const struct {
        ModelChoice::Kind kind;
        PackedDate to;
        std::string_view line;
        std::string_view refusal;  // empty: computed
    } cases[] = {
        {ModelChoice::Regional, January2027, "P;-22.54;-43.12;1950;N 35° E"_cp850,
         "Data fora dos limites: período do modelo regional (31/12/1989 a 30/12/2000), use --model igrf, do IGRF-14 "
         "(01/01/1900 a 31/12/2029)"_cp850},
        {ModelChoice::Regional, January2027, "P;-22.54;-43.12;1995;N 35° E"_cp850,
         "o rumo não pode ser trazido a 04/01/2027, fora do período do modelo regional (31/12/1989 a "
         "30/12/2000)"_cp850},
        {ModelChoice::Regional, PackDate(1, 1, 2000), "P;-22.54;-43.12;1995;N 35° E"_cp850, ""},
        {ModelChoice::Both, January2027, "P;-22.54;-43.12;1950;N 35° E"_cp850, ""},
    };
    for (const auto& c : cases) {
        BatchState state = BearingState(true, c.kind, c.to);
        ReadBatchLine(Header, 1, state);
        EXPECT_EQ(state.settings.model.kind, c.kind);
        const BatchLine line = ReadBatchLine(c.line, 2, state);
        EXPECT_EQ(line.kind, c.refusal.empty() ? BatchLine::Computed : BatchLine::Refused) << c.line;
        if (!c.refusal.empty()) {
            EXPECT_EQ(line.text, c.refusal) << c.line;
        }
    }
}

}  // namespace
