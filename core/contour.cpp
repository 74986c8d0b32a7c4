#include "core/contour.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/workers.h"

namespace {

// Where a piece of a line ends: a node, a horizontal edge or a vertical edge of the grid, each
// with a number of its own, so that the two cells beside an edge (or the cells around a node)
// name the same point and their pieces join.
struct Crossing {
    std::uint64_t key = 0;
    ContourPoint point;
};

struct Piece {
    Crossing from;
    Crossing to;
};

class Tracer {
  public:
    Tracer(const ContourGrid& grid, double level) : grid_(grid), level_(level) {}

    std::vector<ContourLine> Trace() {
        for (std::size_t row = 0; row + 1 < grid_.rows; ++row)
            for (std::size_t column = 0; column + 1 < grid_.columns; ++column) AddCell(column, row);
        return Join();
    }

    // The pieces of one cell whose corners do not all lie on one side of the level.
    void AddCell(std::size_t column, std::size_t row) {
        // The corners counter-clockwise from the lower left, and the edges after each corner.
        const std::array<std::pair<std::size_t, std::size_t>, 4> corners{
            {{column, row}, {column + 1, row}, {column + 1, row + 1}, {column, row + 1}}};
        unsigned pattern = 0;
        for (unsigned i = 0; i < 4; ++i)
            if (Above(corners[i].first, corners[i].second)) pattern |= 1U << i;
        if (pattern == 0 || pattern == 15) return;
        const auto edge = [&](unsigned i) {
            const auto [ac, ar] = corners[i];
            const auto [bc, br] = corners[(i + 1) % 4];
            return EdgeCrossing(ac, ar, bc, br);
        };
        // The edges whose corners lie on different sides, in order around the cell.
        std::array<unsigned, 4> crossed{};
        unsigned count = 0;
        for (unsigned i = 0; i < 4; ++i)
            if (((pattern >> i) & 1U) != ((pattern >> ((i + 1) % 4)) & 1U)) crossed[count++] = i;
        if (count == 2) {
            AddPiece(edge(crossed[0]), edge(crossed[1]));
            return;
        }
        // A saddle: corners 0 and 2 on one side, 1 and 3 on the other. When the mean lies on the
        // side of corners 0 and 2, they are joined through the middle and the line cuts off the
        // corners 1 and 3; otherwise it cuts off corners 0 and 2.
        double mean = 0;
        for (const auto& [c, r] : corners) mean += grid_.At(c, r);
        mean /= 4;
        const bool zeroAbove = (pattern & 1U) != 0;
        if ((mean >= level_) == zeroAbove) {
            AddPiece(edge(0), edge(1));  // around corner 1
            AddPiece(edge(2), edge(3));  // around corner 3
        } else {
            AddPiece(edge(3), edge(0));  // around corner 0
            AddPiece(edge(1), edge(2));  // around corner 2
        }
    }

    // The pieces of another tracer of the same level, after this one's.
    void Append(const Tracer& other) { pieces_.insert(pieces_.end(), other.pieces_.begin(), other.pieces_.end()); }

    // Joins the pieces that share an end into lines: from each unused piece, forward and then
    // backward as far as the ends lead.
    std::vector<ContourLine> Join() {
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> atKey;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            atKey[pieces_[i].from.key].push_back(i);
            atKey[pieces_[i].to.key].push_back(i);
        }
        std::vector<bool> used(pieces_.size(), false);
        const auto next = [&](std::uint64_t key) -> std::size_t {
            for (const std::size_t i : atKey[key])
                if (!used[i]) return i;
            return pieces_.size();
        };
        // Follows unused pieces from a crossing, appending the far end of each.
        const auto follow = [&](Crossing end, std::vector<Crossing>& out) {
            for (std::size_t i = next(end.key); i < pieces_.size(); i = next(end.key)) {
                used[i] = true;
                end = pieces_[i].from.key == end.key ? pieces_[i].to : pieces_[i].from;
                out.push_back(end);
            }
        };
        std::vector<ContourLine> lines;
        for (std::size_t start = 0; start < pieces_.size(); ++start) {
            if (used[start]) continue;
            used[start] = true;
            std::vector<Crossing> forward{pieces_[start].from, pieces_[start].to};
            follow(forward.back(), forward);
            std::vector<Crossing> backward;
            if (forward.back().key != forward.front().key) follow(forward.front(), backward);
            ContourLine line;
            for (auto it = backward.rbegin(); it != backward.rend(); ++it) line.points.push_back(it->point);
            for (const Crossing& crossing : forward) line.points.push_back(crossing.point);
            const Crossing& first = backward.empty() ? forward.front() : backward.back();
            line.closed = first.key == forward.back().key;
            lines.push_back(std::move(line));
        }
        return lines;
    }

  private:
    bool Above(std::size_t column, std::size_t row) const { return grid_.At(column, row) >= level_; }

    ContourPoint NodePoint(std::size_t column, std::size_t row) const {
        return {grid_.x0 + static_cast<double>(column) * grid_.dx, grid_.y0 + static_cast<double>(row) * grid_.dy};
    }

    std::uint64_t NodeKey(std::size_t column, std::size_t row) const { return 3 * (row * grid_.columns + column); }

    // The crossing on the edge from node a to node b, one above the level and one below.
    Crossing EdgeCrossing(std::size_t ac, std::size_t ar, std::size_t bc, std::size_t br) const {
        const double a = grid_.At(ac, ar);
        const double b = grid_.At(bc, br);
        if (a == level_) return {NodeKey(ac, ar), NodePoint(ac, ar)};
        if (b == level_) return {NodeKey(bc, br), NodePoint(bc, br)};
        const double t = (level_ - a) / (b - a);
        const ContourPoint pa = NodePoint(ac, ar);
        const ContourPoint pb = NodePoint(bc, br);
        // The edge is named by its lower-left node and its direction.
        const bool horizontal = ar == br;
        const std::size_t column = ac < bc ? ac : bc;
        const std::size_t row = ar < br ? ar : br;
        return {NodeKey(column, row) + (horizontal ? 1 : 2), {pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y)}};
    }

    void AddPiece(const Crossing& from, const Crossing& to) {
        if (from.key == to.key) return;  // both ends on one node: no length
        pieces_.push_back({from, to});
    }

    const ContourGrid& grid_;
    double level_;
    std::vector<Piece> pieces_;
};

}  // namespace

std::vector<ContourLine> TraceContour(const ContourGrid& grid, double level) {
    if (grid.columns < 2 || grid.rows < 2) return {};
    return Tracer(grid, level).Trace();
}

std::vector<std::vector<ContourLine>> TraceContours(const ContourGrid& grid, const std::vector<double>& levels,
                                                    unsigned threads) {
    std::vector<std::vector<ContourLine>> lines(levels.size());
    if (grid.columns < 2 || grid.rows < 2) return lines;
    // The levels in increasing order (a level that is no number crosses no cell).
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (!std::isnan(levels[i])) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
    std::vector<double> sorted(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) sorted[k] = levels[order[k]];
    // A thread is worth its start for some tens of thousands of cells.
    constexpr std::size_t CellsPerThread = 32768;
    const std::size_t cellRows = grid.rows - 1;
    const std::size_t most = std::max<std::size_t>(1, std::min(cellRows, cellRows * grid.columns / CellsPerThread));
    threads = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, most));
    // One tracer per level for each band of rows, the bands in order from the first row.
    std::vector<std::vector<Tracer>> bands(threads);
    const auto sweep = [&](unsigned band) {
        std::vector<Tracer>& tracers = bands[band];
        for (const double level : sorted) tracers.emplace_back(grid, level);
        const std::size_t firstRow = cellRows * band / threads, endRow = cellRows * (band + 1) / threads;
        // Each node's rank: how many levels lie at or below its value (0 for a value that is no
        // number, which lies below every level). The levels that cross a cell, some corner below
        // them and some on or above, are those from the least rank of its corners up to, without,
        // the greatest. The band's nodes, from its first row to the row above its last cells.
        std::vector<std::uint32_t> ranks((endRow - firstRow + 1) * grid.columns);
        std::size_t r = 0;  // a node's rank is mostly its neighbour's: the search starts there
        for (std::size_t i = 0; i < ranks.size(); ++i) {
            const double v = grid.values[firstRow * grid.columns + i];
            if (std::isnan(v)) continue;
            while (r < sorted.size() && sorted[r] <= v) ++r;
            while (r > 0 && sorted[r - 1] > v) --r;
            ranks[i] = static_cast<std::uint32_t>(r);
        }
        for (std::size_t row = firstRow; row < endRow; ++row) {
            const std::uint32_t* below = &ranks[(row - firstRow) * grid.columns];
            const std::uint32_t* above = below + grid.columns;
            for (std::size_t column = 0; column + 1 < grid.columns; ++column) {
                const auto [least, greatest] =
                    std::minmax({below[column], below[column + 1], above[column], above[column + 1]});
                for (std::uint32_t level = least; level < greatest; ++level) tracers[level].AddCell(column, row);
            }
        }
    };
    // Each thread sweeps the next band not taken; once every band is swept, each level's pieces in
    // the order of the cells, as the tracer of one level makes them, are joined into lines, the
    // levels shared among the threads. A thread waits only when every band is taken, by threads
    // that run, so the work ends with however many threads could be started.
    std::atomic<unsigned> nextBand = 0, bandsSwept = 0;
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (unsigned band = nextBand++; band < threads; band = nextBand++) {
            sweep(band);
            ++bandsSwept;
            bandsSwept.notify_all();
        }
        for (unsigned swept = bandsSwept; swept < threads; swept = bandsSwept) bandsSwept.wait(swept);
        for (std::size_t k = next++; k < sorted.size(); k = next++) {
            Tracer& tracer = bands[0][k];
            for (unsigned other = 1; other < threads; ++other) tracer.Append(bands[other][k]);
            lines[order[k]] = tracer.Join();
        }
    };
    RunOnThreads(threads, work);
    return lines;
}

std::vector<ContourPoint> SimplifyLine(const std::vector<ContourPoint>& points, double tolerance) {
    if (points.size() < 3) return points;
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<std::size_t, std::size_t>> stretches{{0, points.size() - 1}};
    while (!stretches.empty()) {
        const auto [first, last] = stretches.back();
        stretches.pop_back();
        const ContourPoint a = points[first];
        const ContourPoint b = points[last];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        std::size_t farthest = first;
        double distance = tolerance;
        for (std::size_t i = first + 1; i < last; ++i) {
            const ContourPoint p = points[i];
            // From the chord, or from its end when both ends are one point (a closed line).
            const double d = length == 0 ? std::hypot(p.x - a.x, p.y - a.y)
                                         : std::abs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / length;
            if (d > distance) {
                farthest = i;
                distance = d;
            }
        }
        if (farthest == first) continue;
        keep[farthest] = true;
        stretches.emplace_back(first, farthest);
        stretches.emplace_back(farthest, last);
    }
    std::vector<ContourPoint> kept;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keep[i]) kept.push_back(points[i]);
    return kept;
}
