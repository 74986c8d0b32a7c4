// The map as a page of plain drawing records, laid out once and handed to each renderer (the SVG
// writer, and cairo for PNG and PDF), so that every format shows the same page. Coordinates are in
// points, from the page's top-left corner, y downwards.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct ChartPoint {
    double x = 0;
    double y = 0;
};
using ChartRing = std::vector<ChartPoint>;

struct ChartColour {
    double r = 0, g = 0, b = 0;  // 0 to 1
};

// A path of one or more pieces: filled (even-odd: a piece inside another is a hole) and/or
// stroked with round joins.
struct ChartPath {
    std::vector<ChartRing> pieces;
    bool closed = false;
    bool filled = false;
    ChartColour fill;
    bool stroked = true;
    ChartColour stroke;
    double width = 1;
    std::vector<double> dashes;  // on, off, ... (points); none for a solid line
    double opacity = 1;
    int clip = -1;  // the index of its clip in Chart::clips, or -1
};

enum class TextAnchor : std::uint8_t { Start, Middle, End };

// One line of text, its anchor at `at` on its baseline, turned by `rotation` degrees clockwise
// about that point, over a white halo of `halo` points when that is above 0.
struct ChartText {
    std::string text;  // UTF-8
    ChartPoint at;
    double size = 10;  // points
    bool bold = false;
    TextAnchor anchor = TextAnchor::Start;
    double rotation = 0;
    ChartColour colour;
    double halo = 0;
};

using ChartItem = std::variant<ChartPath, ChartText>;

// The page: its size, the areas items may be clipped to (each a set of rings, even-odd), and the
// items in drawing order.
struct Chart {
    double width = 0;
    double height = 0;
    std::string title;  // the document's title (UTF-8)
    std::vector<std::vector<ChartRing>> clips;
    std::vector<ChartItem> items;
};

// A PNG's pixels for a point of the page (200 dots an inch).
constexpr double PngPixelsPerPoint = 200.0 / 72;

// The font family every text of the page is written in.
constexpr const char* ChartFontFamily = "sans-serif";
