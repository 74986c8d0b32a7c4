// The countries and Brazil's states drawn under the map: their rings of longitude and latitude,
// read from the outline file installed with the program (made from the Digital Chart of the World
// by tools/outline/make-outline.py).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/contour.h"
#include "core/datafiles.h"

struct Region {
    std::string name;                              // "Brazil", "Argentina", ...; a state's "São Paulo" (UTF-8)
    std::string code;                              // a state's two letters ("SP"); empty for a country
    std::vector<std::vector<ContourPoint>> rings;  // x longitude, y latitude, degrees
};

struct Outline {
    std::vector<Region> countries;
    std::vector<Region> states;  // Brazil's
};

// The outline file's name, beside the program's other installed data.
constexpr const char* OutlineFileName = "outline.dat";

// What the outline file holds, as DataFileMessage names it.
constexpr std::string_view OutlineFileHolds = "contorno";

// Reads an outline file: lines "country NAME", "state CODE NAME", "ring" and "LONGITUDE LATITUDE",
// and comments that begin with #. Empty when the file cannot be read or holds a line of no such
// form, with the reason in `fault`.
std::optional<Outline> ReadOutline(const std::string& path, DataFileFault& fault);
// Reads the installed outline from the first of the data files' places (core/datafiles.h) that
// has it; a file found but not read stops the search, as none found does at the first place.
std::optional<Outline> ReadInstalledOutline(DataFileFault& fault);
