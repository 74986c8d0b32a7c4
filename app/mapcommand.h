// vort --map DATE --output FILE [--model regional|igrf] [--step DEGREES] [--jobs N]: the map of the declination
// over the model's rectangle on a date, as a picture (.svg, .png, .pdf) or as its lines
// (.geojson).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/calendar.h"
#include "map/isolines.h"
#include "map/layout.h"

// What the map's arguments ask for.
struct MapRequest {
    std::string date;  // the date's text, DD/MM/YYYY
    std::string output;
    std::string model = "regional";  // or "igrf"
    double step = 1;                 // degrees between isogonic lines
    unsigned jobs = 0;               // threads that compute the grid; 0: the processors the process may use
    Paper paper = Paper::A4;         // the page of a picture
};

// Whether the arguments ask for a map (one of them is --map).
bool AsksForMap(std::span<const std::string_view> arguments);

// Reads the map's arguments; on a fault gives nothing and puts the reason (code page 850) in error.
std::optional<MapRequest> ReadMapArguments(std::span<const std::string_view> arguments, std::string& error);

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
// messages on standard error. Gives the exit status: 0, or 2 for a wrong argument, a date
// outside the model's period, an unknown extension, a missing outline or a file that cannot be
// written.
int RunMap(std::span<const std::string_view> arguments);
