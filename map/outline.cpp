/*
 * Turns the outline's text into countries and states with their rings of points. The search
 * through the installed places passes each path to the reader, which loads the whole text, cuts it
 * into lines and hands them one by one to the line parser. What carries over between lines is a
 * pointer to the region last opened, so a ring needs a region before it and a point needs a ring.
 * The first malformed line stops the reading, its number left in the fault.
 */
#include "map/outline.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/platform.h"

namespace {

// Skips the blanks first, since from_chars accepts none, then cuts the number off the front, so
// that the next call goes on from there: "-47.9 -15.8" leaves " -15.8".
bool ReadCoordinate(std::string_view& text, double& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{}) return false;
    text.remove_prefix(static_cast<std::size_t>(result.ptr - text.data()));
    return true;
}

// Takes one line of the file into the outline, the rings going to the region last opened
// (region); false for a line of no form of the file's.
bool TakeLine(std::string_view line, Outline& outline, Region*& region) {
    if (line.empty() || line.front() == '#') return true;
    if (line.starts_with("country ")) {
        // Growing the vector may move its regions, but the pointer is replaced in the same
        // statement, so it never points at an old place.
        region = &outline.countries.emplace_back(Region{std::string(line.substr(8)), {}, {}});
        return true;
    }
    if (line.starts_with("state ")) {
        const std::string_view rest = line.substr(6);
        const auto space = rest.find(' ');
        // "state SP São Paulo" splits at the first blank alone, which lets the name hold blanks;
        // an empty code or name is refused.
        if (space == std::string_view::npos || space == 0 || space + 1 == rest.size()) return false;
        region = &outline.states.emplace_back(
            Region{std::string(rest.substr(space + 1)), std::string(rest.substr(0, space)), {}});
        return true;
    }
    if (region == nullptr) return false;
    if (line == "ring") {
        region->rings.emplace_back();
        return true;
    }
    // from_chars also reads "inf" and "nan"; the ranges below are negated comparisons because a
    // NaN fails every comparison and would otherwise pass.
    ContourPoint point;
    if (region->rings.empty() || !ReadCoordinate(line, point.x) || !ReadCoordinate(line, point.y) || !line.empty())
        return false;
    // A point of the Earth: a longitude and a latitude, finite and within their ranges.
    if (!(std::fabs(point.x) <= 180) || !(std::fabs(point.y) <= 90)) return false;
    region->rings.back().push_back(point);
    return true;
}

}  // namespace

std::optional<Outline> ReadOutline(const std::string& path, DataFileFault& fault) {
    std::string text;
    if (!ReadDataFile(path, text, fault)) return std::nullopt;
    Outline outline;
    Region* region = nullptr;
    std::string_view rest(text);
    for (std::size_t number = 1; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);  // every line has its end (ReadDataFile)
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!TakeLine(line, outline, region)) {
            fault.line = number;
            return std::nullopt;
        }
    }
    return outline;
}

std::optional<Outline> ReadInstalledOutline(DataFileFault& fault) {
    std::optional<DataFileFault> first;
    for (const std::string& place : DataFilePlaces(platform::ProgramPath(), OutlineFileName)) {
        auto outline = ReadOutline(place, fault);
        // Only a missing file lets the search go on; any other fault is the answer, even if a
        // later place has the file.
        if (outline || fault.error != ENOENT) return outline;
        if (!first) first = fault;
    }
    if (first) fault = *first;
    return std::nullopt;
}
