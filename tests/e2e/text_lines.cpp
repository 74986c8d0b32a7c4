// Counts the lines of text on rendered pages: for each grey-scale page (binary PGM, as pdftoppm
// -gray writes it) named on the command line, the runs of pixel rows that hold ink, separated by
// rows with none. Where the accents of one line touch the cedillas of the line above, one run
// holds both: a run taller than a line counts one line more for each line pitch it spans beyond
// a line's height. Prints one count per page, then their total. The pages of a text printout
// hold no text layer to read back, so its lines are counted where they are drawn.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// The lines of text on one page, or -1 when the file is not a binary grey-scale PGM.
int TextLines(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P5" || maximum != 255 || width <= 0 || height <= 0)
        return -1;
    in.get();  // the one blank after the header
    const std::vector<char> pixels{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return -1;
    const auto columns = static_cast<std::size_t>(width);
    struct Run {
        std::size_t top, height;
    };
    std::vector<Run> runs;
    bool inRun = false;
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        bool ink = false;
        for (std::size_t column = 0; column < columns && !ink; ++column)
            ink = static_cast<unsigned char>(pixels[row * columns + column]) < 128;
        if (ink && !inRun) runs.push_back(Run{row, 0});
        if (ink) ++runs.back().height;
        inRun = ink;
    }
    if (runs.size() < 2) return static_cast<int>(runs.size());
    // A line's height and the line pitch: the medians of the runs' heights and of the distances
    // between the tops of runs that follow each other closely.
    const auto median = [](std::vector<std::size_t> values) {
        std::sort(values.begin(), values.end());
        return static_cast<double>(values[values.size() / 2]);
    };
    std::vector<std::size_t> heights, steps;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        heights.push_back(runs[i].height);
        if (i > 0) steps.push_back(runs[i].top - runs[i - 1].top);
    }
    const double lineHeight = median(heights);
    const double pitch = median(steps);
    int lines = 0;
    for (const Run& run : runs)
        lines += 1 + std::max(0, static_cast<int>((static_cast<double>(run.height) - lineHeight) / pitch + 0.5));
    return lines;
}
}  // namespace

int main(int argc, char** argv) {
    int total = 0;
    for (int i = 1; i < argc; ++i) {
        const int lines = TextLines(argv[i]);
        if (lines < 0) {
            std::cerr << argv[i] << ": not a binary grey-scale PGM\n";
            return 2;
        }
        std::cout << lines << '\n';
        total += lines;
    }
    std::cout << total << '\n';
    return 0;
}
