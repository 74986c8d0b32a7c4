// The lines of the declination map: the field sampled on a grid over the map's rectangle, on
// every processor, and its isogonic (equal declination) and isoporic (equal annual variation)
// lines traced on that grid.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/contour.h"

// A rectangle of latitude and longitude, in degrees (south and west negative).
struct MapArea {
    double south = 0;
    double north = 0;
    double west = 0;
    double east = 0;
};

// The field at one point: the declination in degrees, its annual variation in minutes of arc a
// year.
struct FieldValue {
    double declination = 0;
    double annualVariation = 0;
};
// The field at a latitude and longitude in degrees; called from several threads at once.
using FieldAt = std::function<FieldValue(double latitude, double longitude)>;

// The field on a grid with x the longitude and y the latitude, in degrees: nodes at most step
// apart, the first and last on the rectangle's sides.
struct FieldGrid {
    ContourGrid declination;
    ContourGrid annualVariation;
    unsigned threads = 1;  // the threads that computed it
};
// Computes the grid on threads threads (0: one per processor the process may use), each
// taking the next row not taken; with fewer threads when some cannot be started.
FieldGrid ComputeFieldGrid(const MapArea& area, double step, const FieldAt& field, unsigned threads = 0);

enum class LineKind : std::uint8_t {
    Isogonic,  // declination, degrees
    Agonic,    // the isogonic line of no declination
    Isoporic,  // annual variation, minutes of arc a year
};

// One line: its kind, its value (degrees or minutes a year), its points (x longitude, y latitude).
struct MapLine {
    LineKind kind = LineKind::Isogonic;
    double value = 0;
    std::vector<ContourPoint> points;
    bool closed = false;
};
// The isogonic lines at every multiple of declinationStep (degrees) and the isoporic lines at
// every multiple of variationStep (minutes a year) that the grid's values reach, isogonic first,
// each kind by increasing value; the levels are traced on threads threads (0: one per processor
// the process may use), and the lines are the same whatever their number.
std::vector<MapLine> TraceMapLines(const FieldGrid& grid, double declinationStep, double variationStep,
                                   unsigned threads = 0);
