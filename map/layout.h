// The declination map laid out on a page of paper: the countries, Brazil's states and their
// capitals, the graticule, the lines and their labels, the title, the legend and the notes, as
// one drawing description that every format renders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "map/chart.h"
#include "map/isolines.h"
#include "map/outline.h"

enum class Paper : std::uint8_t { A4, A3 };

// What the map shows. The texts are UTF-8.
struct MapPicture {
    MapArea area;
    std::vector<MapLine> lines;
    Outline outline;             // "Brazil" drawn stronger than its neighbours
    double declinationStep = 1;  // degrees between isogonic lines, for the legend
    double variationStep = 1;    // minutes a year between isoporic lines
    bool onlyInBrazil = false;   // the model holds in Brazil alone: its lines faint outside
    Paper paper = Paper::A4;
    std::string title;
    std::string accuracy;  // the model's accuracy, under the legend
    std::string source;    // the model's source and epoch, under the accuracy
};

// The pages' sizes in points, upright.
struct PaperSize {
    double width;
    double height;
};
PaperSize PaperSizeOf(Paper paper);

// A number as the map's pages write it: the shortest text that reads back to it rounded to
// `decimals` places, a decimal comma, no "-0" ("-21", "0,5").
std::string PictureNumber(double value, int decimals = 3);
// The text with every full stop a decimal comma ("10.6" gives "10,6").
std::string WithDecimalComma(std::string_view text);

// The page, upright or lying on its side as the map's rectangle is larger on it.
Chart LayOutMap(const MapPicture& picture);
