// The map's lines as GeoJSON: a FeatureCollection of LineStrings in longitude and latitude
// (WGS84 degrees), each with its kind ("isogônica", "agônica", "isopórica"), its value, the
// value's unit, its date and its model, for QGIS and the like: each line keeps what it belongs
// to when GDAL converts the file or two maps are loaded together. UTF-8, numbers with a full stop
// in any locale.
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

// The date of a map's lines: DD/MM/YYYY, YYYY-MM-DD, and the decimal year its model computed with.
struct LinesDate {
    std::string text;
    std::string iso;
    double decimalYear = 0;
};

// The collection, with the date (DD/MM/YYYY) and the model's name as the collection's own members
// too; each line's properties give the date as "data" (YYYY-MM-DD), "ano" (the decimal year) and
// "modelo".
std::string LinesGeoJson(const std::vector<MapLine>& lines, const LinesDate& date, std::string_view model);
