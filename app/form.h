// The declination form: the main screen, the entry loop over an observation's latitude,
// longitude and date, and the result lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/modelchoice.h"
#include "core/observation.h"

// The fixed attribute of the form's labels and results: black on light grey.
constexpr std::uint8_t FormAttr = 0x70;

void BuildMainScreen();
// Runs the entry loop on the observation, which holds what the fields start from and takes what
// they store; true when the entry was accepted (Enter on the date field, the position within the
// limits, the date within the model's period), false when it was left with Esc.
bool EditObservation(Observation& observation, const ModelChoice& model = {});
// Shows both results, or blanks both result areas when the declination is zero.
void ShowResults(const ObservationResults& results);
// Blanks the position fields and the results, and shows the observation's date.
void ClearForm(const Observation& observation);

// The text an entry field starts from: the value with exactly 4 decimals, no leading blanks.
std::string EntryText(double value);
