// The declination map as a picture, drawn once through cairo onto the surface of the file's
// format: SVG, PNG or PDF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "map/isolines.h"
#include "map/outline.h"

enum class PictureFormat : std::uint8_t { Svg, Png, Pdf };

// What the map shows. The texts are UTF-8.
struct MapPicture {
    MapArea area;
    std::vector<MapLine> lines;
    std::vector<Country> countries;  // "Brazil" drawn stronger than its neighbours
    double declinationStep = 1;      // degrees between isogonic lines, for the legend
    double variationStep = 1;        // minutes a year between isoporic lines
    std::string title;
    std::string accuracy;  // the model's accuracy, one line under the legend
};

// The picture's width: in points for SVG and PDF, and the PNG's in pixels.
constexpr double PageWidth = 1000;
constexpr int PngWidth = 1800;

// Draws the map; gives the file's bytes, or nothing when cairo fails.
std::optional<std::string> DrawMap(const MapPicture& picture, PictureFormat format);

// Gives back what cairo and fontconfig keep for the whole process (the fonts' configuration and
// caches), at the end of a program that drew; the next drawing loads them again.
void ReleaseDrawingResources();
