// vort --bearing: the request checked, and the report of a bearing brought across dates.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <variant>

#include "app/commands/bearingcommand.h"
#include "core/calendar.h"
#include "platform/cp850.h"

namespace {

double Degrees(double degrees, double minutes, double seconds) {
    return -(degrees + minutes / 60 + seconds / 3600) * std::numbers::pi / 180;
}

BearingRequest Campinas(std::string_view bearing) {
    BearingRequest request;
    request.bearing = bearing;
    request.from = *DeedDateFromText("1950");
    request.to = *DeedDateFromText("04/01/2027");
    request.latitude = "-22.5427";
    request.longitude = "-47.0338";
    request.model.kind = ModelChoice::Igrf;
    return request;
}

TEST(BearingCommand, RefusesWithTheReason) {
    const auto refusal = [](BearingRequest request) {
        const auto settled = SettleBearing(request);
        return std::holds_alternative<std::string>(settled) ? std::get<std::string>(settled) : std::string();
    };
    EXPECT_EQ(refusal(Campinas("E 35° N"_cp850)),
              "rumo inválido \"E 35° N\": as letras não formam um quadrante: N ou S antes, E, L, O ou W depois"_cp850);
    BearingRequest packed = Campinas("N 35° E"_cp850);
    packed.latitude = "-22.9075";
    EXPECT_EQ(refusal(packed), "Latitude inválida \"-22.9075\""_cp850);
    packed.decimal = true;  // the same text read as decimal degrees
    EXPECT_EQ(refusal(packed), "");
    BearingRequest outside = Campinas("N 35° E"_cp850);
    outside.longitude = "-10";
    EXPECT_EQ(refusal(outside), "Longitude fora dos limites \"-10\""_cp850);
    BearingRequest regional = Campinas("N 35° E"_cp850);
    regional.model.kind = ModelChoice::Regional;
    EXPECT_EQ(refusal(regional),
              "data fora do período do modelo regional (31/12/1989 a 30/12/2000): 02/07/1950 (as duas datas são "
              "calculadas pelo mesmo modelo; sem --model, o IGRF-14)"_cp850);
    BearingRequest early = Campinas("N 35° E"_cp850);
    early.from = *DeedDateFromText("1899");
    EXPECT_EQ(refusal(early), "data fora do período do IGRF-14 (01/01/1900 a 31/12/2029): 02/07/1899"_cp850);
}

// The declinations the batch gives for Campinas under the reference field: -12°16'54" on
// 02/07/1950, -12°12'39" on 01/01/1950, -12°21'09" on 31/12/1950, -21°53'34" on 04/01/2027. The
// bearings and the change are worked from them by hand.
TEST(BearingCommand, ReportsTheBearingAtBothDates) {
    const auto settled = SettleBearing(Campinas("  N 35°30' E "_cp850));
    ASSERT_TRUE(std::holds_alternative<BearingTask>(settled));
    BearingDeclinations declinations;
    declinations.from = Degrees(12, 16, 54);
    declinations.fromFirst = Degrees(12, 12, 39);
    declinations.fromLast = Degrees(12, 21, 9);
    declinations.to = declinations.toFirst = declinations.toLast = Degrees(21, 53, 34);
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
    EXPECT_NEAR(computed.from, declinations.from, 0.5 / 3600 * std::numbers::pi / 180);
    EXPECT_NEAR(computed.to, declinations.to, 0.5 / 3600 * std::numbers::pi / 180);
}

}  // namespace
