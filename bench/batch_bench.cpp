// Many points at once: points per second through the batch's line reader (reading, checking,
// computing and writing each line), through the real `vort --batch` on a file, and for the
// model alone on the same points; each with the regional model, the world's reference field and
// both (the argument: 0, 1, 2), and the reference field's synthesis alone beside the regional
// model alone. Figures are reported, never judged here.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/observation.h"
#include "core/igrf.h"

namespace {

constexpr std::size_t PointCount = 1000000;

// Points spread over the accepted domain and period, as a spreadsheet writes them.
const std::string& Input() {
    static const std::string input = [] {
        std::string text = "latitude;longitude;data\n";
        char line[64];
        for (std::size_t i = 0; i < PointCount; ++i) {
            const unsigned lat = static_cast<unsigned>(i % 33), lon = 21 + static_cast<unsigned>(i % 53);
            const unsigned minutes = static_cast<unsigned>(i % 60), seconds = static_cast<unsigned>((i / 60) % 60);
            std::snprintf(line, sizeof line, "-%u,%02u%02u;-%u.%02u%02u;%02u/%02u/%u\n", lat, minutes, seconds, lon,
                          seconds, minutes, 1 + static_cast<unsigned>(i % 28), 1 + static_cast<unsigned>(i % 12),
                          1990 + static_cast<unsigned>(i % 11));
            text += line;
        }
        return text;
    }();
    return input;
}

// The model of a benchmark's argument, and the name --model gives it.
constexpr BatchModel::Kind Models[] = {BatchModel::Regional, BatchModel::Igrf, BatchModel::Both};
constexpr const char* ModelNames[] = {"regional", "igrf", "both"};

void BM_BatchLines(benchmark::State& state) {
    const std::string& input = Input();
    const auto model = static_cast<std::size_t>(state.range(0));
    state.SetLabel(ModelNames[model]);
    if (!LoadInstalledIgrf().Loaded()) state.SkipWithError("no coefficients");
    for (auto _ : state) {
        std::string out;
        BatchReader reader;
        reader.model.kind = Models[model];
        const BatchSink sink = [&](std::size_t, const BatchLine& line) {
            if (line.kind != BatchLine::Computed) return;
            out += line.text;
            out += '\n';
            if (out.size() > 64 * 1024) out.clear();
        };
        FeedBatch(reader, input, sink);
        FinishBatch(reader, sink);
        benchmark::DoNotOptimize(out);
        if (reader.refused != 0) state.SkipWithError("points refused");
    }
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(PointCount) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchLines)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One model alone on 1,000 positions in turn: the regional model's polynomial, or the reference
// field's synthesis (the geocentric position, the two spherical harmonic sums, the declination)
// in the year of the argument (before 2000 the field's sums stop at degree 10).
template <bool Reference>
void ModelAlone(benchmark::State& state) {
    std::vector<double> latitudes, longitudes;
    for (std::size_t i = 0; i < 1000; ++i) {
        latitudes.push_back(-static_cast<double>(i % 33) * 0.01745);
        longitudes.push_back(-(21 + static_cast<double>(i % 53)) * 0.01745);
    }
    const PackedDate date = PackDate(15, 3, Reference ? static_cast<unsigned>(state.range(0)) : 1996);
    if (Reference && !LoadInstalledIgrf().Loaded()) state.SkipWithError("no coefficients");
    for (auto _ : state) {
        for (std::size_t i = 0; i < PointCount; ++i) {
            const std::size_t k = i % latitudes.size();
            const Observation observation{latitudes[k], longitudes[k], date};
            benchmark::DoNotOptimize(Reference ? ComputeIgrf(observation, 0) : ComputeObservation(observation));
        }
    }
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(PointCount) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_ModelAlone(benchmark::State& state) { ModelAlone<false>(state); }
void BM_IgrfAlone(benchmark::State& state) { ModelAlone<true>(state); }
BENCHMARK(BM_ModelAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IgrfAlone)->Arg(1962)->Arg(1996)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real program on a file of the points, its output to /dev/null, under a UTF-8 locale.
void BM_BatchProgram(benchmark::State& state) {
    const auto model = static_cast<std::size_t>(state.range(0));
    state.SetLabel(ModelNames[model]);
    const auto file = std::filesystem::temp_directory_path() / ("vort-batch-bench-" + std::to_string(::getpid()));
    std::ofstream(file, std::ios::binary) << Input();
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::execl(VORT_PROGRAM, VORT_PROGRAM, "--batch", file.c_str(), "--model", ModelNames[model],
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("vort --batch failed");
    }
    std::filesystem::remove(file);
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(PointCount) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchProgram)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
