// The declination form: the main screen, the entry loop over latitude, longitude and date, the
// computation of an accepted entry and the result lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The fixed attribute of the form's labels and results: black on light grey.
constexpr std::uint8_t FormAttr = 0x70;

// Position limits in radians (inclusive), date limits in decimal years.
constexpr double LatitudeMax = 0.1395;    // about 7.99 N; also the threshold of the sign rule
constexpr double LatitudeMin = -0.6283;   // about 36.00 S
constexpr double LongitudeMax = -0.3491;  // about 20.00 W
constexpr double LongitudeMin = -1.3089;  // about 74.99 W
constexpr double YearMin = 1990;          // 31/12/1989, accepted
constexpr double YearEnd = 2001;          // 31/12/2000, no longer accepted

void BuildMainScreen();
// Runs the entry loop on the current state; true when the entry was accepted.
bool EditObservation();
void CalculateDeclination();
// Shows both values, or blanks both result areas when the declination is zero.
void ShowResults(double declinationValue, double variationValue);
void ClearForm();

// Reads an entry field's text as a number: leading blanks, an optional sign, digits with an
// optional decimal point and an optional exponent, and nothing after it. Anything else, the
// empty text included, reads as 0. A number too large for a double reads as the largest one
// of its sign, one too small as 0.
double ReadNumber(std::string_view text);
// The text an entry field starts from: the value with exactly 4 decimals, no leading blanks.
std::string EntryText(double value);
