// What the terminal backend costs on a real terminal: a program on the backend runs on a
// pseudo-terminal of 80 x 25 (TERM=xterm-256color), and the bytes it sends and the processor
// time it takes are measured from outside.
//   TypedKeyBytes: bytes sent for a key that changes one cell (at most 40).
//   FullRepaintBytes: bytes sent when every cell changes (thousands: never per key).
//   WaitingCpu: processor time of waiting for a key for 3 seconds (under 0.5% of a core).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

struct ScreenProgram {
    pid_t pid = -1;
    int master = -1;
};

std::string ProgramBeside(const char* name) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Starts the screen program on a new pseudo-terminal; with bare set, a process that only sleeps
// on the terminal a hundredth of a second at a time instead: the floor of any key wait.
ScreenProgram Launch(bool bare = false) {
    ScreenProgram p;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const std::string path = ProgramBeside("terminal_screen_program");
    p.pid = ::forkpty(&p.master, nullptr, nullptr, &size);
    if (p.pid == 0) {
        if (bare)
            for (;;) {
                pollfd in{0, POLLIN, 0};
                ::poll(&in, 1, 10);
            }
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return p;
}

// Reads what the program sends until it has been quiet for quietMs; the number of bytes.
std::size_t Drain(const ScreenProgram& p, int quietMs) {
    std::size_t total = 0;
    char buffer[65536];
    for (;;) {
        pollfd fd{p.master, POLLIN, 0};
        if (::poll(&fd, 1, quietMs) <= 0) return total;
        const ssize_t n = ::read(p.master, buffer, sizeof buffer);
        if (n <= 0) return total;
        total += static_cast<std::size_t>(n);
    }
}

void Send(const ScreenProgram& p, char c) {
    if (::write(p.master, &c, 1) != 1) std::perror("write");
}

void End(ScreenProgram& p) {
    Send(p, 'q');
    Drain(p, 200);
    ::kill(p.pid, SIGTERM);
    ::waitpid(p.pid, nullptr, 0);
    ::close(p.master);
}

// Processor time the program has used so far, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    if (schedstat >> nanoseconds) return nanoseconds / 1e9;
    return 0;
}

void TypedKeyBytes(benchmark::State& state) {
    ScreenProgram p = Launch();
    Drain(p, 300);
    std::size_t total = 0, most = 0;
    for (auto _ : state) {
        Send(p, 'x');
        const std::size_t bytes = Drain(p, 40);
        total += bytes;
        most = std::max(most, bytes);
    }
    End(p);
    state.counters["bytes_per_key"] = static_cast<double>(total) / static_cast<double>(state.iterations());
    state.counters["most_bytes"] = static_cast<double>(most);
    if (most > 40) state.SkipWithError("a typed key sent more than 40 bytes");
}
BENCHMARK(TypedKeyBytes)->Iterations(40)->Unit(benchmark::kMillisecond);

void FullRepaintBytes(benchmark::State& state) {
    ScreenProgram p = Launch();
    Drain(p, 300);
    std::size_t total = 0;
    for (auto _ : state) {
        Send(p, 'f');
        total += Drain(p, 100);
    }
    End(p);
    state.counters["bytes_per_repaint"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(FullRepaintBytes)->Iterations(5)->Unit(benchmark::kMillisecond);

// Percent of a core that the program takes while it waits 3 seconds for a key.
double WaitingPercent(const ScreenProgram& p) {
    const double before = CpuSeconds(p.pid);
    const auto start = std::chrono::steady_clock::now();
    Drain(p, 3000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (CpuSeconds(p.pid) - before) / seconds * 100;
}

void WaitingCpu(benchmark::State& state) {
    ScreenProgram p = Launch();
    ScreenProgram bare = Launch(true);
    Drain(p, 300);
    double percent = 0, barePercent = 0;
    for (auto _ : state) {
        percent = WaitingPercent(p);
        barePercent = WaitingPercent(bare);
    }
    End(p);
    ::kill(bare.pid, SIGKILL);
    ::waitpid(bare.pid, nullptr, 0);
    ::close(bare.master);
    state.counters["cpu_percent"] = percent;
    state.counters["bare_wait_percent"] = barePercent;
    if (percent >= 0.5) {
        char message[128];
        std::snprintf(message, sizeof message, "waiting for a key took %.2f%% of a core (a bare wait %.2f%%)", percent,
                      barePercent);
        state.SkipWithError(message);
    }
}
BENCHMARK(WaitingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
