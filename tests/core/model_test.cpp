/*
 * Checks the declination model at tabulated points, at the origin, for a typed position and date,
 * and against a numeric time derivative. The evaluators return radians while the expected figures
 * are in degrees, so results are divided by RadiansPerDegree first. The same radian values then go
 * through AngleText, which ties the printed form to the number it came from.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "core/angles.h"
#include "core/model.h"
#include "platform/cp850.h"

namespace {

constexpr double RadiansPerDegree = std::numbers::pi / 180.0;

struct ModelPoint {
    double x, y, t;
    double declinationDegrees, variationDegrees;
    std::string declinationText, variationText;  // without leading blanks
};

// A text of blanks alone makes find_first_not_of return npos, and substr then throws
// std::out_of_range instead of giving an empty string.
std::string Trimmed(const std::string& text) { return text.substr(text.find_first_not_of(' ')); }

TEST(Model, KnownPointsGiveDegreesAndTexts) {
    const ModelPoint points[] = {
        {0, 0, 0, -13.990855321, -0.16017241, "-13°59'27\"", "-0°09'37\""},
        {0, 8, 5.5, -19.826550272, -0.110275424, "-19°49'36\"", "-0°06'37\""},
        {-8.5, 8.5, 10, -19.516263375, -0.106023745, "-19°30'59\"", "-0°06'22\""},
        {12, -5, 2.25, -12.639636166, -0.165215101, "-12°38'23\"", "-0°09'55\""},
        {-15, 4, 8, -14.297484622, -0.121143096, "-14°17'51\"", "-0°07'16\""},
        {20, -5, 0, -13.111191581, -0.144522825, "-13°06'40\"", "-0°08'40\""},
    };
    for (const ModelPoint& p : points) {
        SCOPED_TRACE(testing::Message() << "x=" << p.x << " y=" << p.y << " t=" << p.t);
        // The evaluators take y before x, the reverse of ModelPoint's order; since both are
        // doubles, a swap would still compile.
        const double declination = EvaluateDeclination(p.y, p.x, p.t);
        const double variation = EvaluateAnnualVariation(p.y, p.x, p.t);
        EXPECT_NEAR(declination / RadiansPerDegree, p.declinationDegrees, 1e-9);
        EXPECT_NEAR(variation / RadiansPerDegree, p.variationDegrees, 1e-9);
        // The expected texts are UTF-8 and AngleText's are CP850, where the degree sign is one
        // byte, so the expected side is converted. For example, 13.990855321 gives 0.990855321 *
        // 60 = 59.45 minutes, then 0.45 * 60 = 27 seconds.
        EXPECT_EQ(Trimmed(AngleText(declination, 4)), platform::Utf8ToCp850(p.declinationText));
        EXPECT_EQ(Trimmed(AngleText(variation, 4)), platform::Utf8ToCp850(p.variationText));
    }
}

TEST(Model, OriginGivesTheConstantAndTimeCoefficientsExactly) {
    // c0 and c3 of the model's table, in degrees.
    EXPECT_EQ(EvaluateDeclination(0, 0, 0), -13.990855321 * RadiansPerDegree);
    EXPECT_EQ(EvaluateAnnualVariation(0, 0, 0), -0.16017241 * RadiansPerDegree);
}

// 22°54' S, 43°12' W typed in packed notation, on 15/03/1996 (day 75 of the year).
TEST(Model, CompleteRunFromTypedPosition) {
    // Packed notation holds minutes in the decimals: -22.54 is 22°54', or -22.9 degrees, which the
    // shift brings to x = -7.9.
    const double latitude = AngleToRadians(-22.54);
    const double longitude = AngleToRadians(-43.12);
    const double x = latitude / RadiansPerDegree + LatitudeShift;
    const double y = longitude / RadiansPerDegree + LongitudeShift;
    const double t = 1996 + 75.0 / 365.0 - ModelEpoch;
    EXPECT_NEAR(x, -7.9, 1e-9);
    EXPECT_NEAR(y, 11.8, 1e-9);
    EXPECT_NEAR(t, 6.205479452, 1e-9);
    const double declination = EvaluateDeclination(y, x, t);
    const double variation = EvaluateAnnualVariation(y, x, t);
    EXPECT_NEAR(declination / RadiansPerDegree, -21.026883703, 1e-9);
    EXPECT_NEAR(variation / RadiansPerDegree, -0.091901441, 1e-9);
    // Compared untrimmed, so the padding counts too: both texts fill 11 CP850 characters.
    EXPECT_EQ(AngleText(declination, 4), std::string(" -21°01'37\""_cp850));
    EXPECT_EQ(AngleText(variation, 4), std::string("  -0°05'31\""_cp850));
}

// The annual variation is the derivative in t: the central difference quotient of a polynomial
// of degree 2 in t equals it up to rounding, over the whole domain and beyond.
TEST(Model, AnnualVariationIsTheTimeDerivative) {
    // The step cancels out for a quadratic, (c(t+h)² - c(t-h)²) / 2h = 2ct, so h affects only
    // rounding; a much smaller one would magnify it.
    constexpr double h = 1e-3;
    for (double x = -25; x <= 25; x += 2.5)
        for (double y = -25; y <= 40; y += 2.5)
            for (double t = -1; t <= 12; t += 0.75) {
                const double quotient = (EvaluateDeclination(y, x, t + h) - EvaluateDeclination(y, x, t - h)) / (2 * h);
                ASSERT_NEAR(EvaluateAnnualVariation(y, x, t), quotient, 1e-10) << "x=" << x << " y=" << y << " t=" << t;
            }
}

}  // namespace
