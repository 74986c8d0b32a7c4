// One observation: the records that the models compute and that the form, the batch and the map
// pass around; reading and checking its entries (the texts of the position fields with their sign
// rules, the date text, the limits of the position and of the period); computing its results. The
// form and the batch judge and compute every observation with these, so that both refuse the same
// entries with the same words and give the same results.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/calendar.h"

// One observation: a position (radians) and a date.
struct Observation {
    double latitude = 0;
    double longitude = 0;
    PackedDate date = 0;
};

// The declination and its annual variation (radians, radians per year) at the observation's
// position on its date, by the model.
struct ObservationResults {
    double declination = 0;
    double annualVariation = 0;
};

// Position limits in radians (inclusive), date limits in decimal years.
constexpr double LatitudeMax = 0.1395;    // about 7.99 N; also the threshold of the sign rule
constexpr double LatitudeMin = -0.6283;   // about 36.00 S
constexpr double LongitudeMax = -0.3491;  // about 20.00 W
constexpr double LongitudeMin = -1.3089;  // about 74.99 W
constexpr double YearMin = 1990;          // 31/12/1989, accepted
constexpr double YearEnd = 2001;          // 31/12/2000, no longer accepted

// Why an entry is not taken, in the order in which the form meets them.
enum EntryFault : std::uint8_t {
    FaultNone,
    FaultLatitudeText,     // not a packed value
    FaultLongitudeText,    // not a packed value
    FaultDateText,         // not a date of the calendar
    FaultDateOutside,      // outside the model's period
    FaultLatitudeOutside,  // beyond the position limits
    FaultLongitudeOutside,
};
// The warning's text, code page 850 ("Latitude inválida", "Data fora dos limites", ...).
std::string_view EntryFaultText(EntryFault fault);

// Reads a number: blanks around it, an optional sign, digits with an optional decimal point (a
// full stop or a comma) and an optional exponent introduced by E or e. Anything else (letters,
// two points, a blank inside, a sign alone, the empty text) is no number. A number too large
// for a double reads as the largest one of its sign, one too small as 0.
std::optional<double> ReadNumber(std::string_view text);
// Reads a packed DD.MMSS value: a number whose minutes and whole seconds (its first two and
// next two decimals) are below 60, and whose magnitude is below 1e9 (beyond any position, and
// beyond what the reduction by whole circles keeps exact).
std::optional<double> ReadPackedAngle(std::string_view text);
// The magnitude from which a position value is refused: whole circles are taken off a value
// exactly only well below it, and no position lies anywhere near it.
constexpr double PositionValueBound = 1e9;
// Reads decimal degrees: a number whose magnitude is below 1e9, as a packed value's.
std::optional<double> ReadDecimalAngle(std::string_view text);
// The minutes and whole seconds of a number read as a packed value, whatever they are (90 in
// -22.9068); empty when the text is no number.
struct PackedParts {
    int minutes = 0;
    int seconds = 0;
};
std::optional<PackedParts> ReadPackedParts(std::string_view text);

// The sign rules of a position in radians: a latitude beyond the northern limit is taken as
// south, a longitude is always west.
inline double SignedLatitude(double radians) { return radians > LatitudeMax ? -radians : radians; }
inline double SignedLongitude(double radians) { return -std::fabs(radians); }
// A position field's text as radians, with the sign rules. Empty when the text is no packed
// value.
std::optional<double> LatitudeFromText(std::string_view text);
std::optional<double> LongitudeFromText(std::string_view text);
// The same for a text of decimal degrees (-22.9 is 22°54' S), with the same sign rules.
std::optional<double> LatitudeFromDecimalText(std::string_view text);
std::optional<double> LongitudeFromDecimalText(std::string_view text);
// A date text DD/MM/YYYY (day and month of one or two digits) of the calendar.
std::optional<PackedDate> DateFromText(std::string_view text);

bool LatitudeWithin(double radians);
bool LongitudeWithin(double radians);
bool DateWithin(PackedDate date);

// The observation computed by the regional model.
ObservationResults ComputeObservation(const Observation& observation);
