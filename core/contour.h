// Contour lines of a field sampled on a regular grid, by marching squares: each cell of four
// nodes gives the pieces of the line that cross it, and the pieces are joined into polylines.
#pragma once

#include <cstddef>
#include <vector>

// A field sampled at columns x rows nodes: node (column, row) lies at (x0 + column * dx,
// y0 + row * dy) and holds values[row * columns + column].
struct ContourGrid {
    std::size_t columns = 0;
    std::size_t rows = 0;
    double x0 = 0;
    double y0 = 0;
    double dx = 1;
    double dy = 1;
    std::vector<double> values;

    double At(std::size_t column, std::size_t row) const { return values[row * columns + column]; }
};

struct ContourPoint {
    double x = 0;
    double y = 0;
};

// One line of the level: its points in order; a closed line ends on its first point.
struct ContourLine {
    std::vector<ContourPoint> points;
    bool closed = false;
};

// The lines where the field equals level. A node whose value equals the level counts as above it,
// so a line through a node passes through that node exactly once; an open line ends on the edge of
// the grid. A saddle cell (two opposite corners above, two below) is split the way the mean of its
// corners lies. Points lie on the cells' edges, placed by linear interpolation between the nodes.
std::vector<ContourLine> TraceContour(const ContourGrid& grid, double level);
// The lines of every level at once, the same as TraceContour gives for each, by one pass over
// the grid: each cell gives its pieces to the levels between its corners' least and greatest
// values alone. The rows are shared among threads threads (at least one), each taking a band of
// them, and the lines are the same whatever their number.
std::vector<std::vector<ContourLine>> TraceContours(const ContourGrid& grid, const std::vector<double>& levels,
                                                    unsigned threads = 1);

// The line with the points dropped that lie within tolerance of the chord between the points
// kept around them (Douglas-Peucker); the first and last points always stay, so a closed line
// stays closed. The points kept are the line's own, unmoved.
std::vector<ContourPoint> SimplifyLine(const std::vector<ContourPoint>& points, double tolerance);
