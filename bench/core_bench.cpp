// Cost of one computation's core work: the declination, its annual variation and the text of an
// angle as the form and the log write it.
#include <benchmark/benchmark.h>

#include <array>

#include "core/angles.h"
#include "core/model.h"

namespace {

// A few points across the accepted domain (y, x, t), cycled so that no result is reused.
constexpr std::array<std::array<double, 3>, 4> BenchPoints = {{
    {0, 0, 0},
    {8, 0, 5.5},
    {-5, 12, 2.25},
    {11.8, -7.9, 6.205479452},
}};

// One of the two evaluations, cycled over the points.
void BM_Evaluate(benchmark::State& state, double (*evaluate)(double, double, double)) {
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = BenchPoints[i++ % BenchPoints.size()];
        benchmark::DoNotOptimize(evaluate(p[0], p[1], p[2]));
    }
}
BENCHMARK_CAPTURE(BM_Evaluate, EvaluateDeclination, EvaluateDeclination);
BENCHMARK_CAPTURE(BM_Evaluate, EvaluateAnnualVariation, EvaluateAnnualVariation);

void BM_AngleText(benchmark::State& state) {
    constexpr std::array<double, 4> angles = {-0.3669875, -0.0016040, 0.1237, -2.1554};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(AngleText(angles[i++ % angles.size()], 4));
}
BENCHMARK(BM_AngleText);

}  // namespace

BENCHMARK_MAIN();
