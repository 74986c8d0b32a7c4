// vort --bearing: the request checked, and the report of a bearing brought across dates.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <variant>

#include "app/commands/bearingcommand.h"
#include "core/calendar.h"
#include "core/crs/crs.h"
#include "platform/cp850.h"

namespace {

// Checks that SettleBearing turns a request into either a refusal text or a BearingTask, and that
// BearingReport writes a task's lines from declinations handed to it. The tests start from a
// request built by Campinas or OnThePlan, change the fields in question, settle it and look at
// which half of the variant came back. The reports get declinations set by hand, so their text
// doesn't hang on the field model; one test also computes them and compares. Degrees returns
// negative radians, the sign of south, west and a westerly declination here, so a positive angle
// is written -Degrees(...).
double Degrees(double degrees, double minutes, double seconds) {
    return -(degrees + minutes / 60 + seconds / 3600) * std::numbers::pi / 180;
}

// The position is packed as DD.MMSS: -22.5427 is 22°54'27" S and -47.0338 is 47°03'38" W. The
// first date is only a year and stands for its middle, 02/07/1950; the second is a whole day. Both
// optionals are dereferenced unchecked, so the texts must be dates that DeedDateFromText can read.
BearingRequest Campinas(std::string_view bearing) {
    BearingRequest request;
    request.bearing = bearing;
    request.from = *DeedDateFromText("1950");
    request.to = *DeedDateFromText("04/01/2027");
    request.latitude = "-22.5427";
    request.longitude = "-47.0338";
    // The regional model ends on 30/12/2000 and begins on 31/12/1989, so neither date could be
    // settled by it.
    request.model.kind = ModelChoice::Igrf;
    return request;
}

TEST(BearingCommand, RefusesWithTheReason) {
    // An empty result means that the request was settled; a refusal is returned whole.
    const auto refusal = [](BearingRequest request) {
        const auto settled = SettleBearing(request);
        return std::holds_alternative<std::string>(settled) ? std::get<std::string>(settled) : std::string();
    };
    EXPECT_EQ(refusal(Campinas("E 35° N"_cp850)),
              "rumo inválido \"E 35° N\": as letras não formam um quadrante: N ou S antes, E, L, O ou W depois"_cp850);
    BearingRequest packed = Campinas("N 35° E"_cp850);
    // Packed, this has 90 minutes and is no angle; as decimal degrees it is 22°54'27", so the same
    // text passes once decimal is set.
    packed.latitude = "-22.9075";
    EXPECT_EQ(refusal(packed), "Latitude inválida \"-22.9075\""_cp850);
    packed.decimal = true;  // the same text read as decimal degrees
    EXPECT_EQ(refusal(packed), "");
    BearingRequest outside = Campinas("N 35° E"_cp850);
    // A well-formed angle, 10° W, so it is refused for its range and not for its form.
    outside.longitude = "-10";
    EXPECT_EQ(refusal(outside), "Longitude fora dos limites \"-10\""_cp850);
    BearingRequest regional = Campinas("N 35° E"_cp850);
    regional.model.kind = ModelChoice::Regional;
    EXPECT_EQ(refusal(regional),
              "data fora do período do modelo regional (31/12/1989 a 30/12/2000): 02/07/1950 (as duas datas são "
              "calculadas pelo mesmo modelo; sem --model, o IGRF-14)"_cp850);
    BearingRequest early = Campinas("N 35° E"_cp850);
    // The year becomes 02/07/1899 before the period is checked, which is why the refusal names a
    // day that the request never gave.
    early.from = *DeedDateFromText("1899");
    EXPECT_EQ(refusal(early), "data fora do período do IGRF-14 (01/01/1900 a 31/12/2029): 02/07/1899"_cp850);
}

// --decimal reads both halves of the position and a bearing that is a bare number as decimal
// degrees: Campinas at 22.9075° S 47.060556° W is 22°54'27" S 47°03'38" W, and 35.5 is 35°30'.
TEST(BearingCommand, DecimalReadsThePositionAndABareBearingAsDecimalDegrees) {
    // Packed 35.30 is 35 degrees and 30 minutes, the same angle as the decimal 35.5 below.
    BearingRequest packed = Campinas("35.30");
    BearingRequest decimal = Campinas("35.5");
    decimal.latitude = "-22.9075";
    decimal.longitude = "-47.060556";
    decimal.decimal = true;
    const auto fromPacked = SettleBearing(packed), fromDecimal = SettleBearing(decimal);
    ASSERT_TRUE(std::holds_alternative<BearingTask>(fromPacked));
    ASSERT_TRUE(std::holds_alternative<BearingTask>(fromDecimal));
    const BearingTask& a = std::get<BearingTask>(fromPacked);
    const BearingTask& b = std::get<BearingTask>(fromDecimal);
    // One second of arc in radians. Six decimals of a degree put the longitude about 0.002" off
    // 47°03'38", well within the 0.05" allowed.
    constexpr double Second = std::numbers::pi / 180 / 3600;
    EXPECT_NEAR(b.position.latitude, Degrees(22, 54, 27), 0.05 * Second);
    EXPECT_NEAR(b.position.longitude, Degrees(47, 3, 38), 0.05 * Second);
    EXPECT_NEAR(b.position.latitude, a.position.latitude, 0.05 * Second);
    EXPECT_NEAR(b.position.longitude, a.position.longitude, 0.05 * Second);
    EXPECT_NEAR(a.bearing.azimuth, -Degrees(35, 30, 0), 0.05 * Second);
    EXPECT_NEAR(b.bearing.azimuth, a.bearing.azimuth, 0.05 * Second);
    // The report gives each declination and the change in decimal degrees too.
    BearingDeclinations declinations;
    declinations.from = declinations.fromFirst = declinations.fromLast = Degrees(12, 16, 54);
    declinations.to = declinations.toFirst = declinations.toLast = Degrees(21, 53, 34);
    const std::string report = BearingReport(b, declinations);
    // The text sought has no line end, because the line of a date given as a year goes on with the
    // words about the year's middle. The whole day's line below does end there.
    EXPECT_NE(report.find("Declinação        : -12°16'54\" (-12.281667°) em 02/07/1950"_cp850), std::string::npos)
        << report;
    EXPECT_NE(report.find("Declinação        : -21°53'34\" (-21.892778°) em 04/01/2027\n"_cp850), std::string::npos);
    EXPECT_NE(report.find("Variação          : -9°36'40\" (-9.611111°) de 02/07/1950 a 04/01/2027\n"_cp850),
              std::string::npos);
    // The degree sign before the bracket matters: a year's line about its change from January to
    // December has brackets in a packed report too.
    EXPECT_EQ(BearingReport(a, declinations).find("°)"_cp850), std::string::npos);
}

// The declinations the batch gives for Campinas under the reference field: -12°16'54" on
// 02/07/1950, -12°12'39" on 01/01/1950, -12°21'09" on 31/12/1950, -21°53'34" on 04/01/2027. The
// bearings and the change are worked from them by hand.
TEST(BearingCommand, ReportsTheBearingAtBothDates) {
    // The blanks around the bearing are there to be dropped: the report's first line shows it
    // without them.
    const auto settled = SettleBearing(Campinas("  N 35°30' E "_cp850));
    ASSERT_TRUE(std::holds_alternative<BearingTask>(settled));
    BearingDeclinations declinations;
    declinations.from = Degrees(12, 16, 54);
    // The first and last day of 1950 differ by 12°21'09" - 12°12'39" = 0°08'30", the change shown
    // in brackets under the declination.
    declinations.fromFirst = Degrees(12, 12, 39);
    declinations.fromLast = Degrees(12, 21, 9);
    declinations.to = declinations.toFirst = declinations.toLast = Degrees(21, 53, 34);
    // True is magnetic plus declination: 35°30' - 12°16'54" = 23°13'06". Taking off the second
    // date's declination gives 23°13'06" + 21°53'34" = 45°06'40".
    EXPECT_EQ(BearingReport(std::get<BearingTask>(settled), declinations),
              "Rumo magnético    : N 35°30' E em 1950\n"
              "Posição           : -22°54'27\" -47°03'38\"\n"
              "Modelo            : IGRF-14\n"
              "Declinação        : -12°16'54\" em 02/07/1950, o meio do ano de 1950\n"
              "                    (varia -0°08'30\" de 01/01/1950 a 31/12/1950)\n"
              "Declinação        : -21°53'34\" em 04/01/2027\n"
              "Variação          : -9°36'40\" de 02/07/1950 a 04/01/2027\n"
              "Rumo verdadeiro   : N 23°13'06\" E\n"
              "Rumo em 04/01/2027: N 45°06'40\" E\n"_cp850);
    // The same by the model itself.
    const BearingDeclinations computed = ComputeBearingDeclinations(std::get<BearingTask>(settled));
    // Half a second of arc, since the declinations above are rounded to whole seconds.
    EXPECT_NEAR(computed.from, declinations.from, 0.5 / 3600 * std::numbers::pi / 180);
    EXPECT_NEAR(computed.to, declinations.to, 0.5 / 3600 * std::numbers::pi / 180);
}

// The coordinate systems' functions, linked in.
const CrsFunctions linkedCrs{&OpenCrs, &CloseCrs, &ProjectedToSirgas, &GeographicToSirgas, &MeridianConvergence};

// A plan's vertex in SIRGAS 2000 / UTM 23S: cs2cs gives it as 23°32'48.31" S 46°38'09.87" W,
// `proj -V` its convergence as 0.65375889° (0°39'14" to the second).
BearingRequest OnThePlan(std::string_view bearing) {
    BearingRequest request;
    request.bearing = bearing;
    request.from = *DeedDateFromText("15/03/1996");
    request.to = *DeedDateFromText("15/03/2026");
    // With a projected system the position is east and north, and latitude and longitude stay
    // empty.
    request.crs = "utm 23S";
    request.east = "333000";
    request.north = "7395000";
    request.model.kind = ModelChoice::Igrf;
    return request;
}

TEST(BearingCommand, AGridBearingIsBroughtThroughTheConvergence) {
    // The functions go in as a second argument, which the requests without a system leave out.
    const auto settled = SettleBearing(OnThePlan("N 45°00' E"_cp850), &linkedCrs);
    ASSERT_TRUE(std::holds_alternative<BearingTask>(settled)) << std::get<std::string>(settled);
    BearingDeclinations declinations;  // as the batch gives them there by the reference field
    // Both dates are whole days, so first and last equal the day itself and no yearly change is
    // reported.
    declinations.from = declinations.fromFirst = declinations.fromLast = Degrees(18, 51, 16);
    declinations.to = declinations.toFirst = declinations.toLast = Degrees(21, 52, 30);
    // True: the grid bearing plus the convergence; magnetic: true less each date's declination.
    EXPECT_EQ(BearingReport(std::get<BearingTask>(settled), declinations),
              "Rumo de quadrícula: N 45°00' E em 15/03/1996\n"
              "Posição           : -23°32'48\" -46°38'10\"\n"
              "Modelo            : IGRF-14\n"
              "Convergência      : 0°39'14\"\n"
              "Declinação        : -18°51'16\" em 15/03/1996\n"
              "Declinação        : -21°52'30\" em 15/03/2026\n"
              "Variação          : -3°01'14\" de 15/03/1996 a 15/03/2026\n"
              "Rumo verdadeiro   : N 45°39'14\" E\n"
              "Rumo em 15/03/1996: N 64°30'30\" E\n"
              "Rumo em 15/03/2026: N 67°31'44\" E\n"_cp850);
}

TEST(BearingCommand, APositionThroughASystemIsRefusedWithTheReason) {
    const auto refusal = [](const BearingRequest& request) {
        const auto settled = SettleBearing(request, &linkedCrs);
        return std::holds_alternative<std::string>(settled) ? std::get<std::string>(settled) : std::string();
    };
    BearingRequest request = OnThePlan("N 45°00' E"_cp850);
    request.east.clear();
    request.latitude = "-23.3248";
    request.longitude = "-46.3810";
    EXPECT_EQ(refusal(request), "com um sistema projetado, a posição é --east E --north N"_cp850);
    // Built afresh, so that the latitude and longitude of the case before don't decide this one.
    request = OnThePlan("N 45°00' E"_cp850);
    request.north = "7.395.000";
    EXPECT_EQ(refusal(request), "N inválido"_cp850);
    // The bad north is still in the request, yet the refusal is the system's: an unknown system is
    // told first.
    request.crs = "EPSG:99999";
    EXPECT_EQ(refusal(request), "sistema de coordenadas \"EPSG:99999\" desconhecido: crs not found");
    // Latitude and longitude on SAD69 are shifted to SIRGAS 2000 (cs2cs: 23°32'50" S 46°38'12" W),
    // and the bearing stays magnetic.
    request.crs = "EPSG:4618";
    request.latitude = "-23.3248";
    request.longitude = "-46.3810";
    const auto settled = SettleBearing(request, &linkedCrs);
    ASSERT_TRUE(std::holds_alternative<BearingTask>(settled)) << std::get<std::string>(settled);
    const BearingTask& task = std::get<BearingTask>(settled);
    EXPECT_FALSE(task.convergence.has_value());
    // The shift moves each coordinate by about two seconds, from 48" to 50" and from 10" to 12". A
    // tolerance of 0.6" covers the rounding of the expected values and still fails if no shift was
    // made.
    EXPECT_NEAR(task.position.latitude, Degrees(23, 32, 50), 0.6 / 3600 * std::numbers::pi / 180);
    EXPECT_NEAR(task.position.longitude, Degrees(46, 38, 12), 0.6 / 3600 * std::numbers::pi / 180);
}

}  // namespace
