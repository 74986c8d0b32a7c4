// The countries drawn under the map: their rings of longitude and latitude, read from the
// outline file installed with the program (made from Natural Earth's 1:50m countries by
// tools/outline/make-outline.py).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/contour.h"

struct Country {
    std::string name;                              // as the file names it ("Brazil", "Argentina", ...)
    std::vector<std::vector<ContourPoint>> rings;  // x longitude, y latitude, degrees
};

// The outline file's name, beside the program's other installed data.
constexpr const char* OutlineFileName = "outline.dat";

// Reads an outline file: lines "country NAME", "ring" and "LONGITUDE LATITUDE", and comments
// that begin with #. Empty when the file cannot be read or holds a line of no such form.
std::optional<std::vector<Country>> ReadOutline(const std::string& path);
