// What the terminal backend costs on a real terminal: a program on the backend runs on a
// pseudo-terminal of 80 x 25 (TERM=xterm-256color), and the bytes it sends and the processor
// time it takes are measured from outside. Figures are reported, not judged.
//   TypedKeyBytes: bytes sent for a key that changes one cell.
//   FullRepaintBytes: bytes sent when every cell changes (thousands: never per key).
//   WaitingCpu: processor time and wake-ups of waiting for a key for 10 seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "pty_harness.h"

namespace {

using bench::PseudoTerminal;

PseudoTerminal Launch() {
    PseudoTerminal p;
    p.Start({bench::ProgramBeside("terminal_screen_program")});
    return p;
}

void End(PseudoTerminal& p) {
    p.Send("q");
    p.ReadUntilQuiet(200);
    p.Stop();
}

void TypedKeyBytes(benchmark::State& state) {
    PseudoTerminal p = Launch();
    p.ReadUntilQuiet(300);
    std::size_t total = 0, most = 0;
    for (auto _ : state) {
        p.Send("x");
        const std::size_t bytes = p.ReadUntilQuiet(40);
        total += bytes;
        most = std::max(most, bytes);
    }
    End(p);
    state.counters["bytes_per_key"] = static_cast<double>(total) / static_cast<double>(state.iterations());
    state.counters["most_bytes"] = static_cast<double>(most);
}
BENCHMARK(TypedKeyBytes)->Iterations(40)->Unit(benchmark::kMillisecond);

void FullRepaintBytes(benchmark::State& state) {
    PseudoTerminal p = Launch();
    p.ReadUntilQuiet(300);
    std::size_t total = 0;
    for (auto _ : state) {
        p.Send("f");
        total += p.ReadUntilQuiet(100);
    }
    End(p);
    state.counters["bytes_per_repaint"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(FullRepaintBytes)->Iterations(5)->Unit(benchmark::kMillisecond);

void WaitingCpu(benchmark::State& state) {
    PseudoTerminal p = Launch();
    p.ReadUntilQuiet(300);
    bench::Waiting waiting;
    for (auto _ : state) waiting = bench::MeasureWaiting(p, std::chrono::seconds(10));
    End(p);
    state.counters["cpu_percent"] = waiting.cpuPercent;
    state.counters["wakeups_per_second"] = waiting.wakeUpsPerSecond;
}
BENCHMARK(WaitingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
