// The map's page drawn by cairo into a PNG or a PDF file. No cairo type shows here: the program
// opens this part, the module "vort_map_cairo", only when it draws such a file, so that cairo is
// never loaded by the form.
#pragma once

#include <cstdint>
#include <string>

#include "map/chart.h"

enum class ChartFormat : std::uint8_t { Png, Pdf };

// What became of a drawing: error is the system's error number when the file could not be
// opened or written, failure cairo's own reason (English) when the drawing failed; both empty
// when the file is whole.
struct ChartFileResult {
    int error = 0;
    std::string failure;
    bool Drawn() const { return error == 0 && failure.empty(); }
};

// Draws the page into the file at path (created, or emptied), a PNG at PngPixelsPerPoint pixels a
// point or a PDF of the page's size in points, and gives back what cairo and fontconfig keep for
// the whole process (the next drawing loads it again).
ChartFileResult DrawChartFile(const Chart& chart, ChartFormat format, const std::string& path);

// The module's table, which its entry "vort_map_cairo_entry" gives.
struct ChartRenderer {
    ChartFileResult (*drawFile)(const Chart& chart, ChartFormat format, const std::string& path);
};
constexpr const char* ChartRendererModule = "vort_map_cairo";
