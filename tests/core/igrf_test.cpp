#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/igrf.h"
#include "tests/common/temp_folder.h"

namespace {

constexpr double RadiansPerDegree = std::numbers::pi / 180.0;

std::string WriteFile(const testfiles::TemporaryFolder& folder, const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The national data centre's own calculator at 24 points over Brazil, 5 km above the ellipsoid
// on 01/01/2010: components in nT, declination in degrees and its change in degrees a year.
struct ReferencePoint {
    double latitude, longitude, heightKm;
    std::string date;
    double north, east, down, declination, variation;
};

std::vector<ReferencePoint> ReadReferencePoints() {
    std::ifstream file(VORT_CORE_FIXTURES "/igrf-reference-2010.csv");
    std::vector<ReferencePoint> points;
    std::string line;
    std::getline(file, line);  // the column names
    while (std::getline(file, line)) {
        for (char& c : line)
            if (c == ';') c = ' ';
        std::istringstream fields(line);
        ReferencePoint p;
        fields >> p.latitude >> p.longitude >> p.heightKm >> p.date >> p.north >> p.east >> p.down >> p.declination >>
            p.variation;
        if (fields) points.push_back(p);
    }
    return points;
}

PackedDate DateOf(const std::string& text) {
    return PackDate(static_cast<unsigned>(std::stoi(text.substr(0, 2))),
                    static_cast<unsigned>(std::stoi(text.substr(3, 2))),
                    static_cast<unsigned>(std::stoi(text.substr(6, 4))));
}

class Igrf : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(LoadIgrf(VORT_SOURCE_DATA "/IGRF14.shc").Loaded()); }
};

TEST_F(Igrf, AgreesWithTheReferenceCalculatorOverBrazil) {
    const std::vector<ReferencePoint> points = ReadReferencePoints();
    ASSERT_EQ(points.size(), 24u);
    for (const ReferencePoint& p : points) {
        SCOPED_TRACE(testing::Message() << p.latitude << " " << p.longitude);
        const Observation observation{p.latitude * RadiansPerDegree, p.longitude * RadiansPerDegree, DateOf(p.date)};
        const ObservationResults results = ComputeIgrf(observation, p.heightKm * 1000);
        EXPECT_NEAR(results.declination / RadiansPerDegree, p.declination, 0.001);
        EXPECT_NEAR(results.annualVariation / RadiansPerDegree, p.variation, 0.001);
        // The components, which the calculator rounds to 0.1 nT.
        const IgrfField field = SynthesizeIgrf(p.latitude, p.longitude, p.heightKm * 1000, 2010.0);
        EXPECT_NEAR(field.north, p.north, 0.1);
        EXPECT_NEAR(field.east, p.east, 0.1);
        EXPECT_NEAR(field.down, p.down, 0.1);
    }
}

// The declination's change is its derivative: the centred difference of atan2(east, north) over
// the components at nearby times, inside one interval, where the field is linear in time.
TEST_F(Igrf, AnnualVariationIsTheDeclinationsDerivative) {
    const struct {
        double latitude, longitude;
        PackedDate date;
    } cases[] = {{-22.9, -43.2, PackDate(15, 3, 2016)},
                 {-3.1, -60.0, PackDate(1, 7, 1962)},
                 {-30.0, -51.2, PackDate(20, 8, 2027)},
                 {4.0, -70.0, PackDate(2, 1, 1900)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.longitude << " " << c.date);
        const double year = IgrfDecimalYear(c.date), step = 1.0 / 365;
        const auto declination = [&](double t) {
            const IgrfField field = SynthesizeIgrf(c.latitude, c.longitude, 250, t);
            return std::atan2(field.east, field.north);
        };
        const ObservationResults results =
            ComputeIgrf({c.latitude * RadiansPerDegree, c.longitude * RadiansPerDegree, c.date}, 250);
        EXPECT_NEAR(results.declination, declination(year), 1e-12);
        EXPECT_NEAR(results.annualVariation, (declination(year + step) - declination(year - step)) / (2 * step), 1e-9);
    }
}

TEST(IgrfDates, PeriodAndDecimalYear) {
    EXPECT_FALSE(IgrfDateWithin(PackDate(31, 12, 1899)));
    EXPECT_TRUE(IgrfDateWithin(PackDate(1, 1, 1900)));
    EXPECT_TRUE(IgrfDateWithin(PackDate(31, 12, 2029)));
    EXPECT_FALSE(IgrfDateWithin(PackDate(1, 1, 2030)));
    // The Gregorian calendar: 1900 has 365 days, 2000 has 366.
    const struct {
        PackedDate date;
        double year;
    } cases[] = {
        {PackDate(1, 1, 2010), 2010.0},
        {PackDate(1, 3, 1900), 1900 + 59 / 365.0},
        {PackDate(1, 3, 2000), 2000 + 60 / 366.0},
        {PackDate(31, 12, 2000), 2000 + 365 / 366.0},
        {PackDate(31, 12, 2029), 2029 + 364 / 365.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(IgrfDecimalYear(c.date), c.year) << c.year;
}

// A field of degree 1, whose components at 0 N 0 E on the ellipsoid (6378137 m from the centre)
// are known in closed form: north -q³ g10, east -q³ h11, down -2 q³ g11, with q the reference
// radius over that distance.
constexpr const char* DipoleFile =
    "# degree 1, three epochs\n"
    "1 1 3 2 1 2000.0 2010.0\n"
    "  2000.0 2005.0 2010.0\n"
    " 1  0 -30000 -29950 -29850\n"
    " 1  1  -2000  -1990  -1980\n"
    " 1 -1   5000   4990   4960\n";

TEST(IgrfDipole, LinearBetweenEpochsAndTheEndRatesBeyondThem) {
    const testfiles::TemporaryFolder folder;
    ASSERT_TRUE(LoadIgrf(WriteFile(folder, "dipole.shc", DipoleFile)).Loaded());
    const double q = 6371200.0 / 6378137.0, q3 = q * q * q;
    const struct {
        double year, g10, g11, h11, g10Rate, g11Rate, h11Rate;
    } cases[] = {
        {2000.0, -30000, -2000, 5000, 10, 2, -2}, {2002.5, -29975, -1995, 4995, 10, 2, -2},
        {2005.0, -29950, -1990, 4990, 20, 2, -6},  // an epoch begins the next interval
        {2012.0, -29810, -1976, 4948, 20, 2, -6},  // after the last epoch: its interval's rates
        {1998.0, -30020, -2004, 5004, 10, 2, -2},  // before the first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        const IgrfField field = SynthesizeIgrf(0, 0, 0, c.year);
        EXPECT_NEAR(field.north, -q3 * c.g10, 1e-6);
        EXPECT_NEAR(field.east, -q3 * c.h11, 1e-6);
        EXPECT_NEAR(field.down, -2 * q3 * c.g11, 1e-6);
        EXPECT_NEAR(field.northRate, -q3 * c.g10Rate, 1e-9);
        EXPECT_NEAR(field.eastRate, -q3 * c.h11Rate, 1e-9);
        EXPECT_NEAR(field.downRate, -2 * q3 * c.g11Rate, 1e-9);
    }
}

// An epoch of degree 1 before one of degree 2, as the older epochs of the field stop at degree
// 10: between them g20 grows from 0, and at 0 N 0 E it gives down 1.5 q⁴ g20 (north and east
// have no part of it there).
TEST(IgrfDipole, AnEpochOfLowerDegreeBeforeAHigherOne) {
    const testfiles::TemporaryFolder folder;
    const std::string file = WriteFile(folder, "degrees.shc",
                                       "1 2 3 2 1\n2000 2005 2010\n"
                                       "1 0 -30000 -30000 -30000\n1 1 0 0 0\n1 -1 0 0 0\n"
                                       "2 0 0 -2000 -2000\n2 1 0 0 0\n2 -1 0 0 0\n2 2 0 0 0\n2 -2 0 0 0\n");
    ASSERT_TRUE(LoadIgrf(file).Loaded());
    const double q = 6371200.0 / 6378137.0, q4 = q * q * q * q;
    const IgrfField field = SynthesizeIgrf(0, 0, 0, 2002.5);
    EXPECT_NEAR(field.down, 1.5 * q4 * -1000, 1e-6);
    EXPECT_NEAR(field.downRate, 1.5 * q4 * -400, 1e-9);
    EXPECT_NEAR(field.north, 30000 * q4 / q, 1e-6);
}

TEST(IgrfFile, FaultsNameTheLineAndKeepTheFieldLoaded) {
    const testfiles::TemporaryFolder folder;
    const std::string dipole = WriteFile(folder, "dipole.shc", DipoleFile);
    ASSERT_TRUE(LoadIgrf(dipole).Loaded());
    const std::string header = "# c\n1 1 3 2 1\n2000 2005 2010\n";
    const struct {
        std::string text;
        std::size_t line;
    } cases[] = {
        {"# c\n1 1 3 3 1\n2000 2005 2010\n", 2},                        // not linear
        {"# c\n2 2 3 2 1\n2000 2005 2010\n", 2},                        // lowest degree not 1
        {"# c\n1 1 3 2 1\n2000 2010 2005\n", 3},                        // epochs not increasing
        {header + "1 0 1 2 3\n1 1 1 2\n1 -1 1 2 3\n", 5},               // a value missing
        {header + "1 0 1 2 3\n1 0 1 2 3\n1 -1 1 2 3\n", 5},             // a row twice
        {header + "1 0 1 2 3\n1 2 1 2 3\n1 -1 1 2 3\n", 5},             // order above degree
        {header + "1 0 1 2 3\n1 1 1 x 3\n1 -1 1 2 3\n", 5},             // not a number
        {header + "1 0 1 2 3\n1 1 1 2 3\n1 -1 1 2 3\n2 0 1 2 3\n", 7},  // degree beyond
        {header + "1 0 1 2 3\n\n1 -1 1 2 3\n", 7},                      // a row missing
        {"# only comments\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const IgrfLoad load = LoadIgrf(WriteFile(folder, "bad.shc", c.text));
        EXPECT_EQ(load.error, 0);
        EXPECT_EQ(load.line, c.line);
        EXPECT_FALSE(load.Loaded());
    }
    const IgrfLoad missing = LoadIgrf((folder / "none.shc").string());
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(missing.path, (folder / "none.shc").string());
    // The dipole still gives the field.
    EXPECT_NEAR(SynthesizeIgrf(0, 0, 0, 2000).north, 30000 * std::pow(6371200.0 / 6378137.0, 3), 1e-6);
}

}  // namespace
