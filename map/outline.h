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

// Where the outline file lies for a program at programPath: in the data folder of its
// installation (the data folder as seen from the folder of programs, PREFIX/share/vort beside
// PREFIX/bin by default), or, for a program in the build tree,
// in the data folder the build puts beside it (share/vort).
std::vector<std::string> OutlinePlaces(const std::string& programPath);

// Reads an outline file: lines "country NAME", "ring" and "LONGITUDE LATITUDE", and comments
// that begin with #. Empty when the file cannot be read or holds a line of no such form.
std::optional<std::vector<Country>> ReadOutline(const std::string& path);
