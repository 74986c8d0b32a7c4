/*
 * Checks the path a deed's bearing takes: ReadBearing turns its text into an azimuth in radians
 * together with the notation and letters it was written in, BringBearing carries that azimuth from
 * one declination to another, and BearingText writes the result in the notation of the bearing
 * first read. The tables are in UTF-8, so their texts pass through Cp850 before they are read or
 * compared; only PlainBearingMarks is checked on UTF-8 directly. Angles are worked out in degrees
 * and converted with RadiansPerDegree or Dms. A last test covers deed dates that give only a year
 * or a month.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "core/bearing.h"
#include "core/deeddate.h"
#include "platform/cp850.h"

namespace {

constexpr double RadiansPerDegree = std::numbers::pi / 180;

// Degrees, minutes and seconds as radians, with the sign of the degrees (or of a negative zero).
double Dms(double degrees, double minutes, double seconds) {
    // The parts are summed without a sign and the sign is put on at the end. Adding minutes to
    // negative degrees would pull the angle towards zero: -12, 16, 54 would come out as -11.7183°
    // instead of -12.2817°.
    const double magnitude = std::fabs(degrees) + minutes / 60 + seconds / 3600;
    return (std::signbit(degrees) ? -magnitude : magnitude) * RadiansPerDegree;
}

// The program's texts hold the degree sign in code page 850; the tables below write it in UTF-8.
std::string Cp850(std::string text) {
    // The plain ' and " have the same byte in both encodings and need no entry. The search resumes
    // where the last replacement was made, so a sign that occurs several times is converted each
    // time.
    for (const auto& [utf8, code] : {std::pair<std::string, std::string>{"°", std::string("°"_cp850)},
                                     {"º", std::string("º"_cp850)},
                                     {"´", std::string("´"_cp850)}})
        for (std::size_t at = text.find(utf8); at != std::string::npos; at = text.find(utf8, at))
            text.replace(at, utf8.size(), code);
    return text;
}

// Quadrant angles are folded into an azimuth clockwise from north: S 62°15' O is 180 + 62.25 =
// 242.25, N 12°45' O is 360 - 12.75 = 347.25. L and E both mean east, O and W both west, and the
// letter used is kept. The decimal flag decides how a number without marks is read: 242.1530 is
// 242°15'30" when it is false and 242.153° when it is true. With a degree mark, 35,5° is a decimal
// fraction even when the flag is false.
TEST(Bearing, ReadsTheFormsDeedsWrite) {
    using enum BearingNotation;
    struct Case {
        const char* text;
        bool decimal;
        BearingNotation notation;
        double azimuthDegrees;
        // Upper case even when the deed wrote small letters. Rows with an azimuth hold fillers
        // here and in letters, which the loop does not compare.
        char northSouth, eastWest;
        QuadrantLetters letters;
    } cases[] = {
        {"N 35°30' E", false, Quadrant, 35.5, 'N', 'E', QuadrantLetters::Around},
        {"N 35°30'00\" E", false, Quadrant, 35.5, 'N', 'E', QuadrantLetters::Around},
        {"N35°30'E", false, Quadrant, 35.5, 'N', 'E', QuadrantLetters::Around},
        {"n 35º30´ l", false, Quadrant, 35.5, 'N', 'L', QuadrantLetters::Around},
        {"S 62°15' O", false, Quadrant, 242.25, 'S', 'O', QuadrantLetters::Around},
        {"S 62°15' W", false, Quadrant, 242.25, 'S', 'W', QuadrantLetters::Around},
        {"S 10°20'30\" E", false, Quadrant, 180 - (10 + 20 / 60.0 + 30 / 3600.0), 'S', 'E', QuadrantLetters::Around},
        {"N 12°45' O", false, Quadrant, 347.25, 'N', 'O', QuadrantLetters::Around},
        {"35°30' NE", false, Quadrant, 35.5, 'N', 'E', QuadrantLetters::After},
        {"62°15'SO", false, Quadrant, 242.25, 'S', 'O', QuadrantLetters::After},
        {"N 90° E", false, Quadrant, 90, 'N', 'E', QuadrantLetters::Around},
        {"N 0° O", false, Quadrant, 0, 'N', 'O', QuadrantLetters::Around},
        {"N 35.3000 E", false, Quadrant, 35.5, 'N', 'E', QuadrantLetters::Around},
        {"242°15'", false, Azimuth, 242.25, 'N', 'E', QuadrantLetters::Around},
        {"242°15'30\"", false, Azimuth, 242 + 15 / 60.0 + 30 / 3600.0, 'N', 'E', QuadrantLetters::Around},
        {"242°15'30''", false, Azimuth, 242 + 15 / 60.0 + 30 / 3600.0, 'N', 'E', QuadrantLetters::Around},
        {"242°15'30,5\"", false, Azimuth, 242 + 15 / 60.0 + 30.5 / 3600.0, 'N', 'E', QuadrantLetters::Around},
        {" 242 ° 15 ' ", false, Azimuth, 242.25, 'N', 'E', QuadrantLetters::Around},
        {"35,5°", false, Azimuth, 35.5, 'N', 'E', QuadrantLetters::Around},
        {"242.1530", false, Azimuth, 242 + 15 / 60.0 + 30 / 3600.0, 'N', 'E', QuadrantLetters::Around},
        {"242.1530", true, Azimuth, 242.153, 'N', 'E', QuadrantLetters::Around},
        {"242,5", true, Azimuth, 242.5, 'N', 'E', QuadrantLetters::Around},
    };
    for (const Case& c : cases) {
        const BearingReading reading = ReadBearing(Cp850(c.text), c.decimal);
        // ASSERT leaves the whole test at the first refused text, because the comparisons below
        // need a bearing that was read.
        ASSERT_EQ(reading.fault, BearingFault::None) << c.text;
        EXPECT_EQ(reading.bearing.notation, c.notation) << c.text;
        EXPECT_NEAR(reading.bearing.azimuth / RadiansPerDegree, c.azimuthDegrees, 1e-9) << c.text;
        if (c.notation != Quadrant) continue;
        EXPECT_EQ(reading.bearing.northSouth, c.northSouth) << c.text;
        EXPECT_EQ(reading.bearing.eastWest, c.eastWest) << c.text;
        EXPECT_EQ(reading.bearing.letters, c.letters) << c.text;
    }
}

// The limits are tried from both sides of this table and the one above: a quadrant angle may be
// exactly 90° but not one second more, while an azimuth must stay below 360°. 359°60' is reported
// for its minutes, although it adds up to 360°. A letter in the wrong place is a QuadrantLetters
// fault, an unknown letter a Text fault.
TEST(Bearing, RefusesWithTheReason) {
    struct Case {
        const char* text;
        BearingFault fault;
    } cases[] = {
        {"N 95° E", BearingFault::QuadrantAngle},
        {"N 90°00'01\" E", BearingFault::QuadrantAngle},
        {"N 90.0001 E", BearingFault::QuadrantAngle},
        {"E 35° N", BearingFault::QuadrantLetters},
        {"N 35° S", BearingFault::QuadrantLetters},
        {"N 35°", BearingFault::QuadrantLetters},
        {"35° N", BearingFault::QuadrantLetters},
        {"NE 35°", BearingFault::QuadrantLetters},
        {"N 35° X", BearingFault::Text},
        {"360°", BearingFault::AzimuthRange},
        {"360", BearingFault::AzimuthRange},
        {"359°60'", BearingFault::MinutesSeconds},
        {"35°30'60\"", BearingFault::MinutesSeconds},
        {"242.6000", BearingFault::MinutesSeconds},
        {"-5°", BearingFault::Text},
        {"", BearingFault::Text},
        {"rumo", BearingFault::Text},
        {"35'30°", BearingFault::Text},
        {"35°30", BearingFault::Text},
        {"35,5°30'", BearingFault::Text},
        {"35°30'15\"10", BearingFault::Text},
        {"1.2.3", BearingFault::Text},
        {"1e2", BearingFault::Text},
    };
    for (const Case& c : cases) {
        // With the decimal flag false, 242.6000 means 60 minutes and is refused; as a decimal
        // number it would be an ordinary azimuth.
        const BearingReading reading = ReadBearing(Cp850(c.text), false);
        EXPECT_EQ(reading.fault, c.fault) << c.text;
        EXPECT_FALSE(BearingFaultText(reading.fault).empty()) << c.text;
    }
}

TEST(Bearing, MarksOfWordProcessorsReadAsThePlainOnes) {
    EXPECT_EQ(PlainBearingMarks("N 35°30\u2019 E"), "N 35°30' E");
    EXPECT_EQ(PlainBearingMarks("242\u02DA15\u203230\u2033"), "242°15'30\"");
    EXPECT_EQ(PlainBearingMarks("S 62°15\u201800\u201D O"), "S 62°15'00\" O");
    // Accented letters also take several bytes in UTF-8; they must come through untouched.
    EXPECT_EQ(PlainBearingMarks("Ponto ção"), "Ponto ção");
}

// Declinations as the batch gives them under the reference field: Campinas (22°54'27" S
// 47°03'38" W) on 02/07/1950 and 04/01/2027, Rio de Janeiro (22°54' S 43°12' W) on 15/03/1962
// and 15/03/2026. The expected bearings are worked by hand: true = magnetic + declination,
// magnetic at the new date = true - new declination.
TEST(Bearing, BroughtAcrossDatesInTheNotationGiven) {
    // West declinations are negative. Worked for N 35°30' E: 35°30' - 12°16'54" = 23°13'06" true,
    // and 23°13'06" + 21°53'34" = 45°06'40" magnetic at the new date.
    const double campinas1950 = Dms(-12, 16, 54), campinas2027 = Dms(-21, 53, 34);
    const double rio1962 = Dms(-16, 47, 14), rio2026 = Dms(-23, 0, 8);
    struct Case {
        const char* given;
        // Declinations in radians at the deed's date and at the new date.
        double then, now;
        const char* trueBearing;
        const char* magnetic;
    } cases[] = {
        {"N 35°30' E", campinas1950, campinas2027, "N 23°13'06\" E", "N 45°06'40\" E"},
        {"35°30' NE", campinas1950, campinas2027, "23°13'06\" NE", "45°06'40\" NE"},
        {"242°15'", rio1962, rio2026, "225°27'46\"", "248°27'54\""},
        {"S 62°15' O", rio1962, rio2026, "S 45°27'46\" O", "S 68°27'54\" O"},
        {"S 62°15' W", rio1962, rio2026, "S 45°27'46\" W", "S 68°27'54\" W"},
        // Across north, one way and back: the true bearing lies west, the new one east again.
        {"N 2°00' L", campinas1950, campinas2027, "N 10°16'54\" O", "N 11°36'40\" L"},
        // Across east: from the south-east to the north-east and back.
        {"S 89°50' E", campinas1950, campinas2027, "N 77°53'06\" E", "S 80°13'20\" E"},
        // An azimuth past 360° comes round.
        {"359°50'", campinas1950, campinas2027, "347°33'06\"", "9°26'40\""},
    };
    for (const Case& c : cases) {
        const BearingReading reading = ReadBearing(Cp850(c.given), false);
        ASSERT_EQ(reading.fault, BearingFault::None) << c.given;
        const BroughtBearing brought = BringBearing(reading.bearing.azimuth, c.then, c.now);
        // The bearing read supplies only the notation and letters; the angle comes from the second
        // argument. The quadrant may therefore change: S 89°50' E is azimuth 90°10', its true
        // bearing 77°53'06" is written with N. N 2°00' L turns to -10°16'54" and needs a west
        // letter the deed never gave, which is O.
        EXPECT_EQ(BearingText(reading.bearing, brought.trueBearing), Cp850(c.trueBearing)) << c.given;
        EXPECT_EQ(BearingText(reading.bearing, brought.magnetic), Cp850(c.magnetic)) << c.given;
    }
}

// The declinations as the batch writes them are rounded to the second; the bearings are brought
// by those, so that the written figures add up: Campinas' -12.281585° and -21.892859° are
// -12°16'54" and -21°53'34", whose difference is -9°36'40" where the unrounded one is -9°36'41".
TEST(Bearing, BroughtByTheDeclinationsAsWritten) {
    const Bearing given = ReadBearing(Cp850("N 35°30' E"), false).bearing;
    const double then = -12.281585 * RadiansPerDegree, now = -21.892859 * RadiansPerDegree;
    const BroughtBearing brought = BringBearing(given.azimuth, then, now);
    EXPECT_EQ(BearingText(given, brought.trueBearing), Cp850("N 23°13'06\" E"));
    // This line tells the two ways apart: with unrounded declinations the seconds would be 40.6
    // and be written as 41. The true bearing above comes out the same either way.
    EXPECT_EQ(BearingText(given, brought.magnetic), Cp850("N 45°06'40\" E"));
    // The tolerance is far below a second of arc, so an unrounded change would fail here.
    EXPECT_NEAR(brought.change, Dms(-9, 36, 40), 1e-12);
}

// Rounding to the second carries into the minute, the degree and the full circle; on an axis
// the letter the axis leaves free is the deed's.
TEST(Bearing, WrittenToTheNearestSecond) {
    // Only the notation and letters of these four readings matter; each case brings its own angle.
    const Bearing azimuth = ReadBearing("100", false).bearing;
    const Bearing northWest = ReadBearing(Cp850("N 10° W"), false).bearing;
    const Bearing southEast = ReadBearing(Cp850("S 10° E"), false).bearing;
    const Bearing after = ReadBearing(Cp850("10° SO"), false).bearing;
    struct Case {
        const Bearing* given;
        double azimuth;
        const char* text;
    } cases[] = {
        {&azimuth, Dms(45, 59, 59.6), "46°00'00\""},   {&azimuth, Dms(45, 30, 29.4), "45°30'29\""},
        {&azimuth, Dms(359, 59, 59.7), "0°00'00\""},   {&northWest, Dms(359, 59, 59.7), "N 0°00'00\" W"},
        {&northWest, Dms(0, 0, 0.2), "N 0°00'00\" W"}, {&southEast, Dms(0, 0, 0), "N 0°00'00\" E"},
        {&southEast, Dms(90, 0, 0), "S 90°00'00\" E"}, {&northWest, Dms(90, 0, 0), "N 90°00'00\" E"},
        {&northWest, Dms(180, 0, 0), "S 0°00'00\" W"}, {&southEast, Dms(270, 0, 0), "S 90°00'00\" O"},
        {&after, Dms(315, 0, 0), "45°00'00\" NO"},     {&after, Dms(135, 0, 0), "45°00'00\" SE"},
    };
    // 359°59'59.7" rounds to a full circle and must be written as 0°, not 360°. At azimuth 0 the N
    // is fixed and the deed chooses E or W; at 90° the E is fixed and the deed chooses N or S, so
    // N 10° W gives N 90° E.
    for (const Case& c : cases) EXPECT_EQ(BearingText(*c.given, c.azimuth), Cp850(c.text)) << c.text;
}

// The expected day is the one after half the period's days, fractions dropped: 31 / 2 + 1 and 30 /
// 2 + 1 give the 16th, 28 / 2 + 1 and 29 / 2 + 1 the 15th. A year gives 2 July, leap or not.
// February 1900 has 28 days, as in the Gregorian calendar.
TEST(DeedDate, AMonthOrAYearStandsForItsMiddle) {
    struct Case {
        const char* text;
        const char* date;
        const char* first;
        const char* last;
        DeedDateSpan span;
    } cases[] = {
        {"1950", "02/07/1950", "01/01/1950", "31/12/1950", DeedDateSpan::Year},
        {"2024", "02/07/2024", "01/01/2024", "31/12/2024", DeedDateSpan::Year},
        {"03/1950", "16/03/1950", "01/03/1950", "31/03/1950", DeedDateSpan::Month},
        {"4/1999", "16/04/1999", "01/04/1999", "30/04/1999", DeedDateSpan::Month},
        {"02/2023", "15/02/2023", "01/02/2023", "28/02/2023", DeedDateSpan::Month},
        {"2/2024", "15/02/2024", "01/02/2024", "29/02/2024", DeedDateSpan::Month},
        {"02/1900", "15/02/1900", "01/02/1900", "28/02/1900", DeedDateSpan::Month},
    };
    for (const Case& c : cases) {
        const auto deed = DeedPeriodFromText(c.text);
        // The result is empty for a refused text, so it must be tested before it is dereferenced
        // below.
        ASSERT_TRUE(deed) << c.text;
        EXPECT_EQ(FormatDate(deed->date), c.date) << c.text;
        EXPECT_EQ(FormatDate(deed->first), c.first) << c.text;
        EXPECT_EQ(FormatDate(deed->last), c.last) << c.text;
        EXPECT_EQ(deed->span, c.span) << c.text;
    }
    // A month needs one or two digits from 1 to 12, a slash and a four-digit year. A full date is
    // refused too, since it is not a period.
    for (const char* text :
         {"13/1950", "0/1950", "1950/03", "195", "19500", "03/50", "15/03/1950", "", "03-1950", "abcd", "123/1950"})
        EXPECT_FALSE(DeedPeriodFromText(text)) << text;
}

}  // namespace
