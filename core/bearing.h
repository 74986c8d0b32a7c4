// Bearings as deeds write them, and a magnetic bearing brought from one date to another.
//
// A deed gives a line's direction either as a quadrant bearing ("rumo": N 35°30' E, an angle of
// at most 90° from north or south towards east or west) or as an azimuth (242°15'30", clockwise
// from north, below 360°). Both are held as an azimuth in radians, with what is needed to write a
// result back the way the deed wrote it. The true bearing is the magnetic one plus the declination
// of its date (west negative); the magnetic bearing at another date is the true one less that
// date's declination.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class BearingNotation : std::uint8_t {
    Quadrant,  // N 35°30' E, or 35°30' NE
    Azimuth,   // 242°15'30"
};

// Where a quadrant bearing's letters stand: around the angle (N 35°30' E) or after it (35°30' NE).
enum class QuadrantLetters : std::uint8_t { Around, After };

struct Bearing {
    BearingNotation notation = BearingNotation::Azimuth;
    double azimuth = 0;  // radians clockwise from north, from 0 to below a full circle
    // A quadrant bearing's letters as given, in capitals: 'N' or 'S', then 'E' or 'L' (east),
    // 'W' or 'O' (west).
    char northSouth = 'N';
    char eastWest = 'E';
    QuadrantLetters letters = QuadrantLetters::Around;
};

// Why a bearing's text is not taken.
enum class BearingFault : std::uint8_t {
    None,
    Text,             // not a bearing: no number, stray characters, marks out of order
    MinutesSeconds,   // minutes or seconds of 60 or more
    QuadrantAngle,    // a quadrant bearing's angle over 90°
    QuadrantLetters,  // letters that are no quadrant (N 35° S, E 35° N, N 35°)
    AzimuthRange,     // an azimuth of 360° or more, or below 0°
};
// The reason's text, code page 850.
std::string_view BearingFaultText(BearingFault fault);

struct BearingReading {
    Bearing bearing;
    BearingFault fault = BearingFault::None;
};

// Reads a bearing's text (code page 850). The angle is degrees, minutes and seconds, each with its
// mark, in that order, the last of them given with decimals if wanted (a full stop or a comma):
// 35°30', 35°30'15", 35°30'15,5", 35,5°. The degree mark is ° or º; the minute mark ' or ´; the
// second mark " or two minute marks. Or the angle is a bare number: packed DD.MMSS as every angle
// of the program (242.1530), or decimal degrees when `decimalDegrees` is set. Blanks may stand
// between any two parts and are not needed; letters are read in either case. With one letter
// before the angle and one after, or two after it, it is a quadrant bearing; with none, an
// azimuth.
BearingReading ReadBearing(std::string_view text, bool decimalDegrees);

// The same text with the marks that word processors write in place of the plain ones (’ ′ ‘ for
// the minute mark, ” ″ “ for the second mark, ˚ for the degree mark) made plain, so that a deed
// copied from a document reads as typed. UTF-8 in, UTF-8 out; other text is left as it is.
std::string PlainBearingMarks(std::string_view utf8);

// A magnetic bearing brought across dates (radians; azimuths from 0 to below a full circle). The
// declinations are taken to the whole second, as the program writes them, so that the bearings
// and the change add up to the second with the declinations written beside them.
struct BroughtBearing {
    double trueBearing = 0;  // the magnetic bearing plus the declination of its date
    double magnetic = 0;     // the true bearing less the declination of the new date
    double change = 0;       // the declination of the new date less that of the bearing's date
};
BroughtBearing BringBearing(double magnetic, double declinationThen, double declinationNow);

// An azimuth (radians) written in the notation of `given`, rounded to the second: an azimuth as
// 248°27'54", a quadrant bearing with the letters in the place and alphabet the deed used
// (N 45°01'29" E, S 68°27'54" O, 45°01'29" NE). East is written L where the deed wrote L, else E;
// west W where the deed wrote W, else O. On an axis (0°, 90°, 180°, 270°) the letter that the
// axis leaves free is the deed's own. Code page 850.
std::string BearingText(const Bearing& given, double azimuth);
