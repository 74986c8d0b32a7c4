// The map's lines as GeoJSON: a FeatureCollection of LineStrings in longitude and latitude
// (WGS84 degrees), each with its kind ("isogônica", "agônica", "isopórica"), its value and the
// value's unit, for QGIS and the like. UTF-8, numbers with a full stop in any locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "map/isolines.h"

// A number as the map writes it, in its files and on its pictures: the shortest text that reads
// back to it rounded to `decimals` places, a full stop whatever the locale, no "-0" ("-21",
// "0.5").
std::string MapNumber(double value, int decimals = 3);

// The properties of a line: its kind's word and the unit of its value, UTF-8.
std::string_view LineKindWord(LineKind kind);
std::string_view LineUnit(LineKind kind);

// The collection, with the date (DD/MM/YYYY) and the model's name as the collection's own members.
std::string LinesGeoJson(const std::vector<MapLine>& lines, std::string_view date, std::string_view model);
