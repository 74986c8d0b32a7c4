// Bearings: reading a deed's text, the arithmetic across dates, and the text of a result.
#include "core/bearing.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "core/angles.h"
#include "core/observation.h"
#include "platform/cp850.h"

namespace {

// Turns the text of a bearing into an azimuth in radians, and an azimuth back into text. Reading
// strips the letters from both ends, gives what is left to one of two angle readers depending on
// whether it holds a mark, and only then lets the letters decide between an azimuth and a
// quadrant. The Bearing it fills in later serves BearingText as the pattern for writing a result.
// Text is in code page 850 except in PlainBearingMarks, which works on UTF-8 and so belongs before
// the conversion. Nothing is kept between calls.
constexpr double FullCircle = 2.0 * std::numbers::pi;
constexpr long long SecondsPerCircle = 360LL * 3600;
constexpr long long SecondsPerQuarter = SecondsPerCircle / 4;

constexpr std::string_view DegreeSign = "°"_cp850;
// Code page 850 holds each of these signs in one byte, so the first byte is the whole character
// and MarkAt can compare single chars.
constexpr char DegreeSignCode = DegreeSign[0];
constexpr std::string_view OrdinalSign = "º"_cp850;  // typed for the degree sign on Brazilian keyboards
constexpr char OrdinalSignCode = OrdinalSign[0];
constexpr std::string_view AcuteAccent = "´"_cp850;  // typed for the minute mark
constexpr char AcuteAccentCode = AcuteAccent[0];

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// Deeds write east as E or L and west as W or O. Only capitals match, which holds because
// TakeLetters capitalises what it collects.
bool IsEastLetter(char c) { return c == 'E' || c == 'L'; }
bool IsWestLetter(char c) { return c == 'W' || c == 'O'; }
bool IsQuadrantLetter(char c) { return c == 'N' || c == 'S' || IsEastLetter(c) || IsWestLetter(c); }

// The mark after a number of the angle: 0 degrees, 1 minutes, 2 seconds; the characters it takes.
struct Mark {
    int unit = -1;
    std::size_t length = 0;
};
Mark MarkAt(std::string_view text, std::size_t i) {
    if (i >= text.size()) return {};
    const char c = text[i];
    if (c == DegreeSignCode || c == OrdinalSignCode) return {0, 1};
    if (c == '"') return {2, 1};
    if (c == '\'' || c == AcuteAccentCode) {
        // Two minute marks in a row, of either kind, are one second mark. This has to be settled
        // before a single mark is accepted, or 15'' would read as 15 minutes followed by a stray
        // mark.
        const bool doubled = i + 1 < text.size() && (text[i + 1] == '\'' || text[i + 1] == AcuteAccentCode);
        return doubled ? Mark{2, 2} : Mark{1, 1};
    }
    return {};
}

bool HasMark(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (MarkAt(text, i).unit >= 0) return true;
    return false;
}

// The angle's degrees from its text with marks, or the fault.
struct AngleReading {
    double degrees = 0;
    BearingFault fault = BearingFault::None;
};
// Reads number and mark in turn, with `unit` counting the mark that must come next. 35°30'15" adds
// 35, 30/60 and 15/3600 to give about 35.5042. No unit can be skipped: 35°15" fails because
// minutes are due.
AngleReading ReadMarkedAngle(std::string_view text) {
    constexpr std::array<std::size_t, 3> WholeDigits = {3, 2, 2};
    constexpr std::array<double, 3> UnitsPerDegree = {1, 60, 3600};
    AngleReading reading;
    std::size_t i = 0;
    bool fraction = false;  // a number with decimals ends the angle
    bool overSixty = false;
    int unit = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i])) ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        // Text is left over after the seconds or after a number with decimals, as in 35,5°30'. The
        // test also keeps `unit` within the two arrays below.
        if (unit > 2 || fraction) return {0, BearingFault::Text};
        const std::size_t start = i;
        double whole = 0;
        while (i < text.size() && IsDigit(text[i])) whole = whole * 10 + (text[i++] - '0');
        // A number needs at least one digit before its decimal point, and at most three for
        // degrees or two for minutes and seconds.
        if (i == start || i - start > WholeDigits[static_cast<std::size_t>(unit)]) return {0, BearingFault::Text};
        double value = whole;
        if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
            ++i;
            double scale = 0.1;
            const std::size_t decimals = i;
            for (; i < text.size() && IsDigit(text[i]); ++i, scale /= 10) value += (text[i] - '0') * scale;
            if (i == decimals) return {0, BearingFault::Text};
            fraction = true;
        }
        skipBlanks();
        const Mark mark = MarkAt(text, i);
        // A missing mark has unit -1 and never matches, so the last number needs its mark too:
        // 35°30 is refused.
        if (mark.unit != unit) return {0, BearingFault::Text};
        i += mark.length;
        skipBlanks();
        // Remembered rather than returned at once, so that a malformed remainder is reported as
        // Text first. The size of the degrees is left to ReadBearing, whose limit depends on the
        // letters.
        if (unit > 0 && value >= 60) overSixty = true;
        reading.degrees += value / UnitsPerDegree[static_cast<std::size_t>(unit)];
        ++unit;
    }
    if (unit == 0) return {0, BearingFault::Text};
    if (overSixty) reading.fault = BearingFault::MinutesSeconds;
    return reading;
}

// A bare number: digits with at most one decimal point, packed DD.MMSS or decimal degrees.
AngleReading ReadBareAngle(std::string_view text, bool decimalDegrees) {
    // A sign or an inner blank counts as a stray character here, so no negative angle gets past
    // this loop.
    std::size_t points = 0, digits = 0;
    for (const char c : text) {
        if (c == '.' || c == ',') ++points;
        else if (IsDigit(c)) ++digits;
        else return {0, BearingFault::Text};
    }
    if (digits == 0 || points > 1) return {0, BearingFault::Text};
    if (decimalDegrees) {
        const auto degrees = ReadDecimalAngle(text);
        if (!degrees) return {0, BearingFault::AzimuthRange};
        return {*degrees, BearingFault::None};
    }
    const auto packed = ReadPackedAngle(text);
    if (!packed) {
        // The parts are read again only to choose the fault: 35.7500 has 75 minutes and is told
        // apart from a number that is too large.
        const auto parts = ReadPackedParts(text);
        if (parts && (parts->minutes >= 60 || parts->seconds >= 60)) return {0, BearingFault::MinutesSeconds};
        return {0, BearingFault::AzimuthRange};  // beyond any angle
    }
    // The packed value itself is compared with the limits (90.0000, 360.0000): the unpacking
    // reduces whole circles.
    if (*packed >= 360) return {*packed, BearingFault::None};
    // Packed digits are not yet degrees: 35.3000 means 35°30' and comes out as 35.5, by way of
    // radians.
    return {RadiansToDegrees(SexagesimalToRadians(*packed)), BearingFault::None};
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The letters at one end of the text, in capitals, blanks among them dropped; the text keeps
// the rest.
std::string TakeLetters(std::string_view& text, bool atEnd) {
    std::string letters;
    while (!text.empty()) {
        const char c = atEnd ? text.back() : text.front();
        if (!IsLetter(c) && !IsBlank(c)) break;
        // From the end the letters are met in reverse, E before N in "35 NE", so each goes in
        // front of those already taken and the result is still "NE".
        if (IsLetter(c)) letters.insert(atEnd ? letters.begin() : letters.end(), Capital(c));
        if (atEnd) text.remove_suffix(1);
        else text.remove_prefix(1);
    }
    return letters;
}

double WrapAzimuth(double radians) {
    // fmod keeps the sign of its argument, hence the added circle. A tiny negative angle plus a
    // full circle can round to the full circle itself, which the last line turns into 0 to keep
    // the range half open.
    double wrapped = std::fmod(radians, FullCircle);
    if (wrapped < 0) wrapped += FullCircle;
    return wrapped >= FullCircle ? 0.0 : wrapped;
}

double WholeSeconds(double radians) {
    constexpr double SecondsPerRadian = 180 / std::numbers::pi * 3600;
    return std::round(radians * SecondsPerRadian) / SecondsPerRadian;
}

// D°MM'SS" of a whole number of seconds.
std::string DmsText(long long seconds) {
    // Good for 0 to 99 only, which the remainders by 60 ensure as long as `seconds` is not
    // negative. 872130 seconds give 242, 15 and 30.
    const auto twoDigits = [](long long value) {
        return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
    };
    return std::to_string(seconds / 3600) + std::string(DegreeSign) + twoDigits(seconds / 60 % 60) + "'" +
           twoDigits(seconds % 60) + "\"";
}

}  // namespace

std::string_view BearingFaultText(BearingFault fault) {
    static constexpr std::string_view None;
    static constexpr std::string_view Text =
        "não é um rumo: escreva N 35°30' E, 35°30' NE ou o azimute 242°15'30\""_cp850;
    static constexpr std::string_view MinutesSeconds = "minutos e segundos vão de 0 a 59"_cp850;
    static constexpr std::string_view QuadrantAngle = "o ângulo de um rumo vai de 0° a 90°"_cp850;
    static constexpr std::string_view QuadrantLetters =
        "as letras não formam um quadrante: N ou S antes, E, L, O ou W depois"_cp850;
    static constexpr std::string_view AzimuthRange = "o azimute vai de 0° a menos de 360°"_cp850;
    switch (fault) {
        case BearingFault::None: return None;
        case BearingFault::Text: return Text;
        case BearingFault::MinutesSeconds: return MinutesSeconds;
        case BearingFault::QuadrantAngle: return QuadrantAngle;
        case BearingFault::QuadrantLetters: return QuadrantLetters;
        case BearingFault::AzimuthRange: return AzimuthRange;
    }
    return Text;
}

BearingReading ReadBearing(std::string_view text, bool decimalDegrees) {
    std::string_view angleText = Trimmed(text);
    const std::string before = TakeLetters(angleText, false);
    const std::string after = TakeLetters(angleText, true);
    angleText = Trimmed(angleText);
    // Marks outrank `decimalDegrees`: a text with any mark is read by its marks whatever the
    // setting.
    const AngleReading angle =
        HasMark(angleText) ? ReadMarkedAngle(angleText) : ReadBareAngle(angleText, decimalDegrees);
    if (angle.fault != BearingFault::None) return {{}, angle.fault};
    // Checked after the angle, so a fault in the number is reported first. A letter that names no
    // direction makes the text no bearing at all, while known letters wrongly combined get
    // QuadrantLetters below.
    for (const char c : before + after)
        if (!IsQuadrantLetter(c)) return {{}, BearingFault::Text};

    BearingReading reading;
    Bearing& bearing = reading.bearing;
    if (before.empty() && after.empty()) {
        if (angle.degrees >= 360) return {{}, BearingFault::AzimuthRange};
        bearing.azimuth = WrapAzimuth(DegreesToRadians(angle.degrees));
        return reading;
    }
    std::string letters = before + after;
    const bool around = before.size() == 1 && after.size() == 1;
    // The first test leaves exactly two letters, which makes reading letters[1] valid. "N 35" and
    // "NE 35" both stop there.
    if ((!around && !(before.empty() && after.size() == 2)) || (letters[0] != 'N' && letters[0] != 'S') ||
        !(IsEastLetter(letters[1]) || IsWestLetter(letters[1])))
        return {{}, BearingFault::QuadrantLetters};
    if (angle.degrees > 90) return {{}, BearingFault::QuadrantAngle};
    bearing.notation = BearingNotation::Quadrant;
    bearing.letters = around ? QuadrantLetters::Around : QuadrantLetters::After;
    bearing.northSouth = letters[0];
    bearing.eastWest = letters[1];
    const bool north = letters[0] == 'N', east = IsEastLetter(letters[1]);
    // With 35.5 degrees, NE gives 35.5, NW 324.5, SE 144.5 and SW 215.5. N 0° W gives 360, which
    // is why the result is wrapped.
    const double degrees =
        north ? (east ? angle.degrees : 360 - angle.degrees) : (east ? 180 - angle.degrees : 180 + angle.degrees);
    bearing.azimuth = WrapAzimuth(DegreesToRadians(degrees));
    return reading;
}

std::string PlainBearingMarks(std::string_view utf8) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> Marks = {{
        {"\u2019", "'"},
        {"\u2018", "'"},
        {"\u2032", "'"},
        {"\u201D", "\""},
        {"\u201C", "\""},
        {"\u2033", "\""},
        {"\u02DA", "\u00B0"},
    }};
    std::string plain;
    for (std::size_t i = 0; i < utf8.size();) {
        bool replaced = false;
        for (const auto& [fancy, simple] : Marks) {
            // Compares bytes. A UTF-8 lead byte never occurs inside another character, so copying
            // unmatched bytes one by one cannot cause a false match midway.
            if (utf8.substr(i, fancy.size()) != fancy) continue;
            plain += simple;
            i += fancy.size();
            replaced = true;
            break;
        }
        if (!replaced) plain += utf8[i++];
    }
    return plain;
}

BroughtBearing BringBearing(double magnetic, double declinationThen, double declinationNow) {
    // Rounding comes before any sum, so the change is exactly the difference of the rounded
    // declinations. The magnetic bearing itself is not rounded.
    declinationThen = WholeSeconds(declinationThen);
    declinationNow = WholeSeconds(declinationNow);
    BroughtBearing brought;
    brought.trueBearing = WrapAzimuth(magnetic + declinationThen);
    brought.magnetic = WrapAzimuth(brought.trueBearing - declinationNow);
    // Signed and not wrapped, unlike the bearings: from -20° to -22° the change is -2°, and a
    // magnetic 100° becomes 102°.
    brought.change = declinationNow - declinationThen;
    return brought;
}

std::string BearingText(const Bearing& given, double azimuth) {
    // The remainder is taken after rounding, because 359°59'59.7" rounds up to a full circle and
    // must be written as 0. Whole seconds also let the axes below be tested by equality.
    long long seconds = std::llround(WrapAzimuth(azimuth) * 180 / std::numbers::pi * 3600) % SecondsPerCircle;
    if (given.notation == BearingNotation::Azimuth) return DmsText(seconds);

    // The half planes the azimuth lies in; on an axis, the deed's own letter.
    const long long half = SecondsPerCircle / 2;
    const bool north = seconds == SecondsPerQuarter || seconds == 3 * SecondsPerQuarter
                           ? given.northSouth == 'N'
                           : seconds < SecondsPerQuarter || seconds > 3 * SecondsPerQuarter;
    const bool east = seconds == 0 || seconds == half ? IsEastLetter(given.eastWest) : seconds < half;
    long long angle = 0;
    // The remainder matters on the north axis with a west letter, where the angle would otherwise
    // be 360° instead of 0°. In the south, 248°27'54" less 180° gives 68°27'54" towards west.
    if (north) angle = east ? seconds : (SecondsPerCircle - seconds) % SecondsPerCircle;
    else angle = east ? half - seconds : seconds - half;
    // The given letter is kept only if it names the side the result lies on. A bearing given with
    // E that crosses to the west is written with O.
    const char eastWest = east ? (given.eastWest == 'L' ? 'L' : 'E') : (given.eastWest == 'W' ? 'W' : 'O');
    const char northSouth = north ? 'N' : 'S';
    if (given.letters == QuadrantLetters::After) return DmsText(angle) + " " + northSouth + eastWest;
    return std::string(1, northSouth) + " " + DmsText(angle) + " " + eastWest;
}
