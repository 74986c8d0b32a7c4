// Angle units, the packed degrees-minutes-seconds notation and the angle text.
#pragma once

#include <cstdint>
#include <string>

enum AngleMode : std::int16_t {
    AngleSexagesimal = 0,
    AngleDegrees = 1,
    AngleRadians = 2,
    AngleGrads = 3,
    AngleMils = 4,
};

extern AngleMode currentAngleMode;  // AngleSexagesimal, never changed

constexpr double SecondsCarryLimit = 59.99999999;

double NormaliseAngle(double value, AngleMode mode);
double RoundToDecimals(double value, std::int16_t count);

double SexagesimalToRadians(double value);
double RadiansToSexagesimal(double radians);
double DegreesToRadians(double value);
double RadiansToDegrees(double radians);
double GradsToRadians(double value);
double RadiansToGrads(double radians);
double MilsToRadians(double value);
double RadiansToMils(double radians);

double AngleToRadians(double value);
double RadiansToAngle(double radians);

// A value in fixed point with `decimals` decimals (0 to 64), rounded to nearest, a minus sign
// when negative and at least one digit before the full stop. The full stop is the decimal point
// whatever the process's locale.
std::string FixedText(double value, int decimals);

// The angle's text in the current unit, code page 850, at most 30 characters.
std::string AngleText(double radians, std::int16_t precision);
