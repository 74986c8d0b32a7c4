#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/commandline.h"
#include "app/commands/mapcommand.h"
#include "core/angles.h"
#include "core/igrf.h"
#include "core/observation.h"
#include "map/geojson.h"
#include "map/outline.h"
#include "tests/common/temp_folder.h"
#include "tests/map/json_reader.h"

namespace {

constexpr PackedDate March15 = PackDate(15, 3, 1996);

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int Map(const std::vector<std::string>& words) {
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    return RunCommandLine(arguments).value_or(-1);
}

// A map over the whole rectangle, written once for the tests that read it: its date, its model
// and its file's extension.
const std::string& MapOf(const std::string& date, const std::string& model, const std::string& extension) {
    static testfiles::TemporaryFolder folder("map");
    static std::map<std::string, std::string> files;
    auto& bytes = files[date + model + extension];
    if (bytes.empty()) {
        const auto path = folder / ("mapa." + extension);
        EXPECT_EQ(Map({"--map", date, "--model", model, "--output", path.string()}), 0);
        bytes = ReadWhole(path);
    }
    return bytes;
}

const std::string& MapOf15March(const std::string& extension) { return MapOf("15/03/1996", "regional", extension); }

struct Line {
    std::string kind;
    double value;
    std::vector<std::pair<double, double>> points;  // longitude, latitude
};

std::vector<Line> LinesOf(const std::string& geojson) {
    const testjson::Value document = testjson::Parse(geojson);
    EXPECT_EQ(document["type"].AsString(), "FeatureCollection");
    std::vector<Line> lines;
    for (const testjson::Value& feature : document["features"].AsArray()) {
        EXPECT_EQ(feature["type"].AsString(), "Feature");
        EXPECT_EQ(feature["geometry"]["type"].AsString(), "LineString");
        Line line{feature["properties"]["tipo"].AsString(), feature["properties"]["valor"].AsNumber(), {}};
        for (const testjson::Value& point : feature["geometry"]["coordinates"].AsArray())
            line.points.emplace_back(point.AsArray().at(0).AsNumber(), point.AsArray().at(1).AsNumber());
        lines.push_back(std::move(line));
    }
    return lines;
}

// Every vertex of every line of a map, and the middle of every segment between two, recomputed by
// the model: within 0.02 degree of its line's declination, or 0.12' a year (a tenth of that bound
// in minutes) of its line's annual variation; and every level of the steps present.
void CheckLinesAgainstTheModel(const std::vector<Line>& lines,
                               const std::function<ObservationResults(double, double)>& model) {
    std::map<std::string, std::set<double>> levels;
    double worstDeclination = 0;
    double worstVariation = 0;
    for (const Line& line : lines) {
        ASSERT_GE(line.points.size(), 2U);
        levels[line.kind].insert(line.value);
        const auto check = [&](double longitude, double latitude) {
            // Inside the form's limits: 7.99 N to 36.00 S, 20.00 W to 74.99 W.
            EXPECT_TRUE(latitude <= 7.994 && latitude >= -36.0 && longitude <= -20.0 && longitude >= -75.0)
                << longitude << " " << latitude;
            const ObservationResults r = model(DegreesToRadians(latitude), DegreesToRadians(longitude));
            if (line.kind == "isopórica") {
                worstVariation =
                    std::max(worstVariation, std::abs(RadiansToDegrees(r.annualVariation) * 60 - line.value));
            } else {
                worstDeclination = std::max(worstDeclination, std::abs(RadiansToDegrees(r.declination) - line.value));
            }
        };
        // Every vertex, and the middle of every segment between two.
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            check(line.points[i].first, line.points[i].second);
            if (i > 0)
                check((line.points[i - 1].first + line.points[i].first) / 2,
                      (line.points[i - 1].second + line.points[i].second) / 2);
        }
    }
    EXPECT_LE(worstDeclination, 0.02);
    EXPECT_LE(worstVariation, 0.12);
    // One isogonic line a degree, with no level missing between the extremes, and the agonic at 0.
    ASSERT_EQ(levels["agônica"], std::set<double>{0.0});
    const std::set<double>& isogonic = levels["isogônica"];
    ASSERT_GT(isogonic.size(), 20U);
    EXPECT_EQ(*isogonic.rbegin() - *isogonic.begin() + 1, static_cast<double>(isogonic.size() + 1));  // with 0
    for (const double value : isogonic) EXPECT_EQ(value, std::round(value));
    // Isoporic lines every 2' a year.
    ASSERT_GT(levels["isopórica"].size(), 5U);
    for (const double value : levels["isopórica"]) EXPECT_EQ(std::fmod(value, 2), 0) << value;
}

TEST(MapLines, EveryPointOfEveryLineLiesWithinTheBoundOfItsValue) {
    {
        SCOPED_TRACE("15/03/1996, regional model");
        CheckLinesAgainstTheModel(LinesOf(MapOf15March("geojson")), [](double latitude, double longitude) {
            return ComputeObservation({latitude, longitude, March15});
        });
    }
    {
        SCOPED_TRACE("15/03/2026, IGRF-14");
        CheckLinesAgainstTheModel(LinesOf(MapOf("15/03/2026", "igrf", "geojson")),
                                  [](double latitude, double longitude) {
                                      return ComputeIgrf({latitude, longitude, PackDate(15, 3, 2026)}, 0);
                                  });
    }
}

TEST(MapLines, TheStepSetsTheIsogonicValues) {
    testfiles::TemporaryFolder folder("map");
    for (const auto& [step, multiple] : {std::pair<std::string, double>{"5", 5}, {"0.5", 0.5}, {"2,5", 2.5}}) {
        SCOPED_TRACE(step);
        const auto path = folder / "passo.geojson";
        ASSERT_EQ(Map({"--map", "15/03/1996", "--output", path.string(), "--step", step}), 0);
        std::set<double> values;
        for (const Line& line : LinesOf(ReadWhole(path)))
            if (line.kind != "isopórica") values.insert(line.value);
        for (const double value : values) EXPECT_EQ(std::fmod(value, multiple), 0) << value;
        EXPECT_GT(values.size(), 26 / multiple - 2);
    }
}

// A narrow rectangle west of Brasília, on a coarse grid: two isogonic lines and one isoporic.
TEST(MapLines, ASmallMapGivesItsGoldenLines) {
    const MapArea area{-16, -15, -51, -47};
    const FieldGrid grid = ComputeFieldGrid(area, 0.25, RegionalField(March15), 2);
    const std::string got = LinesGeoJson(TraceMapLines(grid, 1, 2), "15/03/1996", "regional");
    const std::string goldenPath = std::string(VORT_SOURCE_DIR) + "/tests/map/golden/small-map.geojson";
    if (std::getenv("VORT_WRITE_GOLDEN") != nullptr) std::ofstream(goldenPath, std::ios::binary) << got;
    const std::vector<Line> expected = LinesOf(ReadWhole(goldenPath));
    const std::vector<Line> lines = LinesOf(got);
    ASSERT_EQ(expected.size(), 3U);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].kind, expected[i].kind);
        EXPECT_EQ(lines[i].value, expected[i].value);
        ASSERT_EQ(lines[i].points.size(), expected[i].points.size()) << i;
        for (std::size_t j = 0; j < lines[i].points.size(); ++j) {
            EXPECT_NEAR(lines[i].points[j].first, expected[i].points[j].first, 1e-6);
            EXPECT_NEAR(lines[i].points[j].second, expected[i].points[j].second, 1e-6);
        }
    }
    const testjson::Value document = testjson::Parse(got);
    EXPECT_EQ(document["data"].AsString(), "15/03/1996");
    EXPECT_EQ(document["modelo"].AsString(), "regional");
    EXPECT_EQ(document["features"].AsArray().at(0)["properties"]["unidade"].AsString(), "graus");
}

TEST(MapOutline, ReadsCountriesAndRingsAndRefusesAnyOtherLine) {
    testfiles::TemporaryFolder folder("map");
    DataFileFault fault;
    const auto read = [&](const std::string& text) {
        std::ofstream(folder / "outline.dat", std::ios::binary) << text;
        return ReadOutline((folder / "outline.dat").string(), fault);
    };
    const auto countries = read(
        "# a comment\ncountry Brazil\nring\n-50 -10\n-49.5 -10.25\n-50 -10\nring\n-30 -3\n"
        "country Peru\nring\n-75 -5\n");
    ASSERT_TRUE(countries.has_value());
    ASSERT_EQ(countries->size(), 2U);
    EXPECT_EQ((*countries)[0].name, "Brazil");
    ASSERT_EQ((*countries)[0].rings.size(), 2U);
    EXPECT_EQ((*countries)[0].rings[0].size(), 3U);
    EXPECT_DOUBLE_EQ((*countries)[0].rings[0][1].x, -49.5);
    EXPECT_DOUBLE_EQ((*countries)[0].rings[0][1].y, -10.25);
    EXPECT_EQ((*countries)[1].rings[0].size(), 1U);
    // Each wrong file, and the line that is wrong in it.
    const std::pair<const char*, std::size_t> wrongs[] = {
        {"ring\n-50 -10\n", 1},
        {"country Brazil\n-50 -10\n", 2},
        {"# a comment\ncountry Brazil\nring\n-50\n", 4},
        {"country Brazil\nring\n-50 -10 3\n", 3},
        {"country Brazil\nring\n-50,5 -10\n", 3},
        {"country Brazil\nring\n-50 -10\nfifty ten\n", 4},
    };
    for (const auto& [wrong, line] : wrongs) {
        EXPECT_FALSE(read(wrong).has_value()) << wrong;
        EXPECT_EQ(fault.line, line) << wrong;
        EXPECT_EQ(fault.error, 0) << wrong;
    }
    EXPECT_FALSE(ReadOutline((folder / "none.dat").string(), fault).has_value());
    EXPECT_EQ(fault.error, ENOENT);
    EXPECT_EQ(fault.path, (folder / "none.dat").string());
}

// The elements of a parsed document by name, and the attribute's text.
void Collect(xmlNode* node, std::vector<xmlNode*>& out) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) out.push_back(node);
        Collect(node->children, out);
    }
}

std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

TEST(MapPicture, TheSvgIsXmlWithADashedPathForEachIsoporicLineAndItsLabels) {
    const std::string& svg = MapOf15March("svg");
    std::size_t isoporic = 0;
    for (const Line& line : LinesOf(MapOf15March("geojson"))) isoporic += line.kind == "isopórica" ? 1U : 0U;

    xmlDoc* document = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "mapa.svg", nullptr, XML_PARSE_NONET);
    ASSERT_NE(document, nullptr) << "the SVG is not well-formed XML";
    xmlNode* root = xmlDocGetRootElement(document);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
    EXPECT_EQ(Attribute(root, "width"), "1000pt");
    std::vector<xmlNode*> elements;
    Collect(root, elements);
    std::size_t dashed = 0;
    std::size_t solid = 0;
    std::size_t glyphs = 0;
    for (xmlNode* element : elements) {
        const std::string name(reinterpret_cast<const char*>(element->name));
        const std::string style = Attribute(element, "style");
        if (name == "path" && style.find("stroke:") != std::string::npos)
            ++(style.find("stroke-dasharray") != std::string::npos ? dashed : solid);
        if (name == "use" && Attribute(element, "href").starts_with("#glyph")) ++glyphs;
    }
    xmlFreeDoc(document);
    // Each isoporic line once, and its sample in the legend.
    EXPECT_EQ(dashed, isoporic + 1);
    EXPECT_GT(solid, 100U);  // the isogonic lines, the borders, the graticule, the label halos
    // The title alone has 51 letters; the labels along the lines hundreds more.
    EXPECT_GT(glyphs, 500U);
}

TEST(MapPicture, ThePdfHoldsTheTitleTheLegendAndTheLabels) {
    const std::string& pdf = MapOf15March("pdf");
    ASSERT_TRUE(pdf.starts_with("%PDF-"));
    testfiles::TemporaryFolder folder("map");
    std::ofstream(folder / "mapa.pdf", std::ios::binary) << pdf;
    const std::string command =
        "pdftotext -raw -enc UTF-8 '" + (folder / "mapa.pdf").string() + "' '" + (folder / "mapa.txt").string() + "'";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is missing";
    const std::string text = ReadWhole(folder / "mapa.txt");
    // Labels turned along a steep line come out of the PDF in pieces; these lie flat enough.
    for (const char* words :
         {"Declinação magnética em 15/03/1996 — modelo regional", "Isogônicas", "Isopóricas",
          "Agônica: declinação nula", "Exatidão", "-21°", "-10'/ano", "35°S", "5°N", "70°O", "25°O"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
}

TEST(MapPicture, ThePngIsAtLeast1600PixelsWide) {
    const std::string& png = MapOf15March("png");
    ASSERT_GT(png.size(), 24U);
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    const auto word = [&](std::size_t at) {
        return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_GE(word(16), 1600U);
    // Taller than the map's rectangle alone (44 degrees of latitude for 55 of longitude), for the title
    // and the legend, but not twice as tall.
    EXPECT_GT(word(20), word(16) * 44 / 55);
    EXPECT_LT(word(20), word(16) * 2);
}

}  // namespace
