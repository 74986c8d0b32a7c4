// Many points at once: the reading of the batch's lines, in their forms, with their headers and
// models, and of a stream of lines in any pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "batch/batchstream.h"
#include "core/calendar.h"
#include "platform/cp850.h"
#include "tests/common/number_text.h"

namespace batchtest {
namespace {

using testnumber::Number;

TEST(BatchLines, FormsOfLinesAndTheirRefusals) {
    // -22°54' S 43°12' W on 15/03/1996, however it is written: the output line as the UTF-8
    // locale of the tests has it.
    const std::string_view complete =
        ";-22°54'00\";-43°12'00\";-22.900000;-43.200000;15/03/1996;-21°01'37\";-0°05'31\";-21.026884;-0.091901";
    const PackedDate march1996 = PackDate(15, 3, 1996);
    struct Case {
        std::string_view line;
        BatchSettings settings;
        BatchLine::Kind kind;
        std::string_view text;  // the reason of a refusal, or what follows a computed line's number
    };
    const BatchSettings packed;
    BatchSettings decimal, dated;
    decimal.decimal = true;
    dated.date = march1996;
    const std::string_view mm = "Latitude inválida: minutos 90 (graus decimais? use --decimal)"_cp850;
    const std::string_view ss = "Latitude inválida: segundos 75 (graus decimais? use --decimal)"_cp850;
    const std::string_view lonSs = "Longitude inválida: segundos 60 (graus decimais? use --decimal)"_cp850;
    const std::string_view badForm = "Data inválida: use DD/MM/AAAA, DD/MM/AA, AAAA-MM-DD ou AAAA/MM/DD"_cp850;
    const std::string_view outside =
        "Data fora dos limites: período do modelo regional (31/12/1989 a 30/12/2000), use --model igrf, do IGRF-14 "
        "(01/01/1900 a 31/12/2029)"_cp850;
    const std::string outsideAndLimits =
        std::string(outside) + "; Latitude fora dos limites; Longitude fora dos limites";
    const std::string_view count = "esperados latitude, longitude e data";
    const std::string_view onlyPosition = "esperados latitude, longitude e data (só a posição? use --date)"_cp850;
    const Case cases[] = {
        {"-22.54;-43.12;15/03/1996", packed, BatchLine::Computed, complete},
        {" -22,54 ; -43,12 ; 15/03/1996 ;;", packed, BatchLine::Computed, complete},
        {"-22.54\t-43.12\t15/03/1996\r", packed, BatchLine::Computed, complete},
        {"  -22.54   -43.12 15/3/1996", packed, BatchLine::Computed, complete},
        {"\xEF\xBB\xBF-22.54;-43.12;15/03/1996", packed, BatchLine::Computed, complete},  // UTF-8 mark
        // Dates as spreadsheets and GPS receivers write them.
        {"-22.54;-43.12;15/03/96", packed, BatchLine::Computed, complete},
        {"-22.54;-43.12;1996-03-15", packed, BatchLine::Computed, complete},
        {"-22.54;-43.12;1996-3-15", packed, BatchLine::Computed, complete},
        {"-22.54;-43.12;1996/03/15", packed, BatchLine::Computed, complete},
        // The date of a time stamp as the stamp writes it, whatever its time and zone.
        {"-22.54;-43.12;1996-03-15T23:59:59Z", packed, BatchLine::Computed, complete},
        {"-22.54;-43.12;1996-03-15T23:30:00-03:00", packed, BatchLine::Computed, complete},
        {"-22.54;-43.12;1996-03-15 12:00:00+00", packed, BatchLine::Computed, complete},
        {"-22.54;-43.12;1996/03/15 12:00:00+00", packed, BatchLine::Computed, complete},
        {"-22.54;-43.12;1996-03-15Tarde", packed, BatchLine::Refused, badForm},
        {"-22.54;-43.12;15/03/1996T12:00", packed, BatchLine::Refused, badForm},
        {"-22.54;-43.12;31/12/89", packed, BatchLine::Computed,
         ";-22°54'00\";-43°12'00\";-22.900000;-43.200000;31/12/1989;"},
        {"-22.54;-43.12;30/12/00", packed, BatchLine::Computed,
         ";-22°54'00\";-43°12'00\";-22.900000;-43.200000;30/12/2000;"},
        {"-22.54;-43.12;01/01/01", packed, BatchLine::Refused, outside},
        {"-22.54;-43.12;31/12/88", packed, BatchLine::Refused, outside},
        // Quotes as CSV writes them.
        {"\"-22,54\";\"-43,12\";\"15/03/1996\"", packed, BatchLine::Computed, complete},
        {"\"-22,54\" \"-43,12\" \"15/03/1996\"", packed, BatchLine::Computed, complete},
        {"\"-22,54;-43,12;15/03/1996", packed, BatchLine::Refused, "aspas não fechadas"_cp850},
        // Decimal degrees, and the hint where a packed value cannot be one.
        {"-22.9;-43.2;15/03/1996", decimal, BatchLine::Computed, complete},
        {"-22,9 ; 43,2 ; 15/03/1996", decimal, BatchLine::Computed, complete},
        {"-22.9068;-43.12;15/03/1996", packed, BatchLine::Refused, mm},
        {"-22.5475;-43.12;15/03/1996", packed, BatchLine::Refused, ss},
        {"-22.54;-43.1260;15/03/1996", packed, BatchLine::Refused, lonSs},
        {"-22.9068;-43.12;15/03/1996", decimal, BatchLine::Computed, ";-22°54'24\";-43°07'12\";-22.906800;-43.120000;"},
        {"-22.54x;-43.12;15/03/1996", decimal, BatchLine::Refused, "Latitude inválida"_cp850},
        {"-40;-43.12;15/03/1996", decimal, BatchLine::Refused, "Latitude fora dos limites"},
        // One date for the lines that hold only a position.
        {"-22.54;-43.12", dated, BatchLine::Computed, complete},
        {"-22.54 -43.12", dated, BatchLine::Computed, complete},
        {"-22.54;-43.12;15/03/1996", dated, BatchLine::Computed, complete},
        {"-22.54;-43.12", packed, BatchLine::Refused, onlyPosition},
        {"-22.54", dated, BatchLine::Refused, count},
        // Fields after the date are carried, at the end.
        {"-22.54;-43.12;15/03/1996;P1;\"a; b\"", packed, BatchLine::Computed, "-0.091901;P1;\"a; b\""},
        // A line with both semicolons and tabs is split at the semicolons: the tabs are blanks.
        {"-22.54\t;\t-43.12;15/03/1996", packed, BatchLine::Computed, complete},
        {"-22.54;-43.12;15/03/1996;Rio\tde Janeiro", packed, BatchLine::Computed, "-0.091901;Rio\tde Janeiro"},
        {"", packed, BatchLine::Skipped, ""},
        {" \t\r", packed, BatchLine::Skipped, ""},
        {"# -22.54;-43.12;15/03/1996", packed, BatchLine::Skipped, ""},
        {"Latitude;Longitude;Data", packed, BatchLine::Refused,
         "Latitude inválida; Longitude inválida; Data inválida: use DD/MM/AAAA, DD/MM/AA, AAAA-MM-DD ou AAAA/MM/DD"_cp850},
        {"-22.54;-43.12;31/02/1996", packed, BatchLine::Refused, "Data inválida"_cp850},
        {"-22.54;-43.12;15-03-1996", packed, BatchLine::Refused, badForm},
        {"-22.54;-43.12;15031996", packed, BatchLine::Refused, badForm},
        {"-40;10;31/12/2000", packed, BatchLine::Refused, outsideAndLimits},
        {";-43.12;15/03/1996", packed, BatchLine::Refused, "Latitude inválida"_cp850},  // empty: no number here
        {"1e20;-1e309;15/03/1996", packed, BatchLine::Refused, "Latitude inválida; Longitude inválida"_cp850},
        {"1e20;-1e309;15/03/1996", decimal, BatchLine::Refused, "Latitude inválida; Longitude inválida"_cp850},
        {std::string_view("-22.54;-43.12;15/03/1996\0", 25), packed, BatchLine::Refused, "a linha não é texto"_cp850},
        {"-22.54;-43.12;15/03/1996\x1b[A", packed, BatchLine::Refused, "a linha não é texto"_cp850},
    };
    for (const auto& c : cases) {
        BatchState state;
        state.settings = c.settings;
        state.headerPossible = false;
        const BatchLine result = ReadBatchLine(c.line, 1, state);
        EXPECT_EQ(result.kind, c.kind) << c.line;
        if (c.kind != BatchLine::Computed) EXPECT_EQ(result.text, c.text) << c.line;
        else if (c.text.starts_with(';')) EXPECT_EQ(result.text.substr(1, c.text.size()), c.text) << c.line;
        else EXPECT_TRUE(result.text.ends_with(c.text)) << c.line << " gives " << result.text;
    }
}

TEST(BatchLines, AHeaderPlacesTheColumnsAndCarriesTheOthers) {
    // As the UTF-8 locale of the tests has them.
    const std::string_view results = ";-21°01'37\";-0°05'31\";-21.026884;-0.091901";
    const std::string_view point = ";-22°54'00\";-43°12'00\";-22.900000;-43.200000;15/03/1996";
    const std::string defaultHeader(BatchHeader(ModelChoice{}));
    const std::string resultNames(defaultHeader.substr(defaultHeader.find(";declina")));
    struct Case {
        std::string_view header, line;
        PackedDate date;                // --date
        std::string_view outputHeader;  // the header's line of output, up to the point's columns
        std::string_view output;        // the point's line of output, up to the point's columns
    };
    const PackedDate march1996 = PackDate(15, 3, 1996);
    const Case cases[] = {
        {"Nome;LATITUDE;Longitude;Data", "Rio;-22,54;-43,12;15/03/1996", 0, "linha;Nome", "2;Rio"},
        {"\"data\";\"Long\";\"Lat\";Código", "15/03/96;-43.12;-22.54;R-1", 0, "linha;Código", "2;R-1"},
        {"Látitude;LONGITUDE;Dâte;id", "-22.54;-43.12;1996-03-15;7", 0, "linha;id", "2;7"},
        {"id;lat;lon;obs", "p1;-22.54;-43.12;", march1996, "linha;id;obs", "2;p1;"},
        {"nome;lat;lon;data", "\"São \"\"Velho\"\"; RJ\";-22.54;-43.12;15/03/1996", 0, "linha;nome",
         "2;\"São \"\"Velho\"\"; RJ\""},
        // Split at commas, as GPS programs write it.
        {"name,lat,lon,date", "\"P 1, RJ\",-22.54,-43.12,1996-03-15", 0, "linha;name", "2;P 1, RJ"},
        // As GPS and GIS programs write them: x the longitude and y the latitude; the date of a
        // time stamp; the date before the time of GPSBabel; the height carried as well.
        {"X,Y,ele,time,name", "-43.12,-22.54,760,1996/03/15 12:00:00+00,Rio", 0, "linha;ele;name", "2;760;Rio"},
        {"No,Latitude,Longitude,Name,Altitude,Date,Time", "1,-22.54,-43.12,Rio,10.0,1996/03/15,12:00:00", 0,
         "linha;No;Name;Altitude;Time", "2;1;Rio;10.0;12:00:00"},
        // The latitude and longitude named in their usual places without a date: the date is the
        // third column, where it always is.
        {"lat;lon;dt", "-22.54;-43.12;15/03/1996", 0, "linha", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        BatchState state;
        state.settings.date = c.date;
        const BatchLine header = ReadBatchLine(c.header, 1, state);
        ASSERT_EQ(header.kind, BatchLine::Header);
        EXPECT_EQ(header.text, std::string(c.outputHeader) +
                                   ";latitude;longitude;latitude (graus);longitude (graus);data" + resultNames);
        EXPECT_EQ(header.notice, "");
        const BatchLine line = ReadBatchLine(c.line, 2, state);
        ASSERT_EQ(line.kind, BatchLine::Computed) << line.text;
        EXPECT_EQ(line.text, std::string(c.output) + std::string(point) + std::string(results));
    }
    // A line of the header's file that lacks a position column is refused.
    BatchState state;
    ReadBatchLine("nome;data;lat;lon", 1, state);
    EXPECT_EQ(ReadBatchLine("Rio;15/03/1996;-22.54", 2, state).text, "esperados latitude, longitude e data");
    // A header whose names place nothing, with a digit, is no header.
    BatchState numbered;
    EXPECT_EQ(ReadBatchLine("lat 1;lon;data", 1, numbered).kind, BatchLine::Refused);
    // A header that names no date, elsewhere than in the usual places, says once to give one with
    // --date, and each line without a date says so too; one that names no position says how its
    // lines are read.
    BatchState undated;
    EXPECT_EQ(
        ReadBatchLine("id;lat;lon", 1, undated).notice,
        "o cabeçalho não nomeia a data (data, date ou time): use --date DD/MM/AAAA para dar uma a todas as linhas"_cp850);
    EXPECT_EQ(ReadBatchLine("p1;-22.54;-43.12", 2, undated).text,
              "esperados latitude, longitude e data (só a posição? use --date)"_cp850);
    BatchState unnamed;
    EXPECT_EQ(ReadBatchLine("Levantamento de campo", 1, unnamed).notice,
              "o cabeçalho não nomeia latitude e longitude (latitude, lat ou y; longitude, lon, long ou x): as linhas "
              "são lidas como latitude, longitude e data"_cp850);
}

// One line of the middle of an input (no header possible) through the batch with a model.
BatchLine ReadLine(std::string_view line, const ModelChoice& model = {}) {
    BatchState state;
    state.headerPossible = false;
    state.settings.model = model;
    return ReadBatchLine(line, 1, state);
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

TEST(ModelChoices, TheReferenceFieldOverItsOwnPeriod) {
    const ModelChoice igrf{ModelChoice::Igrf, 5000};
    // The reference calculator at 33° S 42° W, 5 km above the ellipsoid, on 01/01/2010.
    const BatchLine reference = ReadLine("-33;-42;01/01/2010", igrf);
    ASSERT_EQ(reference.kind, BatchLine::Computed);
    const auto fields = Fields(reference.text);
    ASSERT_EQ(fields.size(), 10u);
    EXPECT_EQ(fields[6].substr(0, 8), "-19°41'");  // 19°41'08" by the calculator, to 0.001°
    EXPECT_NEAR(Number(fields[8]), -19.6856, 0.001);
    EXPECT_NEAR(Number(fields[9]), -0.0859, 0.001);
    EXPECT_EQ(BatchHeader(igrf), BatchHeader(ModelChoice{}));
    const struct {
        std::string_view line;
        BatchLine::Kind kind;
        std::string_view text;  // the reason of a refusal
    } cases[] = {
        {"-22.54;-43.12;01/01/1900", BatchLine::Computed, ""},
        {"-22.54;-43.12;31/12/2029", BatchLine::Computed, ""},
        {"-22.54;-43.12;31/12/1899", BatchLine::Refused,
         "Data fora dos limites: período do IGRF-14 (01/01/1900 a 31/12/2029)"_cp850},
        {"-22.54;-43.12;01/01/2030", BatchLine::Refused,
         "Data fora dos limites: período do IGRF-14 (01/01/1900 a 31/12/2029)"_cp850},
        {"-40;-43.12;15/03/1962", BatchLine::Refused, "Latitude fora dos limites"},  // the form's limits
    };
    for (const auto& c : cases) {
        const BatchLine result = ReadLine(c.line, igrf);
        EXPECT_EQ(result.kind, c.kind) << c.line;
        if (c.kind == BatchLine::Refused) {
            EXPECT_EQ(result.text, c.text) << c.line;
        }
    }
}

// The field's elements after the declination's columns, at three of the national data centre's
// reference points (5 km above the ellipsoid on 01/01/2010, its components rounded to 0.1 nT):
// the components as the calculator gives them, the intensities and the inclination as the
// relations between the elements make them from the calculator's components, and the changes a
// year bound by the same relations.
TEST(ModelChoices, TheFieldsElementsAtTheReferencePoints) {
    const ModelChoice elements{ModelChoice::Igrf, 5000, true};
    EXPECT_EQ(BatchHeader(elements),
              "linha;latitude;longitude;latitude (graus);longitude (graus);data;declinação;variação anual;"
              "declinação (graus);"
              "variação anual (graus por ano);norte (nT);norte (nT por ano);leste (nT);leste (nT por ano);"
              "vertical (nT);vertical (nT por ano);horizontal (nT);horizontal (nT por ano);total (nT);"
              "total (nT por ano);inclinação;inclinação por ano;inclinação (graus);inclinação (graus por ano)");
    const struct {
        std::string_view line;
        double north, east, down;
    } points[] = {
        {"-33;-42;01/01/2010", 15057.8, -5387.2, -17000.8},
        {"5;-35;01/01/2010", 27140.9, -8947.0, -1174.8},
        {"-4;-69;01/01/2010", 26031.5, -3869.8, 6419.5},  // the field points down: a positive inclination
    };
    constexpr double Degrees = 180 / 3.14159265358979323846;
    for (const auto& p : points) {
        SCOPED_TRACE(p.line);
        const BatchLine computed = ReadLine(p.line, elements);
        ASSERT_EQ(computed.kind, BatchLine::Computed);
        const auto fields = Fields(computed.text);
        ASSERT_EQ(fields.size(), 24u);
        // The declination's columns are those without the elements.
        const auto plain = Fields(ReadLine(p.line, {ModelChoice::Igrf, 5000}).text);
        for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(fields[i], plain[i]) << i;
        // One decimal, as the calculator.
        for (std::size_t i = 10; i < 20; ++i) EXPECT_EQ(fields[i].size() - fields[i].find('.'), 2u) << fields[i];
        EXPECT_NEAR(Number(fields[10]), p.north, 0.1);
        EXPECT_NEAR(Number(fields[12]), p.east, 0.1);
        EXPECT_NEAR(Number(fields[14]), p.down, 0.1);
        const double horizontal = std::hypot(p.north, p.east), total = std::hypot(horizontal, p.down);
        EXPECT_NEAR(Number(fields[16]), horizontal, 0.15);
        EXPECT_NEAR(Number(fields[18]), total, 0.15);
        EXPECT_NEAR(Number(fields[22]), std::atan2(p.down, horizontal) * Degrees, 1e-4);
        EXPECT_EQ(fields[20].front() == '-', p.down < 0);
        // H' = (X X' + Y Y') / H and F' = (H H' + Z Z') / F, from the columns (each rounded to
        // 0.05 nT, which the relations carry on).
        const double northRate = Number(fields[11]), eastRate = Number(fields[13]), downRate = Number(fields[15]);
        EXPECT_NEAR(Number(fields[17]), (p.north * northRate + p.east * eastRate) / horizontal, 0.15);
        EXPECT_NEAR(Number(fields[19]), (horizontal * Number(fields[17]) + p.down * downRate) / total, 0.15);
        // I' = (H Z' - Z H') / F², in degrees a year.
        EXPECT_NEAR(Number(fields[23]),
                    (horizontal * downRate - p.down * Number(fields[17])) / (total * total) * Degrees, 3e-4);
    }
}

// A line's own height (a column named ele) is the reference field's height for that line, over
// --altitude; a line whose height is empty takes --altitude. Heights are read with a full stop
// or a comma, within -1000 to 1000000 m; the regional model, which has no height, reads none.
TEST(ModelChoices, ALinesOwnHeightWinsOverTheOneGiven) {
    // The results of a line computed at a height, from its declination on.
    const auto results = [](std::string_view line, const ModelChoice& model) {
        BatchState state;
        state.settings.decimal = true;
        state.settings.model = model;
        EXPECT_EQ(ReadBatchLine("lat;lon;ele;data", 1, state).kind, BatchLine::Header);
        const BatchLine read = ReadBatchLine(line, 2, state);
        if (read.kind != BatchLine::Computed) return read.text;
        // From the date on: the carried height before it differs from line to line.
        return read.text.substr(read.text.rfind("/01/"));
    };
    const ModelChoice given{ModelChoice::Igrf, 5000};
    const auto at = [&](double metres) {
        return results("-23.5503;-46.6339;;04/01/2026", ModelChoice{ModelChoice::Igrf, metres});
    };
    const std::string atOwn = at(760), atGiven = at(5000);
    ASSERT_NE(atOwn, atGiven) << "the heights give different results";
    EXPECT_EQ(results("-23.5503;-46.6339;760;04/01/2026", given), atOwn);
    EXPECT_EQ(results("-23.5503;-46.6339;760,0;04/01/2026", given), atOwn);
    EXPECT_EQ(results("-23.5503;-46.6339;;04/01/2026", given), atGiven);
    EXPECT_EQ(results("-23.5503;-46.6339;1000000;04/01/2026", given), at(1000000));
    EXPECT_EQ(results("-23.5503;-46.6339;-1000;04/01/2026", given), at(-1000));
    const std::string refused("Altitude inválida (metros, de -1000 a 1000000)"_cp850);
    for (const std::string_view height : {"1000001", "-1001", "alto", "760m"})
        EXPECT_EQ(results("-23.5503;-46.6339;" + std::string(height) + ";04/01/2026", given), refused) << height;
    // The regional model reads no height: a height that would be refused changes nothing.
    EXPECT_EQ(results("-23.5503;-46.6339;alto;04/01/1996", {}), results("-23.5503;-46.6339;;04/01/1996", {}));
}

// --decimal-comma puts a comma in every decimal column of every model's output, the elements'
// among them, and changes nothing else.
TEST(ModelChoices, TheDecimalCommaReachesEveryDecimalColumn) {
    const struct {
        const char* name;
        ModelChoice model;
        std::size_t decimalColumns;
    } cases[] = {
        // The latitude and longitude in degrees, then the results'.
        {"regional", {}, 4},
        {"the reference field", {ModelChoice::Igrf, 0}, 4},
        {"both, with their difference", {ModelChoice::Both, 0}, 8},
        {"the field's elements", {ModelChoice::Igrf, 0, true}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchState state;
        state.headerPossible = false;
        state.settings.model = c.model;
        state.settings.decimalComma = true;
        const BatchLine comma = ReadBatchLine("-22.54;-43.12;15/03/1996", 1, state);
        const BatchLine stop = ReadLine("-22.54;-43.12;15/03/1996", c.model);
        ASSERT_EQ(comma.kind, BatchLine::Computed);
        EXPECT_EQ(comma.text.find('.'), std::string::npos) << comma.text;
        std::string expected = stop.text;
        std::replace(expected.begin(), expected.end(), '.', ',');
        EXPECT_EQ(comma.text, expected);
        const auto fields = Fields(comma.text);
        EXPECT_EQ(std::count_if(fields.begin(), fields.end(),
                                [](const std::string& f) { return f.find(',') != std::string::npos; }),
                  static_cast<std::ptrdiff_t>(c.decimalColumns));
    }
}

TEST(ModelChoices, BothSideBySideWithTheirDifference) {
    const ModelChoice both{ModelChoice::Both, 0};
    EXPECT_EQ(BatchHeader(both),
              "linha;latitude;longitude;latitude (graus);longitude (graus);data;"
              "declinação regional;variação anual regional;declinação regional (graus);"
              "variação anual regional (graus por ano);"
              "declinação IGRF;variação anual IGRF;declinação IGRF (graus);variação anual IGRF (graus por ano);"
              "diferença da declinação;diferença da variação anual;diferença da declinação (graus);"
              "diferença da variação anual (graus por ano)");
    const std::string line = "-22.54;-43.12;15/03/1996";
    const auto fields = Fields(ReadLine(line, both).text);
    const auto regional = Fields(ReadLine(line).text);
    const auto igrf = Fields(ReadLine(line, {ModelChoice::Igrf, 0}).text);
    ASSERT_EQ(fields.size(), 18u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(fields[i], regional[i]) << i;
    for (std::size_t i = 6; i < 10; ++i) EXPECT_EQ(fields[i + 4], igrf[i]) << i;
    EXPECT_EQ(fields[6], "-21°01'37\"");
    EXPECT_NE(fields[10], fields[6]);
    EXPECT_NEAR(Number(fields[16]), Number(regional[8]) - Number(igrf[8]), 1.5e-6);  // each to 6 decimals
    EXPECT_NEAR(Number(fields[17]), Number(regional[9]) - Number(igrf[9]), 1.5e-6);
    // The regional model's period ends on 30/12/2000: the reference field alone, and a word.
    const BatchLine outside = ReadLine("-22.54;-43.12;31/12/2000", both);
    ASSERT_EQ(outside.kind, BatchLine::Computed);
    const auto later = Fields(outside.text);
    ASSERT_EQ(later.size(), 18u);
    for (std::size_t i = 6; i < 10; ++i) EXPECT_EQ(later[i], "fora do período") << i;
    for (std::size_t i = 10; i < 14; ++i) EXPECT_FALSE(later[i].empty()) << i;
    for (std::size_t i = 14; i < 18; ++i) EXPECT_EQ(later[i], "") << i;
}

TEST(BatchLines, AStreamInAnyPiecesGivesTheSameLines) {
    const std::string input =
        "\xEF\xBB\xBFlatitude;longitude;data\r\n\r\n# a corner\n-22,54;-43,12;15/03/1996\r\nfim;sem;data\n" +
        std::string(BatchLineLimit + 1, '1') + "\n-40;-43.12;15/03/1996\r-22.54;-43.12;15/03/1996\r\r\n" +
        std::string(BatchLineLimit - 24, ' ') + "-22.54;-43.12;15/03/1996\n-22.54;-43.12;15/03/1996";
    struct Seen {
        std::size_t number;
        BatchLine::Kind kind;
        std::string text;
    };
    const auto read = [](std::string_view bytes, std::size_t pieceSize) {
        std::vector<Seen> seen;
        BatchReader reader;
        const BatchSink sink = [&](std::size_t number, const BatchLine& line) {
            seen.push_back({number, line.kind, line.text.substr(0, 3)});
            return true;
        };
        for (std::size_t i = 0; i < bytes.size(); i += pieceSize)
            EXPECT_TRUE(FeedBatch(reader, bytes.substr(i, pieceSize), sink));
        EXPECT_TRUE(FinishBatch(reader, sink));
        EXPECT_EQ(reader.refused, 3u);
        return seen;
    };
    const std::vector<std::pair<std::size_t, BatchLine::Kind>> expected = {
        {1, BatchLine::Header},  {2, BatchLine::Skipped},   {3, BatchLine::Skipped},  {4, BatchLine::Computed},
        {5, BatchLine::Refused}, {6, BatchLine::Refused},   {7, BatchLine::Refused},  {8, BatchLine::Computed},
        {9, BatchLine::Skipped}, {10, BatchLine::Computed}, {11, BatchLine::Computed}};
    // The same text as UTF-16 with its mark, little- and big-endian.
    std::string little = "\xFF\xFE", big = "\xFE\xFF";
    for (const char c : input.substr(3)) {
        little += c;
        little += '\0';
        big += '\0';
        big += c;
    }
    for (const std::string* bytes : std::array<const std::string*, 3>{&input, &little, &big}) {
        const auto whole = read(*bytes, bytes->size());
        ASSERT_EQ(whole.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(whole[i].number, expected[i].first);
            EXPECT_EQ(whole[i].kind, expected[i].second) << "line " << whole[i].number;
        }
        EXPECT_EQ(whole[3].text, "4;-");
        EXPECT_EQ(whole[4].text, "Lat") << "a line of words after the first is no header";
        EXPECT_EQ(whole[5].text, "lin") << "linha longa demais";
        EXPECT_EQ(whole[9].text, "10;") << "a line of the longest length is read";
        for (const std::size_t pieceSize : {1u, 2u, 3u, 7u, 4096u}) {
            const auto pieces = read(*bytes, pieceSize);
            ASSERT_EQ(pieces.size(), whole.size()) << pieceSize;
            for (std::size_t i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(pieces[i].kind, whole[i].kind) << pieceSize;
                EXPECT_EQ(pieces[i].text, whole[i].text) << pieceSize;
            }
        }
    }
}

// Comments and blank lines before the header leave it the header: it places the columns of the
// lines after it, and the line numbers count every line.
TEST(BatchLines, AHeaderAfterCommentsAndBlankLinesPlacesTheColumns) {
    const std::string input =
        "# pontos do levantamento\r\n\r\n \t \r\nnome;lat;lon;data\r\nRio;-22.54;-43.12;15/03/1996\r\n";
    std::vector<std::pair<BatchLine::Kind, std::string>> seen;
    BatchReader reader;
    const BatchSink sink = [&](std::size_t, const BatchLine& line) {
        seen.emplace_back(line.kind, line.text);
        return true;
    };
    EXPECT_TRUE(FeedBatch(reader, input, sink));
    EXPECT_TRUE(FinishBatch(reader, sink));
    ASSERT_EQ(seen.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(seen[i].first, BatchLine::Skipped) << "line " << i + 1;
    EXPECT_EQ(seen[3].first, BatchLine::Header);
    EXPECT_TRUE(seen[3].second.starts_with("linha;nome;latitude;longitude;latitude (graus);")) << seen[3].second;
    EXPECT_EQ(seen[4].first, BatchLine::Computed);
    EXPECT_TRUE(
        seen[4].second.starts_with("5;Rio;-22°54'00\";-43°12'00\";-22.900000;-43.200000;15/03/1996;-21°01'37\""))
        << seen[4].second;
}

TEST(BatchLines, AQuotedFieldMayHoldLineEnds) {
    // A stray quote that is still open at the limit, or at the end, is one bad line: the lines
    // after the one it opened on are read as they are.
    std::string input =
        "nome;lat;lon;data\n\"Rio\r\nde Janeiro\";-22.54;-43.12;15/03/1996\nx\"y;-22.54;-43.12;15/03/1996\n"
        "\"P1;-22.54;-43.12;15/03/1996\n";
    for (int k = 0; k < 200; ++k) input += "P;-22.54;-43.12;15/03/1996\n";  // lines 6 to 205: past the limit
    input += "\"aberto;-22.54;-43.12;15/03/1996\rP;-22.54;-43.12;15/03/1996\n";
    for (const std::size_t pieceSize : {1u, 2u, 5u, 1000u}) {
        SCOPED_TRACE(pieceSize);
        std::vector<std::pair<std::size_t, std::string>> seen;
        BatchReader reader;
        const BatchSink sink = [&](std::size_t number, const BatchLine& line) {
            seen.emplace_back(number, line.text.substr(0, line.text.find("-22")));
            return true;
        };
        for (std::size_t i = 0; i < input.size(); i += pieceSize)
            FeedBatch(reader, std::string_view(input).substr(i, pieceSize), sink);
        FinishBatch(reader, sink);
        std::vector<std::pair<std::size_t, std::string>> expected = {
            {1, "linha;nome;latitude;longitude;latitude (graus);longitude (graus);data;declina"},
            {2, "2;\"Rio\nde Janeiro\";"},  // the record's line end, in quotes again
            {4, "4;\"x\"\"y\";"},           // a quote inside a field opens nothing
            {5, std::string("aspas não fechadas"_cp850)}};
        for (std::size_t k = 6; k <= 205; ++k) expected.emplace_back(k, std::to_string(k) + ";P;");
        expected.emplace_back(206, std::string("aspas não fechadas"_cp850));
        expected.emplace_back(207, "207;P;");
        ASSERT_EQ(seen.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(seen[i].first, expected[i].first);
            EXPECT_TRUE(seen[i].second.starts_with(expected[i].second)) << i << ": " << seen[i].second;
        }
    }
}

TEST(BatchLines, ASinkThatRefusesStopsTheReading) {
    BatchReader reader;
    std::size_t calls = 0;
    const BatchSink sink = [&](std::size_t, const BatchLine&) { return ++calls < 2; };
    EXPECT_FALSE(
        FeedBatch(reader, "-22.54;-43.12;15/03/1996\n-22.54;-43.12;15/03/1996\n-22.54;-43.12;15/03/1996\n", sink));
    EXPECT_EQ(calls, 2u);
}

}  // namespace
}  // namespace batchtest
