/*
 * Checks the conversions between radians and the units in which angles are typed and shown, along
 * with the rounding and the fixed-column text built on them. Tables of cases cover ordinary
 * values, the carries at 60 minutes or seconds, the whole circle and values no unit can hold.
 * NormaliseAngle is given its mode as an argument, while RadiansToAngle and AngleToRadians read
 * the global currentAngleMode, so a test that changes it has to put it back. Expected texts are
 * compared as code page 850 bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "core/angles.h"
#include "platform/cp850.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double RadiansPerDegree = Pi / 180.0;

// The parts are simply added, so a negative angle needs the sign on each part: Degrees(-13, 30)
// would be -12.5 degrees. The cases below write negatives as decimal degrees instead.
double Degrees(double d, double m = 0, double s = 0) { return (d + m / 60.0 + s / 3600.0) * RadiansPerDegree; }

// Exactly one circle stays as it is, but two give 0. Packed values reduce by 360 too, leaving the
// minute digits alone, and a mode outside the known ones returns the value untouched.
TEST(NormaliseAngle, ReducesByWholeCirclesKeepingTheSign) {
    struct Case {
        AngleMode mode;
        double value, expected;
    } cases[] = {
        {AngleDegrees, 360, 360},
        {AngleDegrees, -360, -360},
        {AngleDegrees, 361, 1},
        {AngleDegrees, 720, 0},
        {AngleDegrees, -400, -40},
        {AngleDegrees, 1000, 280},
        {AngleSexagesimal, 400.3, 400.3 - 360},
        {AngleRadians, 7, 0.7168146928204138},
        {AngleRadians, -7, -0.7168146928204138},
        {AngleRadians, 2 * Pi, 2 * Pi},
        {AngleGrads, 401, 1},
        {AngleMils, -6500, -100},
        {static_cast<AngleMode>(9), 1e6, 1e6},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NormaliseAngle(c.value, c.mode), c.expected) << c.mode << " " << c.value;
}

TEST(RoundToDecimals, RoundsHalfUpAndToleratesAnyCount) {
    EXPECT_EQ(RoundToDecimals(2.5, 0), 3);
    EXPECT_EQ(RoundToDecimals(2.4999, 0), 2);
    EXPECT_EQ(RoundToDecimals(2.5, -3), 3);  // a count below 1 rounds to whole numbers
    EXPECT_DOUBLE_EQ(RoundToDecimals(27.07915, 4), 27.0792);
    EXPECT_DOUBLE_EQ(RoundToDecimals(59.9999999996, 9), 60);
    // Scales or products beyond the doubles leave the value as it is.
    EXPECT_EQ(RoundToDecimals(0, 32767), 0);
    // Here the scale 10^400 is itself too large for a double; in the next case 10^20 fits, but the
    // product 1e320 does not.
    EXPECT_EQ(RoundToDecimals(1.25, 400), 1.25);
    EXPECT_EQ(RoundToDecimals(1e300, 20), 1e300);
}

// Digits are packed as D.MMSS: 7.0503 is 7°05'03". Excess counts as one whole unit and the
// remainder is dropped, so 10.2975, with 75 seconds, gives 10°30' and not 10°30'15".
TEST(SexagesimalToRadians, UnpacksDigitsAndCarriesExcess) {
    struct Case {
        double typed, degrees;
    } cases[] = {
        {10.29, 10.483333333},
        {10.3, 10.5},
        {7.0503, 7.084166667},
        {10.2975, 10.5},
        {10.296, 10.5},
        {10.75, 11},
        {10.6, 11},
        {-0.3, -0.5},
        {-15.3, -15.5},
        {400.3, 40.5},
        {360, 360},
        {-361, -1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SexagesimalToRadians(c.typed) / RadiansPerDegree, c.degrees, 1e-9) << c.typed;
    EXPECT_DOUBLE_EQ(SexagesimalToRadians(360), 2 * Pi);
}

// A value a hair below a whole degree must pack as 14.0, since its digits would otherwise read
// 13.5959..., and one just below the full circle must give 360, not 0.
TEST(RadiansToSexagesimal, PacksAndCarriesNearlyWholeMinutes) {
    EXPECT_NEAR(RadiansToSexagesimal(Degrees(0.5)), 0.3, 1e-12);
    EXPECT_NEAR(RadiansToSexagesimal(Degrees(-13.990855321)), -13.5927079156, 1e-10);
    EXPECT_DOUBLE_EQ(RadiansToSexagesimal(Degrees(13, 59, 59.9999999999)), 14.0);
    EXPECT_NEAR(RadiansToSexagesimal(Degrees(359, 59, 59.99999999995)), 360.0, 1e-12);
}

// Precision counts packed decimals: 2 stops at minutes, 4 at whole seconds, 6 adds two decimals of
// a second. Seconds that round up to 60 are shown as 60 without a carry, 7 radians lose a circle
// first, and a tiny negative keeps its minus.
TEST(AngleText, LaysOutDegreesMinutesSecondsWithDegreeSignInColumnFive) {
    struct Case {
        double radians;
        std::int16_t precision;
        const char* text;  // UTF-8, without the leading blanks
        std::size_t blanks;
    } cases[] = {
        {Degrees(-13.990855321), 4, "-13°59'27\"", 1},
        {Degrees(-13.990855321), 2, "-13°59'", 1},
        {Degrees(-13.990855321), 5, "-13°59'27.1\"", 1},
        {Degrees(-13.990855321), 6, "-13°59'27.08\"", 1},
        {Degrees(-0.16017241), 4, "-0°09'37\"", 2},
        {Degrees(0.5), 4, "0°30'00\"", 3},
        {Degrees(7, 5, 3), 4, "7°05'03\"", 3},
        {0, 4, "0°00'00\"", 3},
        {Degrees(-123.5), 4, "-123°30'00\"", 0},
        {7, 4, "41°04'14\"", 2},
        {Degrees(13, 59, 59.7), 4, "13°59'60\"", 2},
        {Degrees(359.9999), 4, "359°59'60\"", 1},
        {2 * Pi, 4, "360°00'00\"", 1},
        {-2 * Pi, 4, "-360°00'00\"", 0},
        {-1e-12, 4, "-0°00'00\"", 2},
        {Degrees(7, 5, 3), 15, "7°05'03.00000000000\"", 3},
    };
    for (const Case& c : cases) {
        const std::string expected = std::string(c.blanks, ' ') + platform::Utf8ToCp850(c.text);
        EXPECT_EQ(AngleText(c.radians, c.precision), expected) << c.text;
    }
    EXPECT_EQ(AngleText(Degrees(-13.990855321), 4)[4], '\xF8');
}

// What the user types back after reading a shown value gives the same angle.
TEST(AngleUnits, RoundTripThroughPackedValueWithinTwoHundredMillionthsOfASecond) {
    double worst = 0;
    for (int i = -200000; i <= 200000; ++i) {
        const double radians = 2 * Pi * i / 200000.0 + (i % 7) * 1e-9;
        // The small offset pushes both end points 3e-9 past a full circle, where reduction would
        // bring them back a whole circle off.
        if (std::fabs(radians) > 2 * Pi) continue;
        const double back = AngleToRadians(RadiansToAngle(radians));
        worst = std::max(worst, std::fabs(back - radians) / RadiansPerDegree * 3600.0);
    }
    EXPECT_LT(worst, 2e-8);
}

TEST(AngleUnits, CurrentModeChoosesTheConversion) {
    struct Case {
        AngleMode mode;
        double rightAngle;  // a quarter circle in that unit
    } cases[] = {
        {AngleSexagesimal, 90}, {AngleDegrees, 90}, {AngleRadians, Pi / 2}, {AngleGrads, 100}, {AngleMils, 1600},
    };
    for (const Case& c : cases) {
        currentAngleMode = c.mode;
        EXPECT_DOUBLE_EQ(RadiansToAngle(Pi / 2), c.rightAngle) << c.mode;
        EXPECT_DOUBLE_EQ(AngleToRadians(c.rightAngle), Pi / 2) << c.mode;
        EXPECT_NEAR(AngleToRadians(RadiansToAngle(-2.5)), -2.5, 1e-12) << c.mode;
    }
    // An unknown mode passes values through both ways, without even reducing 12.5, which is nearly
    // two circles.
    currentAngleMode = static_cast<AngleMode>(7);
    EXPECT_EQ(RadiansToAngle(12.5), 12.5);
    EXPECT_EQ(AngleToRadians(12.5), 12.5);
    currentAngleMode = AngleDegrees;
    EXPECT_EQ(AngleText(Pi / 4, 4), std::string("  45°00'00\""_cp850));
    // The mode outlives this test, and the round trip above sets none itself although it is meant
    // for packed values.
    currentAngleMode = AngleSexagesimal;
}

// Values no user can type still give a bounded text and a value, never a fault.
TEST(AngleText, UnreasonableValuesAndPrecisionsStayWithinThirtyCharacters) {
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::max(),
                             -1e300,
                             std::numeric_limits<double>::denorm_min(),
                             1e17};
    for (const double v : values)
        for (int precision = -5; precision <= 40; ++precision)
            EXPECT_LE(AngleText(v, static_cast<std::int16_t>(precision)).size(), 30u) << v << " " << precision;
    EXPECT_EQ(AngleText(1, 32767).size(), 30u);
    // The first three values are the non-finite ones: a question mark replaces the degrees, and
    // the minutes and seconds keep only their marks.
    for (const double v : {values[0], values[1], values[2]})
        EXPECT_EQ(AngleText(v, 4), std::string("   ?°'\""_cp850)) << v;
    // With no decimals left the degrees themselves are rounded, -13.99 to -14, and the minute mark
    // stays without digits.
    EXPECT_EQ(AngleText(Degrees(-13.990855321), -5), std::string(" -14°'"_cp850));
    EXPECT_TRUE(std::isnan(SexagesimalToRadians(std::numeric_limits<double>::infinity())));
}

}  // namespace
