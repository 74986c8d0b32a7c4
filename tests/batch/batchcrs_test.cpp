// The batch's coordinate systems: their refusals in words, the positions of east and north
// fields, one system for each reader, and the lines they read. Positions from PROJ's cs2cs
// (`echo "333000 7395000" | cs2cs -d 9 EPSG:31983 EPSG:4674`: -23.546753238 -46.636073838, that
// is 23°32'48.31" S 46°38'09.87" W), the convergence there from `proj -V +proj=utm +zone=23
// +south +ellps=GRS80` (0.65375889°, 0°39'13.532").
#include "batch/batchcrs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/batchline.h"
#include "platform/cp850.h"
#include "tests/common/number_text.h"

namespace {

constexpr double Degree = std::numbers::pi / 180;
const CrsFunctions linkedCrs{&OpenCrs, &CloseCrs, &ProjectedToSirgas, &GeographicToSirgas, &MeridianConvergence};

TEST(BatchCrs, RefusalsQuoteTheTextAndSayWhy) {
    const struct {
        const char* text;
        std::string_view said;
    } cases[] = {
        {"EPSG:99999", "sistema de coordenadas \"EPSG:99999\" desconhecido: crs not found"},
        {"utm 26S", "sistema de coordenadas \"utm 26S\" fora do Brasil: os fusos UTM do Brasil vão de 18S a 25S"_cp850},
        {"foo", "sistema de coordenadas \"foo\" desconhecido (o PROJ tem \"Amersfoort\")"},
        {"EPSG:4978", "sistema de coordenadas \"EPSG:4978\" não dá posições horizontais (\"WGS 84\")"_cp850},
    };
    for (const auto& c : cases) {
        CoordinateSystem crs = OpenCrs(c.text);
        EXPECT_EQ(CrsRefusalText(c.text, crs), c.said);
        CloseCrs(crs);
    }
}

TEST(BatchCrs, EastAndNorthFieldsGiveAPositionOrTheReason) {
    ReaderCrs crs(&linkedCrs, "utm 23S");
    std::string fault;
    const auto position = PositionFromEastNorth(crs, "333000,0", " 7395000 ", fault);
    ASSERT_TRUE(position.has_value()) << fault;
    EXPECT_NEAR(position->latitude / Degree, -23.546753238, 1e-8);
    EXPECT_NEAR(position->longitude / Degree, -46.636073838, 1e-8);
    const struct {
        const char *east, *north;
        std::string_view fault;
    } refused[] = {
        {"333.000,5", "7395000", "E inválido"_cp850},
        {"333000", "N7395000", "N inválido"_cp850},
        {"", "x", "E e N inválidos"_cp850},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(PositionFromEastNorth(crs, r.east, r.north, fault).has_value());
        EXPECT_EQ(fault, r.fault);
    }
}

TEST(BatchCrs, EveryReaderOpensItsOwnSystem) {
    ReaderCrs first(&linkedCrs, "EPSG:31983");
    const ReaderCrs second = first;  // copied before the first opened it
    ReaderCrs third = first;
    ASSERT_TRUE(first.Crs().Opened());
    ReaderCrs fourth = first;  // copied after
    ASSERT_TRUE(third.Crs().Opened() && fourth.Crs().Opened());
    EXPECT_NE(first.Crs().objects, third.Crs().objects);
    EXPECT_NE(first.Crs().objects, fourth.Crs().objects);
    EXPECT_TRUE(second.Given());
    EXPECT_FALSE(ReaderCrs().Given());
}

// The settings of a batch given --crs and --grid, through the functions linked in.
BatchSettings WithCrs(std::string_view positions, std::string_view grid, bool decimal = false) {
    BatchSettings settings;
    settings.decimal = decimal;
    const auto refusal = SetBatchCrs(settings, linkedCrs, positions, grid);
    EXPECT_FALSE(refusal.has_value()) << *refusal;
    return settings;
}

// The fields of an output line split at ";" (no quoted fields in these).
std::vector<std::string> Columns(const std::string& line) {
    std::vector<std::string> columns;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1)
        columns.push_back(line.substr(start, end - start));
    columns.push_back(line.substr(start));
    return columns;
}

TEST(BatchCrs, LinesOfEastAndNorthGiveThePointAndTheGridColumns) {
    // As the tests' UTF-8 locale has them.
    const std::string header(
        "linha;Vértice;e;n;latitude;longitude;latitude (graus);longitude (graus);data;declinação;variação anual;"
        "declinação (graus);variação anual (graus por ano);convergência;declinação de quadrícula;convergência (graus);"
        "declinação de quadrícula (graus)");
    const std::string point(";333000;7395000;-23°32'48\";-46°38'10\";-23.546753;-46.636074;15/03/1996;");
    struct Case {
        std::string_view header, line;
        std::string_view outputHeader;  // empty: the line has no header before it
        std::string_view start, end;    // what the output line starts and ends with
    };
    const Case cases[] = {
        {"Vértice;E;N;Data", "V-01;333000;7395000;15/03/1996", header, "2;V-01", ""},
        {"data;NORTE;Este;Vértice", "15/03/1996;7395000;333000;V-01", header, "2;V-01", ""},
        {"northing,easting,date,name", "7395000,333000,1996-03-15,V-01", "", "2;V-01", ""},
        // Without a header, the first two numbers and the date after them; the rest at the end.
        {"", "V-01 333000 7395000 15/03/1996 marco", "", "1", ";V-01;marco"},
        {"", "333000;7395000;15/03/1996", "", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        BatchState state;
        state.settings = WithCrs("utm 23S", "");
        std::size_t number = 1;
        if (!c.header.empty()) {
            const BatchLine named = ReadBatchLine(c.header, number++, state);
            ASSERT_EQ(named.kind, BatchLine::Header) << named.text;
            if (!c.outputHeader.empty()) {
                EXPECT_EQ(named.text, c.outputHeader);
            }
        } else {
            EXPECT_EQ(BatchHeader(state.settings), header.substr(0, 5) + header.substr(header.find(";e;n")));
        }
        state.headerPossible = false;
        const BatchLine line = ReadBatchLine(c.line, number, state);
        ASSERT_EQ(line.kind, BatchLine::Computed) << line.text;
        EXPECT_TRUE(line.text.starts_with(std::string(c.start) + point)) << line.text;
        EXPECT_TRUE(line.text.ends_with(c.end)) << line.text;
        // The convergence as proj -V gives it, and the grid declination the declination less it.
        const auto columns = Columns(line.text.substr(0, line.text.size() - c.end.size()));
        ASSERT_GE(columns.size(), 4U);
        const std::size_t last = columns.size() - 1;
        EXPECT_EQ(columns[last - 3], "0°39'14\"");
        EXPECT_EQ(columns[last - 1], "0.653759");
        EXPECT_NEAR(testnumber::Number(columns[last]),
                    testnumber::Number(columns[last - 5]) - testnumber::Number(columns[last - 1]), 1.5e-6);
    }
}

// --decimal-comma reaches the grid's columns too, under either model, and an east given with a
// comma is read as one given with a full stop.
TEST(BatchCrs, TheDecimalCommaReachesTheGridColumns) {
    for (const ModelChoice model : {ModelChoice{}, ModelChoice{ModelChoice::Both, 0}}) {
        SCOPED_TRACE(model.kind == ModelChoice::Both ? "both" : "regional");
        BatchState stop;
        stop.settings = WithCrs("utm 23S", "");
        stop.settings.model = model;
        stop.headerPossible = false;
        BatchState comma = stop;
        comma.settings.decimalComma = true;
        const BatchLine withStops = ReadBatchLine("333000.5;7395000;15/03/1996", 1, stop);
        const BatchLine withCommas = ReadBatchLine("333000,5;7395000;15/03/1996", 1, comma);
        ASSERT_EQ(withStops.kind, BatchLine::Computed) << withStops.text;
        ASSERT_EQ(withCommas.kind, BatchLine::Computed) << withCommas.text;
        EXPECT_EQ(withCommas.text.find('.'), std::string::npos) << withCommas.text;
        std::string expected = withStops.text;
        std::replace(expected.begin(), expected.end(), '.', ',');
        EXPECT_EQ(withCommas.text, expected);
    }
}

TEST(BatchCrs, EastAndNorthGiveTheDeclinationsTheirLatitudeAndLongitudeGive) {
    // The same vertex as a plan gives it and as its latitude and longitude (cs2cs) with the plan's
    // grid: everything from the declination on is the same, under either model.
    for (const ModelChoice::Kind kind : {ModelChoice::Regional, ModelChoice::Both}) {
        BatchState plan, geographic;
        plan.settings = WithCrs("EPSG:31983", "");
        geographic.settings = WithCrs("", "utm 23S", true);
        plan.settings.model.kind = geographic.settings.model.kind = kind;
        plan.headerPossible = geographic.headerPossible = false;
        const BatchLine fromPlan = ReadBatchLine("333000;7395000;15/03/1996", 1, plan);
        const BatchLine fromPosition = ReadBatchLine("-23.546753238;-46.636073838;15/03/1996", 1, geographic);
        ASSERT_EQ(fromPlan.kind, BatchLine::Computed) << fromPlan.text;
        ASSERT_EQ(fromPosition.kind, BatchLine::Computed) << fromPosition.text;
        const std::string_view date = "15/03/1996;";
        EXPECT_EQ(fromPlan.text.substr(fromPlan.text.find(date)),
                  fromPosition.text.substr(fromPosition.text.find(date)));
        EXPECT_EQ(BatchHeader(geographic.settings), "linha" + BatchHeader(plan.settings).substr(9));
    }
}

TEST(BatchCrs, BothModelsGiveAGridDeclinationEachTheRegionalOneOnlyInItsPeriod) {
    BatchState state;
    state.settings = WithCrs("utm 23S", "");
    state.settings.model.kind = ModelChoice::Both;
    state.headerPossible = false;
    const std::string outside("fora do período");
    for (const char* line : {"333000;7395000;15/03/1996", "333000;7395000;15/03/2026"}) {
        SCOPED_TRACE(line);
        const BatchLine computed = ReadBatchLine(line, 1, state);
        ASSERT_EQ(computed.kind, BatchLine::Computed) << computed.text;
        const auto columns = Columns(computed.text);
        const std::size_t last = columns.size() - 1;
        // The regional grid declination: the regional declination (graus) less the convergence,
        // or the words of a date outside its period; the reference field's always.
        const double convergence = testnumber::Number(columns[last - 2]);
        EXPECT_EQ(columns[last - 2], "0.653759");
        if (columns[10] == outside) {
            EXPECT_EQ(columns[last - 4], outside);
            EXPECT_EQ(columns[last - 1], outside);
        } else {
            EXPECT_NEAR(testnumber::Number(columns[last - 1]), testnumber::Number(columns[10]) - convergence, 1.5e-6);
        }
        EXPECT_NEAR(testnumber::Number(columns[last]), testnumber::Number(columns[14]) - convergence, 1.5e-6);
    }
}

TEST(BatchCrs, LinesOfAPlanAreRefusedWithTheReason) {
    const struct {
        std::string_view line, reason;
    } cases[] = {
        {"333000;7395000", "esperados E, N e data"},
        {"V-01;333000;15/03/1996", "esperados E, N e data"},
        // A latitude and longitude are no east and north to the batch.
        {"-23,3248;-46,3810;15/03/1996", "Latitude fora dos limites; Longitude fora dos limites"},
        {"333000;7395000;15/03/2006",
         "Data fora dos limites: período do modelo regional (31/12/1989 a 30/12/2000), use --model igrf, do IGRF-14 "
         "(01/01/1900 a 31/12/2029)"_cp850},
        {"333000;1000000;15/03/1996", "Latitude fora dos limites"},
    };
    BatchState state;
    state.settings = WithCrs("utm 23S", "");
    state.headerPossible = false;
    for (const auto& c : cases) {
        const BatchLine line = ReadBatchLine(c.line, 1, state);
        EXPECT_EQ(line.kind, BatchLine::Refused) << c.line;
        EXPECT_EQ(line.text, c.reason) << c.line;
    }
}

TEST(BatchCrs, TheGridMustBeAPlansAndAGeographicCrsShiftsTheDatum) {
    BatchSettings settings;
    EXPECT_EQ(SetBatchCrs(settings, linkedCrs, "", "EPSG:4674"),
              "sistema de coordenadas \"EPSG:4674\" não é projetado: --grid pede a quadrícula de uma planta "
              "(EPSG:31983, utm 23S)"_cp850);
    EXPECT_EQ(SetBatchCrs(settings, linkedCrs, "EPSG:99999", ""),
              "sistema de coordenadas \"EPSG:99999\" desconhecido: crs not found");
    // Latitude and longitude on SAD69 (cs2cs: 23°30' S 46°36' W is -23.500489315 -46.600452993 on
    // SIRGAS 2000); without a grid, no grid columns.
    BatchState state;
    state.settings = WithCrs("EPSG:4618", "", true);
    state.headerPossible = false;
    EXPECT_EQ(BatchHeader(state.settings), BatchHeader(ModelChoice{}));
    const BatchLine line = ReadBatchLine("-23.5;-46.6;15/03/1996", 1, state);
    ASSERT_EQ(line.kind, BatchLine::Computed) << line.text;
    EXPECT_TRUE(line.text.starts_with("1;-23°30'02\";-46°36'02\";")) << line.text;
}

}  // namespace
