// The batch's coordinate systems: their refusals in words, the positions of east and north
// fields, and one system for each reader. Positions from PROJ's cs2cs
// (`echo "333000 7395000" | cs2cs -d 9 EPSG:31983 EPSG:4674`).
#include "batch/batchcrs.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "platform/cp850.h"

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

}  // namespace
