// vort --map DATE --output FILE [--model regional|igrf] [--step DEGREES] [--jobs N] [--paper A4|A3]: the map of the declination
// over the model's rectangle on a date, as a picture (.svg, .png, .pdf) or as its lines
// (.geojson).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/calendar.h"
#include "core/modelchoice.h"
#include "map/isolines.h"
#include "map/layout.h"

// What the map's options ask for (the command line checks them: a date within the model's
// period, a file named).
struct MapRequest {
    PackedDate date = 0;
    std::string output;
    ModelChoice model;        // regional or igrf, at the ellipsoid's height
    double step = 1;          // degrees between isogonic lines
    unsigned jobs = 1;        // threads that compute the grid and trace its lines
    Paper paper = Paper::A4;  // the page of a picture
};

// The format of an output file, by its extension; nothing for another extension.
enum class MapOutput : std::uint8_t { Svg, Png, Pdf, GeoJson };
std::optional<MapOutput> MapOutputOf(std::string_view fileName);

// The model's rectangle (the form's limits) in degrees, and the field on a date, computed through
// the batch's models: by the regional model (a date within its period), and by the world's
// reference field at the ellipsoid's height (its coefficients loaded).
MapArea ModelArea();
FieldAt RegionalField(PackedDate date);
FieldAt IgrfFieldAt(PackedDate date);

// Minutes a year between the isoporic lines.
constexpr double MapVariationStep = 2;

// The grid's spacing in degrees: fine enough that every line lies within 0.02 degree of
// declination of its value.
constexpr double MapGridStep = 0.1;

// Makes the map and writes it in one piece (a new file that takes the name when it is whole);
// messages on standard error. Gives the exit status: 0, or 2 for an unknown extension, a data
// file that cannot be read or a file that cannot be written.
int RunMap(const MapRequest& request);
