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

std::optional<Outline> ReadOutline(const std::string& path) {
    platform::TextFile file;
    file.name = path;
    if (!platform::ResetFile(file)) return std::nullopt;
    Outline outline;
    Region* region = nullptr;  // the one the rings go to
    std::string_view line;
    bool whole = true;
    while (whole && !platform::EndOfFile(file)) {
        if (!platform::ReadLine(file, line)) {
            whole = false;
        } else if (line.empty() || line.front() == '#') {
            continue;
        } else if (line.starts_with("country ")) {
            region = &outline.countries.emplace_back(Region{std::string(line.substr(8)), {}, {}});
        } else if (line.starts_with("state ")) {
            const std::string_view rest = line.substr(6);
            const auto space = rest.find(' ');
            whole = space != std::string_view::npos && space > 0 && space + 1 < rest.size();
            if (whole)
                region = &outline.states.emplace_back(
                    Region{std::string(rest.substr(space + 1)), std::string(rest.substr(0, space)), {}});
        } else if (line == "ring") {
            whole = region != nullptr;
            if (whole) region->rings.emplace_back();
        } else {
            ContourPoint point;
            whole = region != nullptr && !region->rings.empty() && ReadCoordinate(line, point.x) &&
                    ReadCoordinate(line, point.y) && line.empty();
            if (whole) region->rings.back().push_back(point);
        }
    }
    platform::CloseFile(file);
    if (!whole) return std::nullopt;
    return outline;
}
