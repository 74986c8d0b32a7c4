// The model the form computes with for the whole run: the regional model of Brazil, or the
// world's reference field at a height above the WGS84 ellipsoid. The command line chooses it, and
// hands it to the start-up screens (the banner's period), the form (its date check), the
// computation and the log.
#pragma once

#include <cstdint>

#include "core/calendar.h"
#include "core/observation.h"

struct FormModel {
    enum Kind : std::uint8_t { Regional, Igrf } kind = Regional;
    double altitudeMetres = 0;  // the reference field's height; the regional model has none
};

// Whether the model covers a date: 31/12/1989 to 30/12/2000 for the regional model, 01/01/1900
// to 31/12/2029 for the reference field.
bool DateWithinModel(PackedDate date, const FormModel& model);
// The observation's declination and annual variation by the model: the batch's for the same
// point and date. The reference field's coefficients are loaded before the form opens.
ObservationResults ComputeWithModel(const Observation& observation, const FormModel& model);
