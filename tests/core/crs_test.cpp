// Coordinate systems through PROJ. The expected positions were computed once with PROJ's own
// cs2cs (`echo "E N" | cs2cs -d 9 EPSG:31983 EPSG:4674`) and the convergences with `proj -V`
// (`echo "-44 -23" | proj -V +proj=utm +zone=23 +south +ellps=GRS80`); the central meridians
// and the signs are worked by hand (a zone's central meridian is 6 x zone - 183 degrees).
#include "core/crs/crs.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>

namespace {

constexpr double Degree = std::numbers::pi / 180;
constexpr double DegreeTolerance = 1e-8;  // about a millimetre on the ground

// Opens a system for one test and gives it back at the end.
struct OpenedCrs {
    CoordinateSystem crs;
    explicit OpenedCrs(const std::string& text) : crs(OpenCrs(text)) {}
    ~OpenedCrs() { CloseCrs(crs); }
    OpenedCrs(const OpenedCrs&) = delete;
    OpenedCrs& operator=(const OpenedCrs&) = delete;
};

struct EastNorthCase {
    const char* crs;
    double east, north;
    double latitude, longitude;  // degrees on SIRGAS 2000, from cs2cs
};

TEST(CrsTest, EastAndNorthComeToSirgasWithTheDatumShift) {
    const EastNorthCase cases[] = {
        {"utm 23S", 333000, 7395000, -23.546753238, -46.636073838},
        {"EPSG:31983", 333000, 7395000, -23.546753238, -46.636073838},
        {"EPSG:31983+5710", 333000, 7395000, -23.546753238, -46.636073838},  // compound: its horizontal part
        {"+proj=utm +zone=23 +south +ellps=GRS80", 333000, 7395000, -23.546753238, -46.636073838},
        // SAD69 / UTM 23S and Córrego Alegre / UTM 23S: the same figures lie tens of metres away.
        {"EPSG:29193", 333000, 7395000, -23.547161423, -46.636520368},
        {"+proj=utm +zone=23 +south +ellps=aust_SA +towgs84=-67.35,3.88,-38.22", 333000, 7395000, -23.547161423,
         -46.636520368},
        {"EPSG:22523", 333000, 7395000, -23.546823989, -46.636337408},
        // The short form's ends, in any case and spacing: on the central meridian at E 500000.
        {"UTM 18s", 500000, 8000000, -18.088708944, -75},
        {" utm25 S ", 500000, 8000000, -18.088708944, -33},
    };
    for (const EastNorthCase& c : cases) {
        SCOPED_TRACE(c.crs);
        const OpenedCrs opened(c.crs);
        ASSERT_TRUE(opened.crs.Opened()) << opened.crs.detail;
        EXPECT_TRUE(opened.crs.projected);
        const auto position = ProjectedToSirgas(opened.crs, c.east, c.north);
        ASSERT_TRUE(position.has_value());
        EXPECT_NEAR(position->latitude / Degree, c.latitude, DegreeTolerance);
        EXPECT_NEAR(position->longitude / Degree, c.longitude, DegreeTolerance);
        EXPECT_FALSE(GeographicToSirgas(opened.crs, position->latitude, position->longitude).has_value());
    }
}

TEST(CrsTest, LatitudeAndLongitudeOnAnOldDatumComeToSirgas) {
    const OpenedCrs sad69("EPSG:4618");
    ASSERT_TRUE(sad69.crs.Opened()) << sad69.crs.detail;
    EXPECT_FALSE(sad69.crs.projected);
    EXPECT_EQ(sad69.crs.name, "SAD69");
    const auto position = GeographicToSirgas(sad69.crs, -23.5 * Degree, -46.6 * Degree);
    ASSERT_TRUE(position.has_value());
    EXPECT_NEAR(position->latitude / Degree, -23.500489315, DegreeTolerance);
    EXPECT_NEAR(position->longitude / Degree, -46.600452993, DegreeTolerance);
    EXPECT_FALSE(ProjectedToSirgas(sad69.crs, 333000, 7395000).has_value());
    EXPECT_FALSE(MeridianConvergence(sad69.crs, *position).has_value());
}

struct ConvergenceCase {
    const char* crs;
    double latitude, longitude;  // degrees on SIRGAS 2000
    double convergence;          // degrees, clockwise from true north to grid north
};

TEST(CrsTest, ConvergenceIsFromTrueNorthToGridNorthClockwise) {
    const ConvergenceCase cases[] = {
        {"utm 23S", -23, -45, 0},               // the central meridian
        {"utm 23S", -23, -44, -0.39076533},     // east of it in the south: grid north lies west of true north
        {"utm 23S", -23, -46, 0.39076533},      // west of it: east of true north
        {"utm 18S", -10, -75, 0},               // another zone's central meridian
        {"EPSG:29193", -23, -44, -0.39092509},  // SAD69: at the point's SAD69 position, on its own ellipsoid
    };
    for (const ConvergenceCase& c : cases) {
        SCOPED_TRACE(std::string(c.crs) + " " + std::to_string(c.longitude));
        const OpenedCrs opened(c.crs);
        ASSERT_TRUE(opened.crs.Opened()) << opened.crs.detail;
        const auto convergence = MeridianConvergence(opened.crs, {c.latitude * Degree, c.longitude * Degree});
        ASSERT_TRUE(convergence.has_value());
        EXPECT_NEAR(*convergence / Degree, c.convergence, DegreeTolerance);
    }
}

TEST(CrsTest, GridDeclinationIsTheDeclinationLessTheConvergence) {
    // Declination 21° W, convergence 0.4° E of true north: the compass needle lies 21.4° west
    // of the grid's north.
    EXPECT_DOUBLE_EQ(GridDeclination(-21 * Degree, 0.4 * Degree) / Degree, -21.4);
}

struct RefusalCase {
    const char* crs;
    CrsFault fault;
    const char* detail;
};

TEST(CrsTest, TextsThatOpenNoHorizontalSystemAreRefusedWithTheReason) {
    const RefusalCase cases[] = {
        {"EPSG:99999", CrsFault::Unknown, "crs not found"},
        {"", CrsFault::Unknown, "unrecognized format / unknown name"},
        {"+proj=utm +zone=99", CrsFault::Unknown,
         "Error 1027 (Invalid value for an argument): utm: Invalid value for zone"},
        {"utm 17S", CrsFault::UtmZone, ""},
        {"utm 26S", CrsFault::UtmZone, ""},
        // PROJ takes a name it lacks for one like it: refused, naming that one.
        {"foo", CrsFault::Approximate, "Amersfoort"},
        {"EPSG:4978", CrsFault::NotHorizontal, "WGS 84"},         // geocentric
        {"EPSG:5710", CrsFault::NotHorizontal, "Ostend height"},  // vertical
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.crs);
        OpenedCrs opened(c.crs);
        EXPECT_FALSE(opened.crs.Opened());
        EXPECT_EQ(opened.crs.fault, c.fault);
        EXPECT_EQ(opened.crs.detail, c.detail);
        EXPECT_FALSE(ProjectedToSirgas(opened.crs, 333000, 7395000).has_value());
    }
    // An exact name is taken.
    const OpenedCrs named("sirgas 2000 / utm zone 23s");
    EXPECT_TRUE(named.crs.Opened()) << named.crs.detail;
}

TEST(CrsTest, TheNetworkStaysOffWhateverPROJsEnvironmentSays) {
    // With the network on, PROJ would fetch IBGE's shift grid for SAD69; off, the shift is the
    // published translation, which cs2cs gives without the network.
    ASSERT_EQ(setenv("PROJ_NETWORK", "ON", 1), 0);
    const OpenedCrs sad69("EPSG:29193");
    unsetenv("PROJ_NETWORK");
    ASSERT_TRUE(sad69.crs.Opened()) << sad69.crs.detail;
    EXPECT_FALSE(CrsNetworkEnabled(sad69.crs));
    const auto position = ProjectedToSirgas(sad69.crs, 333000, 7395000);
    ASSERT_TRUE(position.has_value());
    EXPECT_NEAR(position->latitude / Degree, -23.547161423, DegreeTolerance);
}

TEST(CrsTest, TheModuleGivesTheSameFunctions) {
    std::string why;
    const platform::ModuleEntry entry = platform::OpenModuleFile(VORT_CRS_MODULE, "vort_crs_entry", why);
    ASSERT_NE(entry, nullptr) << why;
    const auto* crs = static_cast<const CrsFunctions*>(entry());
    CoordinateSystem sad69 = crs->open("EPSG:29193");
    ASSERT_TRUE(sad69.Opened()) << sad69.detail;
    const auto position = crs->projectedToSirgas(sad69, 333000, 7395000);
    ASSERT_TRUE(position.has_value());
    EXPECT_NEAR(position->longitude / Degree, -46.636520368, DegreeTolerance);
    EXPECT_FALSE(crs->geographicToSirgas(sad69, position->latitude, position->longitude).has_value());
    EXPECT_NEAR(*crs->meridianConvergence(sad69, {-23 * Degree, -44 * Degree}) / Degree, -0.39092509, DegreeTolerance);
    crs->close(sad69);
    EXPECT_FALSE(sad69.Opened());
    EXPECT_EQ(crs->open("EPSG:99999").detail, "crs not found");
}

}  // namespace
