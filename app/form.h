// The declination form: the main screen, the entry loop over latitude, longitude and date, the
// computation of an accepted entry and the result lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/observation.h"

// The fixed attribute of the form's labels and results: black on light grey.
constexpr std::uint8_t FormAttr = 0x70;

void BuildMainScreen();
// Runs the entry loop on the current state; true when the entry was accepted.
bool EditObservation();
void CalculateDeclination();
// Shows both values, or blanks both result areas when the declination is zero.
void ShowResults(double declinationValue, double variationValue);
void ClearForm();

// The text an entry field starts from: the value with exactly 4 decimals, no leading blanks.
std::string EntryText(double value);
