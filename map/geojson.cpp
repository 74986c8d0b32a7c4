/*
 * Turns map lines into GeoJSON text and supplies the number format and the words it uses.
 * LinesGeoJson builds the document by appending to one string, a feature per line, with values,
 * year and coordinates passing through MapNumber.
 */
#include "map/geojson.h"

#include <array>
#include <charconv>
#include <cmath>

// Scales, rounds and scales back: -12.3456 with 2 decimals becomes -1235, then -12.35. to_chars
// then writes the shortest form, so 5.00 comes out as "5", with a point as decimal mark whatever
// the locale.
std::string MapNumber(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0) rounded = 0;  // no "-0"
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), rounded);
    return {text.data(), result.ptr};
}

std::string_view LineKindWord(LineKind kind) {
    switch (kind) {
        case LineKind::Isogonic: return "isogônica";
        case LineKind::Agonic: return "agônica";
        case LineKind::Isoporic: return "isopórica";
    }
    return {};
}

std::string_view LineUnit(LineKind kind) { return kind == LineKind::Isoporic ? "minutos por ano" : "graus"; }

std::string LinesGeoJson(const std::vector<MapLine>& lines, const LinesDate& date, std::string_view model) {
    std::string out = "{\"type\":\"FeatureCollection\",\"data\":\"";
    out.append(date.text).append("\",\"modelo\":\"").append(model).append("\",\"features\":[");
    bool firstLine = true;
    for (const MapLine& line : lines) {
        // The comma goes before each feature but the first, so the list has no trailing comma and
        // stays valid JSON when there are no lines.
        out.append(firstLine ? "\n" : ",\n");
        firstLine = false;
        out.append("{\"type\":\"Feature\",\"properties\":{\"tipo\":\"").append(LineKindWord(line.kind));
        out.append("\",\"valor\":");
        out += MapNumber(line.value, 6);
        out.append(",\"unidade\":\"").append(LineUnit(line.kind));
        out.append("\",\"data\":\"").append(date.iso).append("\",\"ano\":");
        out += MapNumber(date.decimalYear, 6);
        out.append(",\"modelo\":\"").append(model);
        out.append("\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[");
        bool firstPoint = true;
        for (const ContourPoint& point : line.points) {
            out.append(firstPoint ? "[" : ",[");
            firstPoint = false;
            // Longitude comes before latitude, as GeoJSON requires. Six decimals are about 0.1
            // metre on the ground.
            out += MapNumber(point.x, 6);
            out.push_back(',');
            out += MapNumber(point.y, 6);
            out.push_back(']');
        }
        out.append("]}}");
    }
    out.append("\n]}\n");
    return out;
}
