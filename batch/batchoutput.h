// The batch's output line, written by one set of functions whatever road read the line: the
// line number, the point as it was read, the results of the model chosen, and the carried
// columns. Angles are written as the log writes them (packed degrees, minutes and whole seconds,
// without the log's alignment), decimal degrees with six decimals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bearing.h"
#include "core/calendar.h"
#include "core/modelchoice.h"
#include "core/observation.h"

// How the output is written: the degree sign and the words of a result outside the regional
// model's period ("fora do período") in the output's character set (code page 850 for a line
// converted afterwards), and a comma in the decimal degrees in place of the full stop.
struct OutputStyle {
    std::string_view degreeSign;
    bool decimalComma = false;
    std::string_view outsidePeriod;
};

void AppendNumber(std::string& out, std::size_t number);
// An angle as the log writes it: "-22°54'00"" (the degree sign of the style).
void AppendAngle(std::string& out, double radians, const OutputStyle& style);
// Degrees with six decimals, a full stop or a comma between; never "-0.000000".
void AppendDegrees(std::string& out, double radians, const OutputStyle& style);
// A carried field as CSV writes it: in quotes when it holds a separator, a quote or a line end.
void AppendField(std::string& out, std::string_view text);
// The point's columns, each after a ";": latitude and longitude as angles, the same in decimal
// degrees (so that the output loads as a layer of points), and the date.
void AppendPoint(std::string& out, const Observation& point, const OutputStyle& style);
// The names of those columns, each after a ";".
constexpr std::string_view PointHeader = ";latitude;longitude;latitude (graus);longitude (graus);data";
// The model's result columns of a point, each after a ";": one model's four (the declination,
// the annual variation, both in decimal degrees), or with both the regional model's (each
// saying "fora do período" outside its period), the reference field's and their difference
// (empty outside the regional period); then the field's elements when the results hold them,
// each followed by its change a year: the north, east and down components and the horizontal
// and total intensity in nT with one decimal, the inclination as an angle and in decimal degrees.
void AppendModelColumns(std::string& out, const ModelResults& results, ModelChoice::Kind kind,
                        const OutputStyle& style);
// The names of those columns, each after a ";"; code page 850.
std::string ResultHeader(const ModelChoice& model);
// The grid's columns of a point, each after a ";": the meridian convergence (from true north to
// the grid's north, clockwise) and the grid declination (from the grid's north to magnetic north:
// the declination less the convergence; with both models the regional model's, "fora do
// período" outside its period, and the reference field's), as angles and then in decimal degrees.
void AppendGridColumns(std::string& out, double convergence, const ModelResults& results, ModelChoice::Kind kind,
                       const OutputStyle& style);
// The names of those columns, each after a ";"; code page 850.
std::string GridHeader(const ModelChoice& model);
// The columns of a line's magnetic bearing brought to another date, each after a ";": the true
// bearing and the magnetic bearing at that date, in the notation the bearing was given, and the
// declination at that date, in degrees, minutes and seconds and in decimal degrees. A line
// without a bearing (`given` null) has them empty.
void AppendBearingColumns(std::string& out, const Bearing* given, const BroughtBearing& brought, double declination,
                          const OutputStyle& style);
// The names of those columns, each after a ";", for the date the bearings are brought to.
std::string BearingHeader(PackedDate to);

// |value| x 10^decimals rounded to the nearest whole number, a tie to the even one: the digits
// of the value's fixed-point text with that many decimals, exactly as std::to_chars writes them.
// Empty for a value that is not finite or not below 10^9; `decimals` from 0 to 8.
std::optional<std::uint64_t> ScaledDecimals(double value, int decimals);
