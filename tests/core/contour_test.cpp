#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/contour.h"
#include "core/observation.h"

namespace {

// A grid of columns x rows nodes at unit spacing from the origin, values given row by row from the
// bottom.
ContourGrid Grid(std::size_t columns, std::size_t rows, std::vector<double> values) {
    ContourGrid grid;
    grid.columns = columns;
    grid.rows = rows;
    grid.values = std::move(values);
    return grid;
}

ContourGrid Sampled(std::size_t columns, std::size_t rows, double x0, double y0, double step,
                    const std::function<double(double, double)>& field) {
    ContourGrid grid{columns, rows, x0, y0, step, step, {}};
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            grid.values.push_back(field(x0 + static_cast<double>(c) * step, y0 + static_cast<double>(r) * step));
    return grid;
}

using Points = std::vector<std::pair<double, double>>;

Points PointsOf(const ContourLine& line) {
    Points points;
    for (const ContourPoint& p : line.points) points.emplace_back(p.x, p.y);
    return points;
}

// The lines as sets of pieces, whatever their direction and starting point.
bool Near(const Points& a, const Points& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].first - b[i].first) > 1e-12 || std::abs(a[i].second - b[i].second) > 1e-12) return false;
    return true;
}

// The line's points in one direction or the other.
bool SameLine(const ContourLine& line, Points expected) {
    const Points got = PointsOf(line);
    if (Near(got, expected)) return true;
    std::reverse(expected.begin(), expected.end());
    return Near(got, expected);
}

struct CellCase {
    const char* name;
    std::vector<double> corners;  // lower left, lower right, upper left, upper right
    double level;
    std::vector<Points> lines;  // each in one direction or the other
};

TEST(Contour, OneCellGivesThePiecesOfEachPattern) {
    const CellCase cases[] = {
        {"all below", {0, 0, 0, 0}, 0.5, {}},
        {"all above", {1, 1, 1, 1}, 0.5, {}},
        {"level equal to every node: all above, no line", {2, 2, 2, 2}, 2, {}},
        {"one corner above", {1, 0, 0, 0}, 0.5, {{{0.5, 0}, {0, 0.5}}}},
        {"a vertical line, interpolated", {0, 4, 0, 4}, 1, {{{0.25, 0}, {0.25, 1}}}},
        {"a horizontal line", {0, 0, 2, 2}, 1, {{{0, 0.5}, {1, 0.5}}}},
        // Opposite corners above, the mean above: the two above stay joined through the middle,
        // the line cuts off the two below.
        {"saddle, mean above", {1, 0, 0, 1}, 0.4, {{{0.6, 0}, {1, 0.4}}, {{0.4, 1}, {0, 0.6}}}},
        // The mean below: the line cuts off the two above.
        {"saddle, mean below", {1, 0, 0, 1}, 0.6, {{{0, 0.4}, {0.4, 0}}, {{1, 0.6}, {0.6, 1}}}},
        // A line through a node: a node on the level counts as above.
        {"through one node", {1, 0, 0, 0}, 1, {}},
        {"along an edge: drawn once, by the cell below the level", {1, 1, 0, 0}, 1, {{{0, 0}, {1, 0}}}},
        {"through a node and an edge", {2, 1, 0, 0}, 1, {{{1, 0}, {0, 0.5}}}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = TraceContour(Grid(2, 2, {c.corners[0], c.corners[1], c.corners[2], c.corners[3]}), c.level);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (const Points& expected : c.lines) {
            bool found = false;
            for (const ContourLine& line : lines) found = found || SameLine(line, expected);
            EXPECT_TRUE(found) << "missing line from (" << expected.front().first << "," << expected.front().second
                               << ")";
        }
        for (const ContourLine& line : lines) EXPECT_FALSE(line.closed);
    }
}

TEST(Contour, LineThroughGridNodesPassesEachNodeOnce) {
    // f = x - y on 4 x 4 nodes: the level 0 runs along the diagonal, through four nodes.
    const auto lines = TraceContour(Sampled(4, 4, 0, 0, 1, [](double x, double y) { return x - y; }), 0);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(SameLine(lines[0], {{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    // f = x on 3 x 3: the level 1 runs up the middle column of nodes.
    const auto column = TraceContour(Sampled(3, 3, 0, 0, 1, [](double x, double) { return x; }), 1);
    ASSERT_EQ(column.size(), 1U);
    EXPECT_TRUE(SameLine(column[0], {{1, 0}, {1, 1}, {1, 2}}));
}

TEST(Contour, LinesInsideCloseAndLinesAcrossEndOnTheEdges) {
    const auto circle = [](double x, double y) { return x * x + y * y; };
    // A circle of radius 1 inside the grid from -2 to 2: one closed line.
    const auto inside = TraceContour(Sampled(41, 41, -2, -2, 0.1, circle), 1);
    ASSERT_EQ(inside.size(), 1U);
    EXPECT_TRUE(inside[0].closed);
    EXPECT_GT(inside[0].points.size(), 40U);
    EXPECT_DOUBLE_EQ(inside[0].points.front().x, inside[0].points.back().x);
    EXPECT_DOUBLE_EQ(inside[0].points.front().y, inside[0].points.back().y);
    for (const ContourPoint& p : inside[0].points) EXPECT_NEAR(std::hypot(p.x, p.y), 1, 0.01);
    // The same circle about the grid's corner: a quarter, open, from one edge to the other.
    const auto corner = TraceContour(Sampled(21, 21, 0, 0, 0.1, circle), 1);
    ASSERT_EQ(corner.size(), 1U);
    EXPECT_FALSE(corner[0].closed);
    const ContourPoint a = corner[0].points.front();
    const ContourPoint b = corner[0].points.back();
    EXPECT_NEAR(std::min(a.x, b.x), 0, 1e-12);
    EXPECT_NEAR(std::min(a.y, b.y), 0, 1e-12);
    EXPECT_NEAR(std::max(a.x, b.x), 1, 1e-12);
    EXPECT_NEAR(std::max(a.y, b.y), 1, 1e-12);
    // Two circles side by side: two closed lines.
    const auto two = TraceContour(
        Sampled(
            61, 31, -3, -1.5, 0.1,
            [](double x, double y) { return std::min((x + 1.5) * (x + 1.5) + y * y, (x - 1.5) * (x - 1.5) + y * y); }),
        1);
    ASSERT_EQ(two.size(), 2U);
    EXPECT_TRUE(two[0].closed && two[1].closed);
}

TEST(Contour, GridsTooSmallGiveNoLine) {
    EXPECT_TRUE(TraceContour(Grid(1, 3, {0, 1, 2}), 0.5).empty());
    EXPECT_TRUE(TraceContour(Grid(0, 0, {}), 0.5).empty());
}

// Every level at once gives, point for point and in the same order, the lines each level
// gives alone: on the regional model's declination and annual variation over its whole
// rectangle every 0.1 and 0.25 degree, and on whole numbers with many nodes on the levels, plateaus
// and saddles; whatever the threads; with levels unsorted, repeated, outside the values and no
// number; with a node that is no number (below every level).
TEST(Contour, EveryLevelInOnePassGivesEachLevelsLines) {
    const auto model = [](bool variation) {
        return [variation](double x, double y) {
            constexpr double Radians = 3.14159265358979 / 180;
            const ObservationResults r = ComputeObservation({y * Radians, x * Radians, PackDate(15, 3, 1996)});
            return (variation ? r.annualVariation * 60 : r.declination) / Radians;
        };
    };
    ContourGrid holes = Sampled(23, 17, 0, 0, 1, [](double x, double y) {
        return std::fmod(std::floor(x * 7 + y * 3), 5.0) + std::floor(std::abs(x - y) / 4);
    });
    holes.values[40] = std::nan("");
    const struct {
        const char* name;
        ContourGrid grid;
        std::vector<double> levels;
    } cases[] = {
        {"declination", Sampled(391, 361, -75, -36, 0.1, model(false)), {-23, -22, -21, -5,  -4,  -3,  -2,  -1,  0,
                                                                         1,   2,   -10, -9,  -8,  -7,  -6,  -20, -19,
                                                                         -18, -17, -16, -15, -14, -13, -12, -11}},
        {"variation", Sampled(157, 145, -75, -36, 0.25, model(true)), {-12, -10, -8, -6, -4, -2, 0, 2, 4, 6}},
        {"plateaus of whole numbers",
         Sampled(23, 17, 0, 0, 1,
                 [](double x, double y) {
                     return std::fmod(std::floor(x / 3) * 2 + std::floor(y / 2), 4.0) +
                            (std::fmod(x * y, 7) == 0 ? 1 : 0);
                 }),
         {3, 1, 2, 0, 4, 2, 5, 7, -1, 0.5, std::nan("")}},
        {"a node that is no number", holes, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases)
        for (const unsigned threads : {1U, 3U, 16U, 1000U}) {
            SCOPED_TRACE(testing::Message() << c.name << ", threads " << threads);
            const std::vector<std::vector<ContourLine>> all = TraceContours(c.grid, c.levels, threads);
            ASSERT_EQ(all.size(), c.levels.size());
            std::size_t lines = 0;
            for (std::size_t k = 0; k < c.levels.size(); ++k) {
                const std::vector<ContourLine> alone = TraceContour(c.grid, c.levels[k]);
                ASSERT_EQ(all[k].size(), alone.size()) << c.levels[k];
                lines += alone.size();
                for (std::size_t i = 0; i < alone.size(); ++i) {
                    EXPECT_EQ(all[k][i].closed, alone[i].closed);
                    ASSERT_EQ(all[k][i].points.size(), alone[i].points.size());
                    for (std::size_t j = 0; j < alone[i].points.size(); ++j) {
                        // Bit for bit (a crossing beside the node that is no number is no number).
                        EXPECT_EQ(std::bit_cast<std::uint64_t>(all[k][i].points[j].x),
                                  std::bit_cast<std::uint64_t>(alone[i].points[j].x));
                        EXPECT_EQ(std::bit_cast<std::uint64_t>(all[k][i].points[j].y),
                                  std::bit_cast<std::uint64_t>(alone[i].points[j].y));
                    }
                }
            }
            EXPECT_GT(lines, c.levels.size() / 2);
        }
    EXPECT_TRUE(TraceContours(Grid(1, 3, {0, 1, 2}), {0.5}).at(0).empty());
}

// Threads that cannot be started (an address space too small for one more stack): every level's
// lines all the same, on the threads that started, never a wait for the ones that did not. In a
// child process, whose address space is limited and which a hang would keep from ending.
TEST(Contour, EveryLevelTracedWhenThreadsCannotStart) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own reservations do not fit a limited address space";
#else
    const ContourGrid grid = Sampled(391, 361, -75, -36, 0.1, [](double x, double y) {
        constexpr double Radians = 3.14159265358979 / 180;
        return ComputeObservation({y * Radians, x * Radians, PackDate(15, 3, 1996)}).declination / Radians;
    });
    const std::vector<double> levels = {-23, -21, -19, -17, -15, -13, -11, -9, -7, -5, -3, -1, 1};
    std::vector<std::size_t> expected;
    for (const double level : levels) expected.push_back(TraceContour(grid, level).size());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(30);  // a wait for a thread that never started ends the child here
        // Room for the work's own memory, none for another thread's stack (8 MB).
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (6 << 20);
        const rlimit limit{room, room};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
        try {
            const std::vector<std::vector<ContourLine>> all = TraceContours(grid, levels, 8);
            for (std::size_t k = 0; k < levels.size(); ++k)
                if (all[k].size() != expected[k]) ::_exit(1);
        } catch (...) {
            ::_exit(2);  // the refusal reached the caller
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(Contour, SimplifyingKeepsTheEndsAndEveryBendBeyondTheTolerance) {
    const std::vector<ContourPoint> straight{{0, 0}, {1, 0.001}, {2, 0}, {3, 0.001}, {4, 0}};
    EXPECT_EQ(SimplifyLine(straight, 0.01).size(), 2U);
    EXPECT_EQ(SimplifyLine(straight, 0.0001).size(), 5U);
    // A bend: the corner stays, the points along each leg go.
    const auto bend = SimplifyLine({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}, 0.01);
    ASSERT_EQ(bend.size(), 3U);
    EXPECT_DOUBLE_EQ(bend[1].x, 2);
    EXPECT_DOUBLE_EQ(bend[1].y, 0);
    // A closed square keeps its corners and its closing point.
    const auto square = SimplifyLine({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}, 0.01);
    EXPECT_EQ(square.size(), 5U);
    EXPECT_DOUBLE_EQ(square.back().x, 0);
    EXPECT_DOUBLE_EQ(square.back().y, 0);
}

}  // namespace
