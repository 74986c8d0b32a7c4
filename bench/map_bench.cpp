// The declination map of 15/03/1996 over the model's rectangle, stage by stage: computing the grid
// (on one thread and on every processor; by the reference field too, for 15/03/2026), tracing its lines, reading the outline, and writing the
// lines as GeoJSON beside laying out the page and drawing it as SVG, PNG and PDF.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/commands/mapcommand.h"
#include "core/igrf.h"
#include "map/cairo/cairochart.h"
#include "map/geojson.h"
#include "map/isolines.h"
#include "map/layout.h"
#include "map/outline.h"
#include "map/svg.h"

namespace {

constexpr PackedDate March15 = PackDate(15, 3, 1996);

const FieldGrid& Grid() {
    static const FieldGrid grid = ComputeFieldGrid(ModelArea(), MapGridStep, RegionalField(March15));
    return grid;
}

const MapPicture& Picture() {
    static const MapPicture picture = [] {
        MapPicture p;
        p.area = ModelArea();
        p.lines = TraceMapLines(Grid(), 1, MapVariationStep);
        DataFileFault fault;
        p.outline = ReadOutline(VORT_OUTLINE, fault).value_or(Outline{});
        p.variationStep = MapVariationStep;
        p.onlyInBrazil = true;
        p.title = "Declinação magnética em 15/03/1996 — modelo regional";
        p.accuracy = "Exatidão";
        return p;
    }();
    return picture;
}

// The grid's nodes a second are the figure to read: by the regional model (model 0) or the
// world's reference field (model 1), on one thread or on every processor (threads 0).
void BM_ComputeGrid(benchmark::State& state) {
    const bool igrf = state.range(0) == 1;
    const auto threads = static_cast<unsigned>(state.range(1));
    const PackedDate date = igrf ? PackDate(15, 3, 2026) : March15;
    if (igrf && !LoadIgrf(VORT_IGRF).Loaded()) {
        state.SkipWithError("the reference field's coefficients cannot be read");
        return;
    }
    const FieldAt field = igrf ? IgrfFieldAt(date) : RegionalField(date);
    std::size_t nodes = 0;
    for (auto _ : state) {
        const FieldGrid grid = ComputeFieldGrid(ModelArea(), MapGridStep, field, threads);
        nodes += grid.declination.values.size();
        benchmark::DoNotOptimize(grid.declination.values.data());
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
}
BENCHMARK(BM_ComputeGrid)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"model", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TraceLines(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TraceMapLines(Grid(), 1, MapVariationStep));
}
BENCHMARK(BM_TraceLines)->Unit(benchmark::kMillisecond);

void BM_ReadOutline(benchmark::State& state) {
    DataFileFault fault;
    for (auto _ : state) benchmark::DoNotOptimize(ReadOutline(VORT_OUTLINE, fault));
}
BENCHMARK(BM_ReadOutline)->Unit(benchmark::kMillisecond);

void BM_GeoJson(benchmark::State& state) {
    std::size_t bytes = 0;
    const LinesDate date{"15/03/1996", "1996-03-15", 1996.2};
    for (auto _ : state) bytes += LinesGeoJson(Picture().lines, date, "regional").size();
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GeoJson)->Unit(benchmark::kMillisecond);

void BM_LayOut(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LayOutMap(Picture()));
}
BENCHMARK(BM_LayOut)->Unit(benchmark::kMillisecond);

void BM_Svg(benchmark::State& state) {
    const Chart chart = LayOutMap(Picture());
    std::size_t bytes = 0;
    for (auto _ : state) bytes += ChartSvg(chart).size();
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Svg)->Unit(benchmark::kMillisecond);

// cairo's drawing into a file, which is then the size counted.
void BM_Draw(benchmark::State& state, ChartFormat format) {
    const Chart chart = LayOutMap(Picture());
    const std::string path = (std::filesystem::temp_directory_path() / "vort-map-bench.out").string();
    for (auto _ : state) {
        if (!DrawChartFile(chart, format, path).Drawn()) {
            state.SkipWithError("the drawing failed");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::remove(path.c_str());
}
BENCHMARK_CAPTURE(BM_Draw, Png, ChartFormat::Png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, Pdf, ChartFormat::Pdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
