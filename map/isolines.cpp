#include "map/isolines.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/workers.h"
#include "platform/platform.h"

namespace {

// How far, in degrees of position, a simplified line may leave the traced one: with the field's
// gradient below 1.5 degrees of declination a degree over the rectangle, less than 0.01 degree of
// declination, half the bound the lines keep.
constexpr double SimplifyTolerance = 0.005;

ContourGrid EmptyGrid(const MapArea& area, double step) {
    ContourGrid grid;
    grid.columns = static_cast<std::size_t>(std::ceil((area.east - area.west) / step - 1e-9)) + 1;
    grid.rows = static_cast<std::size_t>(std::ceil((area.north - area.south) / step - 1e-9)) + 1;
    grid.x0 = area.west;
    grid.y0 = area.south;
    grid.dx = (area.east - area.west) / static_cast<double>(grid.columns - 1);
    grid.dy = (area.north - area.south) / static_cast<double>(grid.rows - 1);
    grid.values.assign(grid.columns * grid.rows, 0.0);
    return grid;
}

// The threads asked for, or with 0 one per processor the program may use.
unsigned ThreadsFor(unsigned asked) { return asked != 0 ? asked : platform::AvailableProcessors(); }

// The levels k * step (k whole) between the grid's smallest and largest values.
std::vector<double> Levels(const ContourGrid& grid, double step) {
    const auto [low, high] = std::minmax_element(grid.values.begin(), grid.values.end());
    std::vector<double> levels;
    if (low == grid.values.end() || step <= 0) return levels;
    for (double k = std::ceil(*low / step); k * step <= *high; ++k) levels.push_back(k * step);
    return levels;
}

}  // namespace

FieldGrid ComputeFieldGrid(const MapArea& area, double step, const FieldAt& field, unsigned threads) {
    FieldGrid grid{EmptyGrid(area, step), EmptyGrid(area, step), 1};
    const std::size_t rows = grid.declination.rows;
    const std::size_t columns = grid.declination.columns;
    threads = static_cast<unsigned>(std::min<std::size_t>(ThreadsFor(threads), rows));
    // Each thread takes the next row not taken and writes it in both grids; no two share a value.
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t row = next++; row < rows; row = next++) {
            const double latitude = grid.declination.y0 + static_cast<double>(row) * grid.declination.dy;
            for (std::size_t column = 0; column < columns; ++column) {
                const double longitude = grid.declination.x0 + static_cast<double>(column) * grid.declination.dx;
                const FieldValue value = field(latitude, longitude);
                grid.declination.values[row * columns + column] = value.declination;
                grid.annualVariation.values[row * columns + column] = value.annualVariation;
            }
        }
    };
    grid.threads = RunOnThreads(threads, work);
    return grid;
}

std::vector<MapLine> TraceMapLines(const FieldGrid& grid, double declinationStep, double variationStep,
                                   unsigned threads) {
    // Each grid's levels are traced in one pass over it, its rows shared among the threads; then
    // the lines of every level are simplified, the levels shared among the threads.
    threads = ThreadsFor(threads);
    struct Level {
        LineKind kind;
        double value;
        std::vector<ContourLine> traced;
        std::vector<MapLine> lines;
    };
    std::vector<Level> levels;
    const auto add = [&](const ContourGrid& values, double step, bool isogonic) {
        const std::vector<double> levelValues = Levels(values, step);
        std::vector<std::vector<ContourLine>> traced = TraceContours(values, levelValues, threads);
        for (std::size_t i = 0; i < levelValues.size(); ++i) {
            const LineKind kind = !isogonic             ? LineKind::Isoporic
                                  : levelValues[i] == 0 ? LineKind::Agonic
                                                        : LineKind::Isogonic;
            levels.push_back({kind, levelValues[i], std::move(traced[i]), {}});
        }
    };
    add(grid.declination, declinationStep, true);
    add(grid.annualVariation, variationStep, false);
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < levels.size(); i = next++) {
            Level& level = levels[i];
            for (const ContourLine& line : level.traced)
                level.lines.push_back(
                    {level.kind, level.value, SimplifyLine(line.points, SimplifyTolerance), line.closed});
        }
    };
    RunOnThreads(static_cast<unsigned>(std::clamp<std::size_t>(levels.size(), 1, threads)), work);
    std::vector<MapLine> lines;
    for (Level& level : levels)
        for (MapLine& line : level.lines) lines.push_back(std::move(line));
    return lines;
}
