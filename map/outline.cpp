#include "map/outline.h"

#include <cerrno>
#include <charconv>
#include <string_view>

#include "platform/platform.h"

namespace {

bool ReadCoordinate(std::string_view& text, double& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{}) return false;
    text.remove_prefix(static_cast<std::size_t>(result.ptr - text.data()));
    return true;
}

// Takes one line of the file into the countries; false for a line of no form of the file's.
bool TakeLine(std::string_view line, std::vector<Country>& countries) {
    if (line.empty() || line.front() == '#') return true;
    if (line.starts_with("country ")) {
        countries.push_back({std::string(line.substr(8)), {}});
        return true;
    }
    if (countries.empty()) return false;
    if (line == "ring") {
        countries.back().rings.emplace_back();
        return true;
    }
    ContourPoint point;
    if (countries.back().rings.empty() || !ReadCoordinate(line, point.x) || !ReadCoordinate(line, point.y) ||
        !line.empty())
        return false;
    countries.back().rings.back().push_back(point);
    return true;
}

}  // namespace

std::optional<std::vector<Country>> ReadOutline(const std::string& path, DataFileFault& fault) {
    fault = {path, 0, 0};
    platform::TextFile file;
    file.name = path;
    if (!platform::ResetFile(file)) {
        fault.error = file.error != 0 ? file.error : EIO;
        return std::nullopt;
    }
    std::vector<Country> countries;
    std::string_view line;
    for (std::size_t number = 1; !platform::EndOfFile(file); ++number) {
        if (!platform::ReadLine(file, line)) {
            fault.error = file.error != 0 ? file.error : EIO;
            break;
        }
        if (!TakeLine(line, countries)) {
            fault.line = number;
            break;
        }
    }
    platform::CloseFile(file);
    if (fault.error != 0 || fault.line != 0) return std::nullopt;
    return countries;
}

std::optional<std::vector<Country>> ReadInstalledOutline(DataFileFault& fault) {
    std::optional<DataFileFault> first;
    for (const std::string& place : DataFilePlaces(platform::ProgramPath(), OutlineFileName)) {
        auto countries = ReadOutline(place, fault);
        if (countries || fault.error != ENOENT) return countries;
        if (!first) first = fault;
    }
    if (first) fault = *first;
    return std::nullopt;
}
