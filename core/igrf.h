// The world's reference field: the International Geomagnetic Reference Field, read from its
// coefficients in the SHC text form and synthesised on the WGS84 ellipsoid for any date of its
// period, beside the regional model of Brazil. The program ships the coefficients (IGRF14.shc)
// and reads them once, when the first point is computed or when a caller loads them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/datafiles.h"
#include "core/observation.h"

constexpr std::string_view IgrfFileName = "IGRF14.shc";

// Whether the field covers a calendar date: 01/01/1900 to 31/12/2029 (the coefficients hold
// from 1900.0 to 2030.0).
bool IgrfDateWithin(PackedDate date);

// A date's time as the field counts it: the year plus the days before the date over the days of
// its year in the Gregorian calendar, so that 01/01/2010 is 2010.0 and 02/07/2010 is 2010.5.
double IgrfDecimalYear(PackedDate date);

// The outcome of reading a coefficient file: what stopped it (the first line that does not fit
// the SHC form, or the system's error), or nothing. A command tells it with DataFileMessage.
struct IgrfLoad : DataFileFault {
    bool Loaded() const { return error == 0 && line == 0; }
};
// What the coefficient file holds, as DataFileMessage names it.
constexpr std::string_view IgrfFileHolds = "coeficientes";

// Reads a coefficient file and, when it is sound, makes its coefficients the ones the field is
// computed with (a file that is not replaces nothing). The form: comment lines starting with
// "#"; a header of the lowest degree (1), the highest, the number of epochs, the spline order
// (2, linear between the epochs) and the step; the epochs in increasing order; then one row
// "n m value-per-epoch" for every g (m >= 0) and h (m < 0) coefficient, in nT.
IgrfLoad LoadIgrf(const std::string& path);
// Loads the shipped file from the first of the data files' places (core/datafiles.h) that has
// it, unless coefficients are loaded already.
IgrfLoad LoadInstalledIgrf();

// The field at a point: north, east and down components (nT) and their change (nT per year).
struct IgrfField {
    double north = 0, east = 0, down = 0;
    double northRate = 0, eastRate = 0, downRate = 0;
};
// The field at a geodetic position on the WGS84 ellipsoid (degrees, metres above it) at a
// decimal year. The coefficients are linear between the epochs, so the field and its change
// come from the interval that holds the year (at an epoch, the one it begins); before the
// first epoch and after the last the first and the last interval's rates go on. With no
// coefficients loaded (the shipped file missing) every component is NaN.
IgrfField SynthesizeIgrf(double latitudeDegrees, double longitudeDegrees, double heightMetres, double year);

// Every element of the field at a point and its change a year, as magnetic observatories give
// them: the north (X), east (Y) and down (Z) components, the horizontal (H) and total (F)
// intensity, in nT; the declination (D, east of true north positive) and the inclination (I,
// below the horizontal positive), in radians. Each change is the exact derivative of its element.
struct FieldElements {
    double north = 0, east = 0, down = 0, horizontal = 0, total = 0;
    double declination = 0, inclination = 0;
    double northRate = 0, eastRate = 0, downRate = 0, horizontalRate = 0, totalRate = 0;
    double declinationRate = 0, inclinationRate = 0;
};
FieldElements ElementsOf(const IgrfField& field);

// The field's elements at the observation's position and date, `altitudeMetres` above the
// ellipsoid. Loads the shipped file on first use; NaN results when it cannot be loaded
// (LoadInstalledIgrf says why).
FieldElements ComputeIgrfElements(const Observation& observation, double altitudeMetres);
// The declination and its annual variation (radians, radians per year) of those elements.
ObservationResults ComputeIgrf(const Observation& observation, double altitudeMetres);
