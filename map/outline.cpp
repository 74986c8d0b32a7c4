#include "map/outline.h"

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

}  // namespace

std::optional<std::vector<Country>> ReadOutline(const std::string& path) {
    platform::TextFile file;
    file.name = path;
    if (!platform::ResetFile(file)) return std::nullopt;
    std::vector<Country> countries;
    std::string_view line;
    bool whole = true;
    while (whole && !platform::EndOfFile(file)) {
        if (!platform::ReadLine(file, line)) {
            whole = false;
        } else if (line.empty() || line.front() == '#') {
            continue;
        } else if (line.starts_with("country ")) {
            countries.push_back({std::string(line.substr(8)), {}});
        } else if (line == "ring") {
            whole = !countries.empty();
            if (whole) countries.back().rings.emplace_back();
        } else {
            ContourPoint point;
            whole = !countries.empty() && !countries.back().rings.empty() && ReadCoordinate(line, point.x) &&
                    ReadCoordinate(line, point.y) && line.empty();
            if (whole) countries.back().rings.back().push_back(point);
        }
    }
    platform::CloseFile(file);
    if (!whole) return std::nullopt;
    return countries;
}
