/*
 * Runs the map command the way a user would and reads its GeoJSON, SVG, PDF and PNG back to check
 * them against the field models and the page rules. Whole-command maps come from one cache that
 * writes each date, model and format once, so the tests that share a map also share its bytes.
 * Small parsers turn the bytes into lines, paths and texts, and the tests then recompute values,
 * count pieces or compare boxes. Other tests call the grid, tracing, outline and layout functions
 * directly on small inputs. Two of them compare with golden files under tests/map/golden, which a
 * run with VORT_WRITE_GOLDEN set rewrites first.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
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
#include <tuple>
#include <vector>

#include "app/commands/commandline.h"
#include "app/commands/mapcommand.h"
#include "core/angles.h"
#include "core/igrf.h"
#include "core/observation.h"
#include "map/capitals.h"
#include "map/geojson.h"
#include "map/layout.h"
#include "map/outline.h"
#include "map/svg.h"
#include "tests/common/temp_folder.h"
#include "tests/map/json_reader.h"

namespace {

// The same day as the "15/03/1996" given on the command line, for the tests that call the model
// directly; the two must stay in step.
constexpr PackedDate March15 = PackDate(15, 3, 1996);

// Binary mode keeps the bytes as written, which the PNG and PDF need. A file that can't be opened
// gives an empty string and no error, so callers check for emptiness or for the content they
// expect.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs the program's own command line in this process and returns its exit code. The views point
// into `words`, which outlives the call. When RunCommandLine returns no value the result is -1, so
// a test expecting 0 fails on that too.
int Map(const std::vector<std::string>& words) {
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    ModelChoice form;  // taken only by the full-screen program
    return RunCommandLine(arguments, form).value_or(-1);
}

// A map over the whole rectangle, written once for the tests that read it: its date, its model
// and its file's extension.
const std::string& MapOf(const std::string& date, const std::string& model, const std::string& extension) {
    // Both statics last until the program ends, and a std::map never moves its elements, so the
    // reference returned stays valid while later calls add other maps.
    static testfiles::TemporaryFolder folder("map");
    static std::map<std::string, std::string> files;
    // The three parts joined are the key, as in "15/03/1996regionalsvg". The lookup inserts an
    // empty string for a new key, and empty is what marks a map as still to be written.
    auto& bytes = files[date + model + extension];
    if (bytes.empty()) {
        // The name depends on the extension alone, so a map of another date or model overwrites
        // this file. The cached bytes, not the file, are what tests may rely on.
        const auto path = folder / ("mapa." + extension);
        // EXPECT and not ASSERT, because an ASSERT can only leave a function that returns void.
        EXPECT_EQ(Map({"--map", date, "--model", model, "--output", path.string()}), 0);
        bytes = ReadWhole(path);
    }
    return bytes;
}

const std::string& MapOf15March(const std::string& extension) { return MapOf("15/03/1996", "regional", extension); }

// One line feature of the GeoJSON. `value` is in degrees for the isogonic and agonic lines and in
// minutes a year for the isoporic ones, so it means nothing without `kind`.
struct Line {
    std::string kind;
    double value;
    std::vector<std::pair<double, double>> points;  // longitude, latitude
};

// Turns a feature collection into lines in file order, checking the type of each object on the
// way. Those checks are EXPECTs: a wrong type is reported and reading goes on.
std::vector<Line> LinesOf(const std::string& geojson) {
    const testjson::Value document = testjson::Parse(geojson);
    EXPECT_EQ(document["type"].AsString(), "FeatureCollection");
    std::vector<Line> lines;
    for (const testjson::Value& feature : document["features"].AsArray()) {
        EXPECT_EQ(feature["type"].AsString(), "Feature");
        EXPECT_EQ(feature["geometry"]["type"].AsString(), "LineString");
        Line line{feature["properties"]["tipo"].AsString(), feature["properties"]["valor"].AsNumber(), {}};
        // GeoJSON puts longitude before latitude, the reverse of the order the models take. The
        // at() calls throw on a point with fewer than two numbers.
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
    // The distinct values found for each kind of line; several separate lines of one value count
    // once.
    std::map<std::string, std::set<double>> levels;
    // Only the worst error of each quantity is kept and judged after the loop, so one bad map
    // gives one failure with its size instead of one for each point.
    double worstDeclination = 0;
    double worstVariation = 0;
    for (const Line& line : lines) {
        // With fewer than two points there is no segment to check. This ASSERT leaves only this
        // function, and the calling test goes on to its next map.
        ASSERT_GE(line.points.size(), 2U);
        levels[line.kind].insert(line.value);
        // Takes longitude first, as the points are stored, and swaps the order and converts to
        // radians for the model.
        const auto check = [&](double longitude, double latitude) {
            // Inside the form's limits: 7.99 N to 36.00 S, 20.00 W to 74.99 W.
            EXPECT_TRUE(latitude <= 7.994 && latitude >= -36.0 && longitude <= -20.0 && longitude >= -75.0)
                << longitude << " " << latitude;
            const ObservationResults r = model(DegreesToRadians(latitude), DegreesToRadians(longitude));
            if (line.kind == "isopórica") {
                // From radians a year to minutes a year: degrees times 60, the unit of an isoporic
                // line's value.
                worstVariation =
                    std::max(worstVariation, std::abs(RadiansToDegrees(r.annualVariation) * 60 - line.value));
            } else {
                // Takes the agonic line as well as the isogonic ones; its value is 0, so there the
                // error is the declination itself.
                worstDeclination = std::max(worstDeclination, std::abs(RadiansToDegrees(r.declination) - line.value));
            }
        };
        // Every vertex, and the middle of every segment between two.
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            // The midpoints matter because a vertex can sit exactly on its level while the
            // straight segment between two vertices cuts across a curve. The first vertex has no
            // segment before it.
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
    // For levels from -21 to 4 without 0, the set holds 25 values: 4 + 21 + 1 = 26 = 25 + 1. A
    // missing level, a 0 drawn as isogonic, or levels all on one side of 0 would break the
    // equality.
    EXPECT_EQ(*isogonic.rbegin() - *isogonic.begin() + 1, static_cast<double>(isogonic.size() + 1));  // with 0
    // The count above could also come out right with a fractional level in place of a missing one,
    // so each value must be whole too.
    for (const double value : isogonic) EXPECT_EQ(value, std::round(value));
    // Isoporic lines every 2' a year.
    ASSERT_GT(levels["isopórica"].size(), 5U);
    // fmod keeps the sign of its first argument, so -4 gives -0.0, which still compares equal to
    // 0.
    for (const double value : levels["isopórica"]) EXPECT_EQ(std::fmod(value, 2), 0) << value;
}

// Compares the same checks for both models: each map is built by the command and each point
// recomputed by the model function called directly with the same date.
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
    // The third step is written with a comma, so this also checks that the command reads "2,5" as
    // 2.5.
    for (const auto& [step, multiple] : {std::pair<std::string, double>{"5", 5}, {"0.5", 0.5}, {"2,5", 2.5}}) {
        SCOPED_TRACE(step);
        // Each pass overwrites this one file and reads it back before the next step is tried.
        const auto path = folder / "passo.geojson";
        ASSERT_EQ(Map({"--map", "15/03/1996", "--output", path.string(), "--step", step}), 0);
        // Isoporic lines are left out because the step governs the declination alone. The agonic
        // line's 0 stays in, being a multiple of any step.
        std::set<double> values;
        for (const Line& line : LinesOf(ReadWhole(path)))
            if (line.kind != "isopórica") values.insert(line.value);
        for (const double value : values) EXPECT_EQ(std::fmod(value, multiple), 0) << value;
        // Being multiples is not enough: whole degrees are also multiples of 0.5. The count
        // settles it, with about 26 degrees covered less a margin of two: more than 50 values for
        // 0.5, at least 9 for 2.5 and at least 4 for 5.
        EXPECT_GT(values.size(), 26 / multiple - 2);
    }
}

// A narrow rectangle west of Brasília, on a coarse grid: two isogonic lines and one isoporic.
TEST(MapLines, ASmallMapGivesItsGoldenLines) {
    // South, north, west, east, in degrees.
    const MapArea area{-16, -15, -51, -47};
    const FieldGrid grid = ComputeFieldGrid(area, 0.25, RegionalField(March15), 2);
    // The date is given in three forms that must agree: as shown to the reader, as ISO text, and
    // as a decimal year. 15 March 1996 is day 31 + 29 + 15 = 75, hence 1996 + 75/365 =
    // 1996.205479, the "ano" expected below.
    const std::string got =
        LinesGeoJson(TraceMapLines(grid, 1, 2), {"15/03/1996", "1996-03-15", 1996 + 75.0 / 365}, "regional");
    const std::string goldenPath = std::string(VORT_SOURCE_DIR) + "/tests/map/golden/small-map.geojson";
    // The temporary stream closes at the end of this statement, so the read below sees the new
    // file. In such a run the comparison is between the output and itself, and the rewritten file
    // has to be looked at before it is kept.
    if (std::getenv("VORT_WRITE_GOLDEN") != nullptr) std::ofstream(goldenPath, std::ios::binary) << got;
    // Both sides go through the same reader, so the comparison is of numbers and not of bytes:
    // formatting may change, positions may differ by 1e-6 degree.
    const std::vector<Line> expected = LinesOf(ReadWhole(goldenPath));
    const std::vector<Line> lines = LinesOf(got);
    // A fixed count, so that a golden file rewritten from a run that lost a line still fails.
    ASSERT_EQ(expected.size(), 3U);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].kind, expected[i].kind);
        EXPECT_EQ(lines[i].value, expected[i].value);
        // The sizes must agree before the loop below indexes both lists by the same j.
        ASSERT_EQ(lines[i].points.size(), expected[i].points.size()) << i;
        for (std::size_t j = 0; j < lines[i].points.size(); ++j) {
            EXPECT_NEAR(lines[i].points[j].first, expected[i].points[j].first, 1e-6);
            EXPECT_NEAR(lines[i].points[j].second, expected[i].points[j].second, 1e-6);
        }
    }
    const testjson::Value document = testjson::Parse(got);
    EXPECT_EQ(document["data"].AsString(), "15/03/1996");
    EXPECT_EQ(document["modelo"].AsString(), "regional");
    // Each line keeps its date and model of its own, which survive a conversion that drops the
    // collection's members.
    for (const testjson::Value& feature : document["features"].AsArray()) {
        const testjson::Value& properties = feature["properties"];
        EXPECT_EQ(properties["data"].AsString(), "1996-03-15");
        EXPECT_NEAR(properties["ano"].AsNumber(), 1996.205479, 1e-6);
        EXPECT_EQ(properties["modelo"].AsString(), "regional");
    }
    EXPECT_EQ(document["features"].AsArray().at(0)["properties"]["unidade"].AsString(), "graus");
}

TEST(MapOutline, ReadsCountriesStatesAndRingsAndRefusesAnyOtherLine) {
    testfiles::TemporaryFolder folder("map");
    // Filled in by whichever read failed last; the checks after each failing read depend on that.
    DataFileFault fault;
    // Writes the text over the previous file and reads it back. The stream is a temporary, so the
    // file is flushed and closed before ReadOutline opens it.
    const auto read = [&](const std::string& text) {
        std::ofstream(folder / "outline.dat", std::ios::binary) << text;
        return ReadOutline((folder / "outline.dat").string(), fault);
    };
    // One text with the cases a good file may hold: a comment, a country with two rings, a ring of
    // a single point, a name with a space in it, and a state that ends the file with no ring at
    // all.
    const auto outline = read(
        "# a comment\ncountry Brazil\nring\n-50 -10\n-49.5 -10.25\n-50 -10\nring\n-30 -3\n"
        "country Peru\nring\n-75 -5\nstate SP São Paulo\nring\n-47 -23\n-46 -23\nstate RJ Rio de Janeiro\n");
    ASSERT_TRUE(outline.has_value());
    const std::vector<Region>& countries = outline->countries;
    ASSERT_EQ(countries.size(), 2U);
    EXPECT_EQ(countries[0].name, "Brazil");
    ASSERT_EQ(countries[0].rings.size(), 2U);
    EXPECT_EQ(countries[0].rings[0].size(), 3U);
    EXPECT_DOUBLE_EQ(countries[0].rings[0][1].x, -49.5);
    EXPECT_DOUBLE_EQ(countries[0].rings[0][1].y, -10.25);
    EXPECT_EQ(countries[1].rings[0].size(), 1U);
    ASSERT_EQ(outline->states.size(), 2U);
    EXPECT_EQ(outline->states[0].code, "SP");
    EXPECT_EQ(outline->states[0].name, "São Paulo");
    ASSERT_EQ(outline->states[0].rings.size(), 1U);
    EXPECT_EQ(outline->states[0].rings[0].size(), 2U);
    EXPECT_EQ(outline->states[1].name, "Rio de Janeiro");
    EXPECT_TRUE(outline->states[1].rings.empty());
    // Each wrong file, and the line that is wrong in it.
    const std::pair<const char*, std::size_t> wrongs[] = {
        {"ring\n-50 -10\n", 1},
        {"country Brazil\n-50 -10\n", 2},
        {"# a comment\ncountry Brazil\nring\n-50\n", 4},
        {"country Brazil\nring\n-50 -10 3\n", 3},
        {"country Brazil\nring\n-50,5 -10\n", 3},
        {"country Brazil\nring\n-50 -10\nfifty ten\n", 4},
        {"state SP\nring\n-47 -23\n", 1},
        {"country Brazil\nstate \n", 2},
        // Points that are no point of the Earth, and a file cut inside its last line.
        {"country Brazil\nring\nnan -10\n", 3},
        {"country Brazil\nring\n-50 inf\n", 3},
        {"country Brazil\nring\n-180.5 -10\n", 3},
        {"country Brazil\nring\n-50 90.25\n", 3},
        {"country Brazil\nring\n-50 -1", 3},
    };
    for (const auto& [wrong, line] : wrongs) {
        EXPECT_FALSE(read(wrong).has_value()) << wrong;
        EXPECT_EQ(fault.line, line) << wrong;
        // A file that opens but holds a wrong line reports error 0, which tells it from one that
        // can't be opened; that case, below, carries the system's errno.
        EXPECT_EQ(fault.error, 0) << wrong;
    }
    EXPECT_FALSE(ReadOutline((folder / "none.dat").string(), fault).has_value());
    EXPECT_EQ(fault.error, ENOENT);
    EXPECT_EQ(fault.path, (folder / "none.dat").string());
}

// The installed outline: the 27 states, each capital inside its own state (or, on the coast, within
// a few kilometres of it), and no capital inside another state.
TEST(MapOutline, EachCapitalLiesInItsState) {
    DataFileFault fault;
    const auto outline = ReadOutline(std::string(VORT_SOURCE_DIR) + "/map/data/outline.dat", fault);
    ASSERT_TRUE(outline.has_value());
    ASSERT_EQ(outline->states.size(), 27U);
    // Even-odd rule: a ray from the point towards greater x flips `in` at each edge it crosses. In
    // a unit square, (0.5, 0.5) crosses only the side at x = 1 and ends inside. `j` trails `i` and
    // starts at the last point, which closes the ring. The first condition rules out level edges,
    // so the division never meets equal y values. Rings share one flag, so a ring within another
    // cuts a hole.
    const auto inside = [](const Region& region, double x, double y) {
        bool in = false;
        for (const auto& ring : region.rings)
            for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
                if ((ring[i].y > y) != (ring[j].y > y) &&
                    x < (ring[j].x - ring[i].x) * (y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
                    in = !in;
        return in;
    };
    ASSERT_EQ(StateCapitals().size(), 27U);
    // Collects the distinct codes. With 27 capitals and 27 distinct codes at the end, no state can
    // appear twice or be left out.
    std::set<std::string> states;
    for (const Capital& capital : StateCapitals()) {
        SCOPED_TRACE(std::string(capital.name));
        states.insert(std::string(capital.state));
        const auto state =
            std::ranges::find_if(outline->states, [&](const Region& r) { return r.code == capital.state; });
        // Must stop here when the code is unknown, since the iterator is dereferenced below.
        ASSERT_NE(state, outline->states.end());
        // Nine probes, the capital itself and its neighbours 0.05 degree away, about 5.5 km of
        // latitude. One inside is enough, which lets a coastal capital fall just off a simplified
        // shoreline.
        bool near = false;
        for (const double dx : {0.0, -0.05, 0.05})
            for (const double dy : {0.0, -0.05, 0.05})
                near = near || inside(*state, capital.longitude + dx, capital.latitude + dy);
        EXPECT_TRUE(near);
        // Here the exact position is used with no tolerance, since a probe moved by 0.05 degree
        // could rightly fall across a nearby border.
        for (const Region& other : outline->states) {
            if (other.code == capital.state) continue;
            EXPECT_FALSE(inside(other, capital.longitude, capital.latitude)) << other.code;
        }
    }
    EXPECT_EQ(states.size(), 27U);
}

// The elements of a parsed document by name, and the attribute's text.
void Collect(xmlNode* node, std::vector<xmlNode*>& out) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) out.push_back(node);
        Collect(node->children, out);
    }
}

// A missing attribute and an empty one both give an empty string, and callers take empty as
// absent. xmlGetProp returns a copy that the caller owns, hence the xmlFree once the text is
// copied.
std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// The 27 state capitals, as the map names them.
const std::vector<std::string> CapitalNames{
    "Rio Branco",  "Maceió",    "Macapá",        "Manaus",    "Salvador",       "Fortaleza",      "Brasília",
    "Vitória",     "Goiânia",   "São Luís",      "Cuiabá",    "Campo Grande",   "Belo Horizonte", "Belém",
    "João Pessoa", "Curitiba",  "Recife",        "Teresina",  "Rio de Janeiro", "Natal",          "Porto Alegre",
    "Porto Velho", "Boa Vista", "Florianópolis", "São Paulo", "Aracaju",        "Palmas"};

// An SVG read back: its root, its paths and its texts, each with the clip of the group it lies in.
struct SvgPath {
    // The attributes as written, empty when absent. `clip` is the group's reference, as in
    // "url(#clip1)", while the keys of Svg::clips are bare ids, as in "clip1".
    std::string d, stroke, dashes, opacity, clip;
};
struct SvgText {
    std::string text, anchor, transform;
    // The position and font size in the SVG's own units, before `transform` is applied.
    double x = 0, y = 0, size = 0;
    bool bold = false;
};
struct Svg {
    std::string width, height;
    std::map<std::string, std::string> clips;  // id, the path's d
    std::vector<SvgPath> paths;
    std::vector<SvgText> texts;
    // Counts the <use> elements, the way a drawing repeats shapes such as glyph outlines. Words
    // written as real text need none.
    std::size_t glyphUses = 0;
};

// Walks siblings by the loop and children by recursion, handing down the clip of the nearest
// enclosing group that has one. A nested group's clip replaces the outer one in the record and is
// not combined with it.
void ReadSvgNode(xmlNode* node, const std::string& clip, Svg& svg) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        const std::string name(reinterpret_cast<const char*>(node->name));
        std::string inner = clip;
        if (name == "clipPath") {
            // The shape has to be the clipPath's very first child: a text node, such as an
            // indentation, has no attributes and would give an empty d.
            svg.clips[Attribute(node, "id")] = Attribute(node->children, "d");
            // Not descending keeps the clip's own shape out of `paths`, where it would upset the
            // counts of drawn lines.
            continue;
        }
        if (name == "g" && !Attribute(node, "clip-path").empty()) inner = Attribute(node, "clip-path");
        if (name == "path")
            svg.paths.push_back({Attribute(node, "d"), Attribute(node, "stroke"), Attribute(node, "stroke-dasharray"),
                                 Attribute(node, "opacity"), clip});
        if (name == "use") ++svg.glyphUses;
        if (name == "text") {
            xmlChar* content = xmlNodeGetContent(node);
            // The values follow the order of SvgText's fields. std::stod throws on an empty
            // string, so each text element must carry x, y and font-size itself and not inherit
            // them from a group.
            svg.texts.push_back({reinterpret_cast<const char*>(content), Attribute(node, "text-anchor"),
                                 Attribute(node, "transform"), std::stod(Attribute(node, "x")),
                                 std::stod(Attribute(node, "y")), std::stod(Attribute(node, "font-size")),
                                 Attribute(node, "font-weight") == "bold"});
            // xmlNodeGetContent also hands over a copy to be freed; the text was copied on the
            // push above.
            xmlFree(content);
        }
        ReadSvgNode(node->children, inner, svg);
    }
}

// Parses from memory, with network access off. Bytes that don't parse are reported and give an
// empty Svg, so the caller's own checks fail after that instead of crashing on a null document.
Svg ReadSvg(const std::string& bytes) {
    Svg svg;
    xmlDoc* document =
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "mapa.svg", nullptr, XML_PARSE_NONET);
    EXPECT_NE(document, nullptr) << "the SVG is not well-formed XML";
    if (document == nullptr) return svg;
    xmlNode* root = xmlDocGetRootElement(document);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
    svg.width = Attribute(root, "width");
    svg.height = Attribute(root, "height");
    ReadSvgNode(root->children, "", svg);
    // All that the result keeps has been copied into strings by now, so no node pointer outlives
    // the document.
    xmlFreeDoc(document);
    return svg;
}

// The rings of a path's d ("M x y L x y ... Z").
std::vector<std::vector<std::pair<double, double>>> RingsOfPath(const std::string& d) {
    // "M 0 0 L 10 0 L 10 5 Z" gives one ring of three points: M opens a ring, Z adds nothing, and
    // the first point is not repeated at the end. The path has to begin with M, since any other
    // point goes to the last ring opened.
    std::vector<std::vector<std::pair<double, double>>> rings;
    std::istringstream in(d);
    char command = 0;
    while (in >> command) {
        if (command == 'Z') continue;
        double x = 0;
        double y = 0;
        in >> x >> y;
        if (command == 'M') rings.emplace_back();
        rings.back().emplace_back(x, y);
    }
    return rings;
}

// The even-odd test on page coordinates. That y grows downwards here makes no difference, as only
// the parity of the crossings counts.
bool InsideRings(const std::vector<std::vector<std::pair<double, double>>>& rings, double x, double y) {
    bool in = false;
    for (const auto& ring : rings)
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
            if ((ring[i].second > y) != (ring[j].second > y) &&
                x < (ring[j].first - ring[i].first) * (y - ring[i].second) / (ring[j].second - ring[i].second) +
                        ring[i].first)
                in = !in;
    return in;
}

TEST(MapPicture, TheSvgWritesEveryWordAsTextWithPortugueseNumbers) {
    const Svg svg = ReadSvg(MapOf15March("svg"));
    // An A4 page, upright: 210 by 297 mm.
    EXPECT_EQ(svg.width, "595.28pt");
    EXPECT_EQ(svg.height, "841.89pt");
    EXPECT_EQ(svg.glyphUses, 0U);
    std::map<std::string, int> count;
    // Counts whole texts, so a name is found only where it stands alone in its element; a title
    // split in two would count 0.
    for (const SvgText& text : svg.texts) ++count[text.text];
    EXPECT_EQ(count["Declinação magnética em 15/03/1996 — modelo regional"], 1);
    EXPECT_EQ(count["Agônica: declinação nula"], 1);
    EXPECT_EQ(count["35°S"], 1);
    EXPECT_GT(count["-21°"], 0);
    for (const std::string& name : CapitalNames) EXPECT_EQ(count[name], 1) << name;
    // All texts joined with spaces, so that a phrase running on from one text element to the next
    // at a word break is still found.
    std::string notes;
    for (const SvgText& text : svg.texts) notes += text.text + " ";
    // The epoch: 15/03/1996 is the 75th day of the year, over 365 days.
    for (const char* words : {"10,6'", "Época: 15/03/1996 (1996,21)", "modelo regional", "DCW-GMT"})
        EXPECT_NE(notes.find(words), std::string::npos) << words;
    // No number with a full stop anywhere on the page.
    for (const SvgText& text : svg.texts)
        for (std::size_t i = 1; i + 1 < text.text.size(); ++i)
            EXPECT_FALSE(text.text[i] == '.' && std::isdigit(static_cast<unsigned char>(text.text[i - 1])) &&
                         std::isdigit(static_cast<unsigned char>(text.text[i + 1])))
                << text.text;
    // The reference field's source, its epoch (15/03/2026: 73 days of 365 gone), and "previsão" only
    // after 2025.0, where its coefficients are predicted.
    struct Source {
        std::string date;
        std::vector<std::string> words;
        bool predicted;
    };
    for (const Source& source : {Source{"15/03/2026", {"IGRF-14", "IAGA", "Época: 15/03/2026 (2026,20)"}, true},
                                 Source{"02/07/2010", {"IAGA", "Época: 02/07/2010 (2010,50)"}, false}}) {
        std::string words;
        for (const SvgText& text : ReadSvg(MapOf(source.date, "igrf", "svg")).texts) words += text.text + " ";
        for (const std::string& word : source.words) EXPECT_NE(words.find(word), std::string::npos) << word;
        // Compares in both directions: the word must be there for 2026 and must be absent for
        // 2010.
        EXPECT_EQ(words.find("previsão") != std::string::npos, source.predicted) << source.date;
    }
    // A step of half a degree reads as such.
    testfiles::TemporaryFolder folder("map");
    // Written apart from the cache, whose key has no room for a step. The option takes a full stop
    // here, and the page must still show a comma.
    ASSERT_EQ(Map({"--map", "15/03/1996", "--step", "0.5", "--output", (folder / "meio.svg").string()}), 0);
    bool half = false;
    for (const SvgText& text : ReadSvg(ReadWhole(folder / "meio.svg")).texts)
        half = half || text.text.find("de 0,5° em 0,5°") != std::string::npos;
    EXPECT_TRUE(half);
}

// The regional model's lines: faint over the whole map, whole within Brazil alone, labelled only
// there; the world's reference field's lines whole everywhere.
TEST(MapPicture, TheRegionalModelIsFaintOutsideBrazil) {
    // The GeoJSON serves as the count to expect: how many lines the map has, and how many of them
    // are isoporic and so drawn dashed.
    const auto kinds = [](const std::string& geojson) {
        std::size_t isoporic = 0;
        const std::vector<Line> lines = LinesOf(geojson);
        for (const Line& line : lines) isoporic += line.kind == "isopórica" ? 1U : 0U;
        return std::pair{lines.size(), isoporic};
    };
    struct Case {
        std::string date, model;
        bool faint;
    };
    for (const Case& c : {Case{"15/03/1996", "regional", true}, Case{"15/03/2026", "igrf", false}}) {
        SCOPED_TRACE(c.model);
        const auto [lines, isoporic] = kinds(MapOf(c.date, c.model, "geojson"));
        const Svg svg = ReadSvg(MapOf(c.date, c.model, "svg"));
        std::size_t dashed = 0;
        std::size_t faint = 0;
        std::size_t inBrazil = 0;
        for (const SvgPath& path : svg.paths) {
            // One path element may hold several lines, each opened by its own M, so pieces are
            // counted and not elements.
            const auto pieces = static_cast<std::size_t>(std::ranges::count(path.d, 'M'));
            dashed += path.dashes.empty() ? 0U : pieces;
            faint += path.opacity.empty() ? 0U : pieces;
            inBrazil += path.clip == "url(#clip1)" ? pieces : 0U;
        }
        // Each line once whole, and faint once more; one sample of each in the legend.
        EXPECT_EQ(dashed, (c.faint ? 2 : 1) * isoporic + 1);
        EXPECT_EQ(faint, c.faint ? lines + 1 : 0U);
        EXPECT_EQ(inBrazil, c.faint ? lines : 0U);
        bool legend = false;
        for (const SvgText& text : svg.texts) legend = legend || text.text.find("fora do Brasil") != std::string::npos;
        EXPECT_EQ(legend, c.faint);
        // The reference field's lines are labelled everywhere, so the check on the labels' places
        // applies to the regional page alone.
        if (!c.faint) continue;
        // Every label of a line (bold, turned along it) inside Brazil's outline.
        const auto brazil = RingsOfPath(svg.clips.at("clip1"));
        std::size_t labels = 0;
        for (const SvgText& text : svg.texts) {
            // Bold and turned together mark a line's label; texts lacking either are passed over.
            if (!text.bold || text.transform.empty()) continue;
            ++labels;
            // A label passes if its anchor or one of eight points 3 units around it is inside, so
            // one sitting right on the border is not refused.
            bool near = false;
            for (const double dx : {-3.0, 0.0, 3.0})
                for (const double dy : {-3.0, 0.0, 3.0}) near = near || InsideRings(brazil, text.x + dx, text.y + dy);
            EXPECT_TRUE(near) << text.text << " at " << text.x << " " << text.y;
        }
        // Without a least number, a page with no labels at all would pass the loop above.
        EXPECT_GT(labels, 30U);
    }
}

// A text's box on the page, as a rectangle turned about the text's anchor: its letters taken as
// half an em wide each (less than any sans-serif font's), from the baseline up to 0.7 em.
struct TextBox {
    // The sides are measured from the anchor before turning, with y downwards, so `top` is
    // negative. `angle` is in radians, and (x, y) is the anchor on the page, about which the box
    // turns.
    double left, right, top, bottom, angle, x, y;
};
TextBox BoxOf(const SvgText& text) {
    std::size_t letters = 0;
    // Skips UTF-8 continuation bytes, those of the form 10xxxxxx, to count letters and not bytes:
    // "Belém" is 6 bytes but 5 letters.
    for (const char c : text.text) letters += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0U : 1U;
    const double width = 0.5 * text.size * static_cast<double>(letters);
    // Five letters at size 8 are 20 wide: from -10 to 10 when centred, -20 to 0 when anchored at
    // the end, and 0 to 20 otherwise.
    const double start = text.anchor == "middle" ? -width / 2 : text.anchor == "end" ? -width : 0;
    double angle = 0;
    // Skips the 7 characters of "rotate(" and reads the angle that follows, stopping at the first
    // character that is not part of the number: "rotate(-35 100 200)" gives -35 degrees, about
    // -0.61 radian.
    if (!text.transform.empty()) angle = std::stod(text.transform.substr(7)) * std::acos(-1) / 180;
    return {start, start + width, -0.7 * text.size, 0, angle, text.x, text.y};
}
// Separating axes: two rectangles are apart exactly when their shadows on the direction of one of
// their sides are apart. Each box has two such directions, so four axes decide it, whatever the
// angles.
bool BoxesOverlap(const TextBox& a, const TextBox& b) {
    // The corners of each in page coordinates, projected on the four sides' directions.
    const auto corners = [](const TextBox& box) {
        std::vector<std::pair<double, double>> out;
        for (const double u : {box.left, box.right})
            for (const double v : {box.top, box.bottom})
                out.emplace_back(box.x + u * std::cos(box.angle) - v * std::sin(box.angle),
                                 box.y + u * std::sin(box.angle) + v * std::cos(box.angle));
        return out;
    };
    const auto ca = corners(a);
    const auto cb = corners(b);
    for (const double axis : {a.angle, a.angle + std::acos(-1) / 2, b.angle, b.angle + std::acos(-1) / 2}) {
        const auto span = [&](const std::vector<std::pair<double, double>>& points) {
            // Starts inverted, with bounds far beyond any page coordinate, so the first point sets
            // both ends.
            std::pair<double, double> range{1e9, -1e9};
            for (const auto& [x, y] : points) {
                const double t = x * std::cos(axis) + y * std::sin(axis);
                range = {std::min(range.first, t), std::max(range.second, t)};
            }
            return range;
        };
        const auto sa = span(ca);
        const auto sb = span(cb);
        // The comparison is strict, so boxes that just touch count as overlapping.
        if (sa.second < sb.first || sb.second < sa.first) return false;
    }
    return true;
}

TEST(MapPicture, NoCapitalsNameCoversALinesLabelOrAnother) {
    for (const auto& [date, model] :
         {std::pair<std::string, std::string>{"15/03/1996", "regional"}, {"15/03/2026", "igrf"}}) {
        SCOPED_TRACE(model);
        std::vector<TextBox> names;
        std::vector<TextBox> labels;
        for (const SvgText& text : ReadSvg(MapOf(date, model, "svg")).texts) {
            if (std::ranges::find(CapitalNames, text.text) != CapitalNames.end()) names.push_back(BoxOf(text));
            if (text.bold && !text.transform.empty()) labels.push_back(BoxOf(text));
        }
        // All 27 names and a fair number of labels must have been recognised first, or the loops
        // below would pass with little or nothing to compare.
        ASSERT_EQ(names.size(), 27U);
        ASSERT_GT(labels.size(), 30U);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The message takes names[i] to be CapitalNames[i], so it names the right capital as
            // long as the SVG writes them in that list's order.
            for (const TextBox& label : labels) EXPECT_FALSE(BoxesOverlap(names[i], label)) << CapitalNames[i];
            // Starting at i + 1 compares each pair once and never a name with itself.
            for (std::size_t j = i + 1; j < names.size(); ++j)
                EXPECT_FALSE(BoxesOverlap(names[i], names[j])) << CapitalNames[i] << " " << CapitalNames[j];
        }
    }
}

// The page: A4 or A3, upright for the model's rectangle and on its side for a wide one, and
// nothing outside the 10 mm every printer keeps but what the map's frame clips.
TEST(MapPicture, ThePageIsAPaperSizeWithPrintableMargins) {
    // Points in a millimetre: 210 mm is 210 * 72 / 25.4 = 595.28 points, and the 10 mm margin is
    // 28.35.
    constexpr double Mm = 72 / 25.4;
    struct Case {
        Paper paper;
        MapArea area;
        double width, height;  // mm
    };
    // The third area spans 55 degrees of longitude by 10 of latitude, so the same A4 sheet must
    // come out on its side.
    for (const Case& c : {Case{Paper::A4, ModelArea(), 210, 297}, Case{Paper::A3, ModelArea(), 297, 420},
                          Case{Paper::A4, {-10, 0, -75, -20}, 297, 210}}) {
        SCOPED_TRACE(c.width);
        MapPicture picture;
        picture.area = c.area;
        picture.paper = c.paper;
        picture.title = "Declinação";
        // Only the area, the paper and a title are set: with no lines or outline, what remains is
        // the page's fixed furniture.
        const Chart chart = LayOutMap(picture);
        EXPECT_NEAR(chart.width, c.width * Mm, 0.01);
        EXPECT_NEAR(chart.height, c.height * Mm, 0.01);
        for (std::size_t i = 1; i < chart.items.size(); ++i) {  // after the paper itself
            if (const auto* path = std::get_if<ChartPath>(&chart.items[i])) {
                // A path with a clip may run past the margin in its coordinates, because what lies
                // beyond the clip is not drawn.
                if (path->clip >= 0) continue;
                for (const ChartRing& ring : path->pieces)
                    for (const ChartPoint& point : ring) {
                        EXPECT_GE(point.x, 10 * Mm);
                        EXPECT_LE(point.x, chart.width - 10 * Mm);
                        EXPECT_GE(point.y, 10 * Mm);
                        EXPECT_LE(point.y, chart.height - 10 * Mm);
                    }
            } else {
                // std::get throws if an item is neither a path nor a text, so a new kind of item
                // would make this test fail until it is handled here.
                const ChartText& text = std::get<ChartText>(chart.items[i]);
                // `at.y` is the baseline and y grows downwards, so taking away the whole font size
                // gives a bound above the tallest letter.
                EXPECT_GE(text.at.y - text.size, 10 * Mm) << text.text;
                EXPECT_LE(text.at.y, chart.height - 10 * Mm) << text.text;
            }
        }
    }
}

// Goes through the command's option, with "a4" in small letters to show that case does not matter.
// A3 is 297 by 420 mm, or 841.89 by 1190.55 points.
TEST(MapPicture, ThePaperOptionChoosesThePage) {
    testfiles::TemporaryFolder folder("map");
    for (const auto& [paper, width, height] :
         {std::tuple<std::string, std::string, std::string>{"A3", "841.89pt", "1190.55pt"},
          {"a4", "595.28pt", "841.89pt"}}) {
        const auto path = folder / ("folha-" + paper + ".svg");
        ASSERT_EQ(Map({"--map", "15/03/1996", "--paper", paper, "--output", path.string()}), 0);
        const Svg svg = ReadSvg(ReadWhole(path));
        EXPECT_EQ(svg.width, width) << paper;
        EXPECT_EQ(svg.height, height) << paper;
    }
}

// The structure of a small page's SVG against its golden copy: the same elements in the same
// order with the same attributes and texts, each number within 0.05 point.
TEST(MapPicture, ASmallPageGivesItsGoldenSvg) {
    MapPicture picture;
    picture.area = {-16, -15, -51, -47};
    picture.lines = TraceMapLines(ComputeFieldGrid(picture.area, 0.25, RegionalField(March15), 2), 1, 2);
    // Plain rectangles stand for the country and for one state filling its western half, longitude
    // first, so the golden page does not depend on the installed outline.
    picture.outline.countries = {{"Brazil", "", {{{-50.5, -15.2}, {-47.5, -15.2}, {-47.5, -15.8}, {-50.5, -15.8}}}}};
    picture.outline.states = {{"Goiás", "GO", {{{-50.5, -15.2}, {-49, -15.2}, {-49, -15.8}, {-50.5, -15.8}}}}};
    // Makes the page include the faint lines and those clipped to Brazil, so the golden copy
    // covers both.
    picture.onlyInBrazil = true;
    picture.title = "Declinação magnética em 15/03/1996 — modelo regional";
    // These words are given here and not composed by the command, so the golden page pins the
    // layout and not the wording of the notes.
    picture.accuracy = "Exatidão: cerca de 10,6'.";
    picture.source = "Época: 15/03/1996 (1996,21).";
    const std::string got = ChartSvg(LayOutMap(picture));
    const std::string goldenPath = std::string(VORT_SOURCE_DIR) + "/tests/map/golden/small-page.svg";
    // Rewrites the golden page on request, before it is read back below.
    if (std::getenv("VORT_WRITE_GOLDEN") != nullptr) std::ofstream(goldenPath, std::ios::binary) << got;
    const std::string expected = ReadWhole(goldenPath);
    ASSERT_FALSE(expected.empty());
    // Each document as a list of elements: name, attributes and text, numbers apart.
    const auto flatten = [](const std::string& bytes) {
        std::vector<std::pair<std::string, std::vector<double>>> out;
        xmlDoc* document =
            xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "page.svg", nullptr, XML_PARSE_NONET);
        // An empty list for bytes that don't parse; the least size asked of `want` and the equal
        // sizes below then fail.
        if (document == nullptr) return out;
        std::vector<xmlNode*> elements;
        Collect(xmlDocGetRootElement(document), elements);
        for (xmlNode* element : elements) {
            std::string words(reinterpret_cast<const char*>(element->name));
            std::vector<double> numbers;
            // "M 10.5 -3 L" becomes "M # # L " with 10.5 and -3 set apart. A minus sign starts a
            // number only when a digit follows, so a hyphen in a word stays in the words.
            const auto split = [&](const std::string& value) {
                std::string word;
                for (std::size_t i = 0; i <= value.size(); ++i) {
                    // One step past the end, a space stands in for the next character, so a number
                    // that ends the value is flushed too.
                    const char c = i < value.size() ? value[i] : ' ';
                    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' ||
                        (c == '-' && i + 1 < value.size() && std::isdigit(static_cast<unsigned char>(value[i + 1])))) {
                        word.push_back(c);
                        continue;
                    }
                    if (!word.empty()) {
                        numbers.push_back(std::stod(word));
                        words += "#";
                        word.clear();
                    }
                    words.push_back(c);
                }
            };
            for (xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
                words += std::string(" ") + reinterpret_cast<const char*>(attribute->name) + "=";
                split(Attribute(element, reinterpret_cast<const char*>(attribute->name)));
            }
            // Only these two have their content taken, as a group's content would repeat the text
            // of all its descendants. It is added unsplit, so a number shown to the reader must
            // match exactly.
            if (std::string(reinterpret_cast<const char*>(element->name)) == "text" ||
                std::string(reinterpret_cast<const char*>(element->name)) == "title") {
                xmlChar* content = xmlNodeGetContent(element);
                words += std::string(" >") + reinterpret_cast<const char*>(content);
                xmlFree(content);
            }
            out.emplace_back(words, numbers);
        }
        xmlFreeDoc(document);
        return out;
    };
    const auto want = flatten(expected);
    const auto have = flatten(got);
    ASSERT_GT(want.size(), 30U);
    ASSERT_EQ(have.size(), want.size());
    for (std::size_t i = 0; i < have.size(); ++i) {
        // ASSERT, because one element too many or out of place shifts all that follow and would
        // bury the first difference under others.
        ASSERT_EQ(have[i].first, want[i].first) << i;
        ASSERT_EQ(have[i].second.size(), want[i].second.size()) << i;
        for (std::size_t j = 0; j < have[i].second.size(); ++j)
            EXPECT_NEAR(have[i].second[j], want[i].second[j], 0.05) << have[i].first;
    }
}

TEST(MapPicture, ThePdfHoldsTheTitleTheLegendAndTheLabels) {
    const std::string& pdf = MapOf15March("pdf");
    // Checked before the external tool is needed, so a machine without it still tests that a PDF
    // came out.
    ASSERT_TRUE(pdf.starts_with("%PDF-"));
    testfiles::TemporaryFolder folder("map");
    std::ofstream(folder / "mapa.pdf", std::ios::binary) << pdf;
    // The quotes keep the shell from splitting a path that has spaces in it.
    const std::string command =
        "pdftotext -raw -enc UTF-8 '" + (folder / "mapa.pdf").string() + "' '" + (folder / "mapa.txt").string() + "'";
    // Any non-zero status skips the rest of the test instead of failing it.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is missing";
    const std::string text = ReadWhole(folder / "mapa.txt");
    // Labels turned along a steep line come out of the PDF in pieces; these lie flat enough.
    for (const char* words : {"Declinação magnética em 15/03/1996 — modelo regional", "Isogônicas", "Isopóricas",
                              "Agônica: declinação nula", "Exatidão", "10,6'", "(1996,21)", "-22°", "35°S", "5°N",
                              "70°O", "25°O", "São Paulo", "Florianópolis"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
}

TEST(MapPicture, ThePngIsAtLeast1600PixelsWideInThePagesProportions) {
    const std::string& png = MapOf15March("png");
    // The fields read below end at byte 23, so this keeps each index within the string.
    ASSERT_GT(png.size(), 24U);
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // After the 8-byte signature come the first chunk's length (4 bytes) and its type at 12; IHDR
    // then holds the width at 16 and the height at 20.
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    // Reads four bytes, the highest first, as PNG stores them: 00 00 06 40 is 6 * 256 + 64 = 1600.
    // The cast to unsigned char comes first because a plain char may be signed, and a byte of 0x80
    // or more would then spread its sign over the upper bits.
    const auto word = [&](std::size_t at) {
        return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_GE(word(16), 1600U);
    // An upright A4 page: 297 mm high for 210 wide, to the pixel.
    EXPECT_NEAR(static_cast<double>(word(20)), word(16) * 297.0 / 210, 1.5);
}

}  // namespace
