// One observation and its results: the records that the models compute and that the form, the
// batch and the map pass around.
#pragma once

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
