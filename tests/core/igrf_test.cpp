#include <gtest/gtest.h>
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/SphericalHarmonic1.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/igrf.h"
#include "platform/cp850.h"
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

// Every element at the reference points: the components as the calculator gives them, the
// intensities and angles as the relations between the elements make them from the components,
// and each change as the centred difference of its element over the field at nearby times
// (2012.5, inside one interval, where the components are linear in time).
TEST_F(Igrf, ElementsAtTheReferencePointsAndTheirRelations) {
    for (const ReferencePoint& p : ReadReferencePoints()) {
        SCOPED_TRACE(testing::Message() << p.latitude << " " << p.longitude);
        const FieldElements e = ComputeIgrfElements(
            {p.latitude * RadiansPerDegree, p.longitude * RadiansPerDegree, DateOf(p.date)}, p.heightKm * 1000);
        EXPECT_NEAR(e.north, p.north, 0.1);
        EXPECT_NEAR(e.east, p.east, 0.1);
        EXPECT_NEAR(e.down, p.down, 0.1);
        EXPECT_NEAR(e.declination / RadiansPerDegree, p.declination, 0.001);
        EXPECT_NEAR(e.declinationRate / RadiansPerDegree, p.variation, 0.001);
        EXPECT_NEAR(e.horizontal * e.horizontal, e.north * e.north + e.east * e.east, 1e-6);
        EXPECT_NEAR(e.total * e.total, e.horizontal * e.horizontal + e.down * e.down, 1e-6);
        EXPECT_GT(e.horizontal, 0);
        EXPECT_NEAR(std::tan(e.inclination), e.down / e.horizontal, 1e-12);
        EXPECT_NEAR(std::tan(e.declination), e.east / e.north, 1e-12);
        EXPECT_LT(std::abs(e.inclination), std::numbers::pi / 2);
        // The sign of the angles: Y < 0 is west, Z < 0 points up.
        EXPECT_EQ(e.declination < 0, e.east < 0);
        EXPECT_EQ(e.inclination < 0, e.down < 0);

        const double year = 2012.5, step = 0.01;
        const auto at = [&](double t) {
            return ElementsOf(SynthesizeIgrf(p.latitude, p.longitude, p.heightKm * 1000, t));
        };
        const FieldElements now = at(year), before = at(year - step), after = at(year + step);
        const auto change = [&](double FieldElements::*element) {
            return (after.*element - before.*element) / (2 * step);
        };
        EXPECT_NEAR(now.northRate, change(&FieldElements::north), 1e-6);
        EXPECT_NEAR(now.eastRate, change(&FieldElements::east), 1e-6);
        EXPECT_NEAR(now.downRate, change(&FieldElements::down), 1e-6);
        EXPECT_NEAR(now.horizontalRate, change(&FieldElements::horizontal), 1e-4);
        EXPECT_NEAR(now.totalRate, change(&FieldElements::total), 1e-4);
        EXPECT_NEAR(now.declinationRate, change(&FieldElements::declination), 1e-9);
        EXPECT_NEAR(now.inclinationRate, change(&FieldElements::inclination), 1e-9);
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

// GeographicLib's spherical harmonic sum, the field and its rate, on the coefficients of the
// shipped file read here on their own: the independent synthesis the program's is checked
// against. Components in nT and nT a year, north, east, down on the WGS84 ellipsoid.
class GeographicLibField {
  public:
    explicit GeographicLibField(const std::string& path) {
        std::ifstream file(path);
        std::string line;
        std::vector<std::vector<double>> rows;  // n, m, a value per epoch
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::vector<double> row;
            for (double value = 0; words >> value;) row.push_back(value);
            if (degree_ == 0) degree_ = static_cast<int>(row.at(1));
            else if (epochs_.empty()) epochs_ = row;
            else rows.push_back(row);
        }
        const auto index = [&](int n, int m) { return static_cast<std::size_t>(m * degree_ - m * (m - 1) / 2 + n); };
        const std::size_t cosines = index(degree_, degree_) + 1,
                          sines = cosines - static_cast<std::size_t>(degree_) - 1;
        std::vector<std::vector<double>> c(epochs_.size(), std::vector<double>(cosines)),
            s(epochs_.size(), std::vector<double>(sines));
        for (const std::vector<double>& row : rows) {
            const int n = static_cast<int>(row[0]), m = static_cast<int>(row[1]);
            for (std::size_t k = 0; k < epochs_.size(); ++k) {
                if (m >= 0) c[k][index(n, m)] = row[k + 2];
                else s[k][index(n, -m) - static_cast<std::size_t>(degree_) - 1] = row[k + 2];
            }
        }
        for (std::size_t k = 0; k + 1 < epochs_.size(); ++k) {
            const double years = epochs_[k + 1] - epochs_[k];
            std::vector<double> cRate(cosines), sRate(sines);
            for (std::size_t i = 0; i < cosines; ++i) cRate[i] = (c[k + 1][i] - c[k][i]) / years;
            for (std::size_t i = 0; i < sines; ++i) sRate[i] = (s[k + 1][i] - s[k][i]) / years;
            coefficients_.push_back({c[k], s[k], cRate, sRate});
        }
        for (const Coefficients& k : coefficients_)
            sums_.emplace_back(k.c, k.s, degree_, k.cRate, k.sRate, degree_, 6371200.0,
                               GeographicLib::SphericalHarmonic1::SCHMIDT);
    }

    IgrfField At(double latitude, double longitude, double height, double year) const {
        std::size_t k = 0;
        while (k + 2 < epochs_.size() && year >= epochs_[k + 1]) ++k;
        double x = 0, y = 0, z = 0;
        std::vector<double> m(9);
        GeographicLib::Geocentric::WGS84().Forward(latitude, longitude, height, x, y, z, m);
        const auto local = [&](double gx, double gy, double gz, double& north, double& east, double& down) {
            east = -6371200.0 * (m[0] * gx + m[3] * gy + m[6] * gz);
            north = -6371200.0 * (m[1] * gx + m[4] * gy + m[7] * gz);
            down = 6371200.0 * (m[2] * gx + m[5] * gy + m[8] * gz);
        };
        IgrfField field;
        double gx = 0, gy = 0, gz = 0;
        sums_[k](year - epochs_[k], x, y, z, gx, gy, gz);
        local(gx, gy, gz, field.north, field.east, field.down);
        // The rate: the sum one year on less the sum now, the sum being linear in its time.
        double gx1 = 0, gy1 = 0, gz1 = 0;
        sums_[k](year - epochs_[k] + 1, x, y, z, gx1, gy1, gz1);
        local(gx1 - gx, gy1 - gy, gz1 - gz, field.northRate, field.eastRate, field.downRate);
        return field;
    }

  private:
    struct Coefficients {
        std::vector<double> c, s, cRate, sRate;
    };
    int degree_ = 0;
    std::vector<double> epochs_;
    std::vector<Coefficients> coefficients_;
    std::vector<GeographicLib::SphericalHarmonic1> sums_;
};

// Over the globe, from the poles' neighbourhood to the equator, at heights from below the
// ellipsoid to 600 km, in every interval and beyond the epochs: the declination to 1e-9 degree,
// the components and their rates to a millionth of a nT.
TEST_F(Igrf, AgreesWithGeographicLibsSum) {
    const GeographicLibField oracle(VORT_SOURCE_DATA "/IGRF14.shc");
    const double latitudes[] = {-89.99, -64.5, -33.3, -22.9, -5.1, 0, 3.7, 45.2, 77.7, 89.99};
    const double longitudes[] = {-179.9, -74.9, -43.2, -20, 0, 37.5, 121.4, 180};
    const double heights[] = {-400, 0, 5000, 600000};
    const double years[] = {1899.5, 1900, 1917.3, 1944.9, 1962.5, 1995.0, 1996.2, 2003.7, 2016.2, 2027.9, 2031.5};
    std::size_t points = 0;
    for (const double latitude : latitudes)
        for (const double longitude : longitudes)
            for (std::size_t i = 0; i < std::size(years); ++i) {
                const double height = heights[(points++) % std::size(heights)], year = years[i];
                SCOPED_TRACE(testing::Message() << latitude << " " << longitude << " " << height << " " << year);
                const IgrfField ours = SynthesizeIgrf(latitude, longitude, height, year);
                const IgrfField theirs = oracle.At(latitude, longitude, height, year);
                EXPECT_NEAR(ours.north, theirs.north, 1e-6);
                EXPECT_NEAR(ours.east, theirs.east, 1e-6);
                EXPECT_NEAR(ours.down, theirs.down, 1e-6);
                EXPECT_NEAR(ours.northRate, theirs.northRate, 1e-6);
                EXPECT_NEAR(ours.eastRate, theirs.eastRate, 1e-6);
                EXPECT_NEAR(ours.downRate, theirs.downRate, 1e-6);
                EXPECT_NEAR(std::atan2(ours.east, ours.north) / RadiansPerDegree,
                            std::atan2(theirs.east, theirs.north) / RadiansPerDegree, 1e-9);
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
    // A file that fails while it is read (the process's own memory, unmapped at its start) is
    // told as a reading that failed.
    const IgrfLoad unreadable = LoadIgrf("/proc/self/mem");
    EXPECT_EQ(unreadable.error, EIO);
    EXPECT_EQ(DataFileMessage(unreadable, IgrfFileHolds), "/proc/self/mem: Erro de leitura do disco"_cp850);
    // The dipole still gives the field.
    EXPECT_NEAR(SynthesizeIgrf(0, 0, 0, 2000).north, 30000 * std::pow(6371200.0 / 6378137.0, 3), 1e-6);
}

}  // namespace
