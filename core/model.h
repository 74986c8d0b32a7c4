// The declination model over Brazil: one polynomial in latitude, longitude and time.
#pragma once

#include <array>

constexpr double LatitudeShift = 15;
constexpr double LongitudeShift = 55;
constexpr double ModelEpoch = 1990;

// c0 to c30, in the order in which they are stored and summed.
extern const std::array<double, 31> ModelCoefficients;

// y: longitude in degrees + LongitudeShift; x: latitude in degrees + LatitudeShift;
// t: decimal year - ModelEpoch. Results in radians, and radians per year.
double EvaluateDeclination(double y, double x, double t);
double EvaluateAnnualVariation(double y, double x, double t);
