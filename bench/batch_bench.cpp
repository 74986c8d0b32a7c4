// Many points at once: points per second through the batch's line reader (reading, checking,
// computing and writing each line), through the real `vort --batch` on a file, and for the
// model alone on the same points; the batch for each form of input with the regional model, and
// for packed values with the world's reference field, with both and with the field's elements; the
// short road alone under each model; the reference field's
// synthesis alone beside the regional model alone. Figures are reported, never judged here.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/batchoutput.h"
#include "batch/batchquick.h"
#include "batch/batchstream.h"
#include "core/igrf.h"
#include "core/observation.h"

namespace {

constexpr std::size_t PointCount = 1000000;

// The forms of input measured: packed DD.MMSS values as the form reads them; decimal degrees
// (--decimal) as a GPS receiver writes them; and columns placed by a header, with a name carried.
enum InputForm : std::int64_t { Packed, Decimal, Named };

// Points spread over the accepted domain and period, as a spreadsheet writes them.
const std::string& Input(InputForm form) {
    static std::string inputs[3];
    std::string& text = inputs[form];
    if (!text.empty()) return text;
    text = form == Named ? "ponto;data;lat;lon\n" : "latitude;longitude;data\n";
    char line[96];
    for (std::size_t i = 0; i < PointCount; ++i) {
        const unsigned lat = static_cast<unsigned>(i % 33), lon = 21 + static_cast<unsigned>(i % 53);
        const unsigned minutes = static_cast<unsigned>(i % 60), seconds = static_cast<unsigned>((i / 60) % 60);
        const unsigned day = 1 + static_cast<unsigned>(i % 28), month = 1 + static_cast<unsigned>(i % 12);
        const unsigned year = 1990 + static_cast<unsigned>(i % 11);
        if (form == Packed)
            std::snprintf(line, sizeof line, "-%u,%02u%02u;-%u.%02u%02u;%02u/%02u/%u\n", lat, minutes, seconds, lon,
                          seconds, minutes, day, month, year);
        else if (form == Decimal)
            std::snprintf(line, sizeof line, "-%u.%06u;-%u,%06u;%02u/%02u/%u\n", lat, minutes * 16667 % 1000000, lon,
                          seconds * 16667 % 1000000, day, month, year);
        else
            std::snprintf(line, sizeof line, "\"P%zu\";%02u/%02u/%u;-%u,%02u%02u;-%u.%02u%02u\n", i, day, month, year,
                          lat, minutes, seconds, lon, seconds, minutes);
        text += line;
    }
    return text;
}

// The model of a benchmark's argument, and the options that choose it.
struct MeasuredModel {
    ModelChoice choice;
    const char* name;
    std::vector<std::string> options;
};
const MeasuredModel Models[] = {
    {{ModelChoice::Regional, 0, false}, "regional", {"--model", "regional"}},
    {{ModelChoice::Igrf, 0, false}, "igrf", {"--model", "igrf"}},
    {{ModelChoice::Both, 0, false}, "both", {"--model", "both"}},
    {{ModelChoice::Igrf, 0, true}, "igrf --elements", {"--model", "igrf", "--elements"}},
};
// The pairs measured: each form of input with the regional model, and the packed values with the
// reference field, with both and with the reference field's elements.
void FormsAndModels(benchmark::internal::Benchmark* b) {
    b->ArgNames({"form", "model"});
    for (const std::int64_t form : {Packed, Decimal, Named}) b->Args({form, 0});
    for (const std::int64_t model : {1, 2, 3}) b->Args({Packed, model});
}

void BM_BatchLines(benchmark::State& state) {
    const auto form = static_cast<InputForm>(state.range(0));
    const auto model = static_cast<std::size_t>(state.range(1));
    state.SetLabel(Models[model].name);
    if (!LoadInstalledIgrf().Loaded()) state.SkipWithError("no coefficients");
    const std::string& input = Input(form);
    for (auto _ : state) {
        std::string out;
        BatchReader reader;
        reader.state.settings.decimal = form == Decimal;
        reader.state.settings.model = Models[model].choice;
        const BatchSink sink = [&](std::size_t, const BatchLine& line) {
            if (line.kind != BatchLine::Computed) return true;
            out += line.text;
            out += '\n';
            if (out.size() > 64 * 1024) out.clear();
            return true;
        };
        FeedBatch(reader, input, sink);
        FinishBatch(reader, sink);
        benchmark::DoNotOptimize(out);
        if (reader.refused != 0) state.SkipWithError("points refused");
    }
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(PointCount) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchLines)->Apply(FormsAndModels)->Unit(benchmark::kMillisecond)->UseRealTime();

// One model alone on 1,000 positions in turn: the regional model's polynomial, or the reference
// field's synthesis (the geocentric position, one pass of the Legendre functions for the field
// and its rate, the declination) in the year of the argument (before 2000 the field's sums stop
// at degree 10).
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

// The peak resident memory of a running vort, in KB (0 before its exec and once it has ended).
long PeakResidentKb(pid_t pid) {
    std::string name;
    std::ifstream("/proc/" + std::to_string(pid) + "/comm") >> name;
    if (name != "vort") return 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    return 0;
}

// A file of the points for the programs below, removed at the end of the run.
const std::filesystem::path& InputFile(InputForm form) {
    static std::filesystem::path files[3];
    std::filesystem::path& file = files[form];
    if (file.empty()) {
        file = std::filesystem::temp_directory_path() /
               ("vort-batch-bench-" + std::to_string(::getpid()) + "-" + std::to_string(form));
        std::ofstream(file, std::ios::binary) << Input(form);
        static const struct Removal {
            ~Removal() {
                for (const auto& path : files)
                    if (!path.empty()) std::filesystem::remove(path);
            }
        } removal;
    }
    return file;
}

// Runs a program with its output to /dev/null under a UTF-8 locale and waits for it; the peak
// resident memory of a vort among them is kept in `peakKb`. False when it failed.
bool RunToNull(const std::vector<std::string>& argv, long& peakKb) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    // The peak is read from the running process (its own memory after the exec; what the
    // system reports at the end also counts the benchmark's memory from before the exec).
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        peakKb = std::max(peakKb, PeakResidentKb(pid));
        ::usleep(2000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CountPoints(benchmark::State& state) {
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(PointCount) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The real program on a file of the points with one job, its output to /dev/null, under a UTF-8
// locale; its peak resident memory beside the speed.
void BM_BatchProgram(benchmark::State& state) {
    const auto form = static_cast<InputForm>(state.range(0));
    const auto model = static_cast<std::size_t>(state.range(1));
    state.SetLabel(Models[model].name);
    std::vector<std::string> argv = {VORT_PROGRAM, "--batch", InputFile(form).string(), "--jobs", "1"};
    argv.insert(argv.end(), Models[model].options.begin(), Models[model].options.end());
    if (form == Decimal) argv.emplace_back("--decimal");
    long peakKb = 0;
    for (auto _ : state)
        if (!RunToNull(argv, peakKb)) state.SkipWithError("vort --batch failed");
    CountPoints(state);
    state.counters["peak MB"] = static_cast<double>(peakKb) / 1024;
}
BENCHMARK(BM_BatchProgram)->Apply(FormsAndModels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with 1, 2, 4 and 8 jobs (packed values, the regional model and the reference field),
// with the peak memory per job beside the whole; and beside it `cat` of the same file to
// /dev/null: what reading the file costs at all.
void BM_BatchJobs(benchmark::State& state) {
    const std::string jobs = std::to_string(state.range(0));
    const MeasuredModel& model = Models[static_cast<std::size_t>(state.range(1))];
    state.SetLabel(model.name);
    std::vector<std::string> argv = {VORT_PROGRAM, "--batch", InputFile(Packed).string(), "--jobs", jobs};
    argv.insert(argv.end(), model.options.begin(), model.options.end());
    long peakKb = 0;
    for (auto _ : state)
        if (!RunToNull(argv, peakKb)) state.SkipWithError("vort --batch failed");
    CountPoints(state);
    state.counters["peak MB"] = static_cast<double>(peakKb) / 1024;
    state.counters["peak MB per job"] = static_cast<double>(peakKb) / 1024 / static_cast<double>(state.range(0));
}
BENCHMARK(BM_BatchJobs)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"jobs", "model"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The real program on the points in decimal degrees with a grid (--grid 'utm 23S', one job): each
// line taken to the grid's datum by PROJ and its convergence computed, through the module.
void BM_BatchGrid(benchmark::State& state) {
    const std::vector<std::string> argv = {
        VORT_PROGRAM, "--batch", InputFile(Decimal).string(), "--decimal", "--jobs", "1", "--grid", "utm 23S"};
    long peakKb = 0;
    for (auto _ : state)
        if (!RunToNull(argv, peakKb)) state.SkipWithError("vort --batch --grid failed");
    CountPoints(state);
    state.counters["peak MB"] = static_cast<double>(peakKb) / 1024;
}
BENCHMARK(BM_BatchGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatFile(benchmark::State& state) {
    long peakKb = 0;
    for (auto _ : state)
        if (!RunToNull({"cat", InputFile(Packed).string()}, peakKb)) state.SkipWithError("cat failed");
    CountPoints(state);
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The short road alone on the packed points, one core, under each model: reading each line,
// computing it and writing its output line, without the reader's splitting, the blocks or the
// writes.
void BM_QuickLines(benchmark::State& state) {
    const MeasuredModel& model = Models[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(model.name);
    if (!LoadInstalledIgrf().Loaded()) state.SkipWithError("no coefficients");
    const std::string& input = Input(Packed);
    BatchState batchState;
    batchState.settings.model = model.choice;
    const QuickLines quick = QuickLinesFor(batchState, "\xC2\xB0", "fora do per\xC3\xADodo");
    std::string out;
    for (auto _ : state) {
        std::size_t number = 1, taken = 0;
        for (std::size_t at = input.find('\n') + 1; at < input.size();) {
            const std::size_t end = input.find('\n', at);
            if (QuickLine(quick, std::string_view(input).substr(at, end - at), ++number, out)) ++taken;
            if (out.size() > 64 * 1024) out.clear();
            at = end + 1;
        }
        if (taken != PointCount) state.SkipWithError("lines left to the batch's own reading");
        benchmark::DoNotOptimize(out);
    }
    CountPoints(state);
}
BENCHMARK(BM_QuickLines)->ArgName("model")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
