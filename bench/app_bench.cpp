// The program's start-up time, the cost of a key on the terminal, the processor time it takes
// while it waits for a key, and its own heap over a session.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/flow.h"
#include "app/programstate.h"
#include "platform/memory/memory.h"
#include "session_keys.h"
#include "tests/common/temp_folder.h"

namespace {

namespace memory = platform::memory;
using Clock = std::chrono::steady_clock;

using namespace apptest;

// An empty folder of its own as the current folder, so that no TORVEKIN.EXE is found.
void EnterEmptyFolder() {
    // The folder of the whole run, removed with everything in it when the benchmarks end.
    static const testfiles::TemporaryFolder folder("vort-bench");
    std::filesystem::current_path(folder.path());
}

// From the start of the run to the built-in announcement waiting at its prompt, including the
// failed attempt to start the announcement program.
void BM_AnnouncementOnMemory(benchmark::State& state) {
    EnterEmptyFolder();
    for (auto _ : state) {
        memory::Reset();
        programState = ProgramState{};
        try {
            RunVort();
        } catch (const memory::KeysExhausted&) {}
    }
}
BENCHMARK(BM_AnnouncementOnMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// A session that opens everything the program opens: the main screen, every field, a warning
// box over the form, a print, a capture.
void BM_HeapPeakOfASession(benchmark::State& state) {
    EnterEmptyFolder();
    std::size_t peak = 0;
    for (auto _ : state) {
        memory::Reset();
        programState = ProgramState{};
        memory::PushKey(Enter);
        PushObservation("-22.54", "-43.12", "15031996");
        PushObservation("-40", "45", "15031996");
        memory::PushKeys({Enter, Esc});  // the latitude box, then out of the form
        memory::PushKeys({AltI, AltN, CtrlX, Esc, AltS});
        RunVort();
        peak = platform::HeapPeak();
    }
    state.counters["heap_peak_bytes"] = static_cast<double>(peak);
    if (peak > platform::HeapLimit) state.SkipWithError("the session's heap went beyond 64 KB");
}
BENCHMARK(BM_HeapPeakOfASession)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real program in a pseudo-terminal of 80 x 25.
struct Terminal {
    pid_t pid = -1;
    int fd = -1;
    std::string seen;

    bool Start() {
        struct winsize size {};
        size.ws_row = 25;
        size.ws_col = 80;
        pid = ::forkpty(&fd, nullptr, nullptr, &size);
        if (pid < 0) return false;
        if (pid == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::execl(VORT_PROGRAM, VORT_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return true;
    }
    // Reads what the program writes until the text appears (true) or the time runs out.
    bool ReadUntil(std::string_view text, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (seen.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
        }
        return true;
    }
    // Reads until the program has been quiet for the given time; returns the bytes read.
    std::size_t ReadUntilQuiet(int quietMilliseconds) {
        const std::size_t before = seen.size();
        while (ReadSome(quietMilliseconds)) {}
        return seen.size() - before;
    }
    bool ReadSome(int timeoutMilliseconds) {
        struct pollfd p {
            fd, POLLIN, 0
        };
        if (::poll(&p, 1, timeoutMilliseconds) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    void Send(std::string_view bytes) { [[maybe_unused]] const ssize_t sent = ::write(fd, bytes.data(), bytes.size()); }
    void Stop() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (fd >= 0) ::close(fd);
        pid = fd = -1;
    }
};

// The end of the menu bar's last label as it reaches the terminal: the hot key "S" comes with
// colour changes of its own, so "[Sair]" never arrives in one piece.
constexpr std::string_view MenuBarEnd = "air]";

// Starts the program and waits for the built-in announcement's prompt; `seconds` is the time
// from the start to the prompt. False, with the benchmark skipped for the reason, when either fails.
bool StartAtPrompt(Terminal& terminal, benchmark::State& state, double& seconds) {
    if (!terminal.Start()) {
        state.SkipWithError("no pseudo-terminal");
        return false;
    }
    const auto start = Clock::now();
    const bool shown = terminal.ReadUntil("Pressione ENTER para continuar", std::chrono::seconds(5));
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!shown) {
        terminal.Stop();
        state.SkipWithError("the announcement did not appear on the terminal");
    }
    return shown;
}

void BM_AnnouncementOnTerminal(benchmark::State& state) {
    EnterEmptyFolder();
    double keyBytes = 0;
    double firstKeyBytes = 0;
    for (auto _ : state) {
        Terminal terminal;
        double seconds = 0;
        if (!StartAtPrompt(terminal, state, seconds)) return;
        state.SetIterationTime(seconds);
        // The cost of one digit typed into the latitude field. The first key replaces the
        // field's whole text (and shows the cursor); the second is the typical key.
        terminal.Send("\r");
        terminal.ReadUntil(MenuBarEnd, std::chrono::seconds(5));
        terminal.Send("\x1bn");
        terminal.ReadUntilQuiet(200);
        terminal.Send("1");
        firstKeyBytes = static_cast<double>(terminal.ReadUntilQuiet(200));
        terminal.Send("2");
        keyBytes = static_cast<double>(terminal.ReadUntilQuiet(200));
        terminal.Stop();
    }
    state.counters["bytes_per_key"] = keyBytes;
    state.counters["bytes_first_key"] = firstKeyBytes;
}
BENCHMARK(BM_AnnouncementOnTerminal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Processor time the process has used so far, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    if (schedstat >> nanoseconds) return nanoseconds / 1e9;
    return 0;
}

// Percent of a core that the program takes while it sits 3 seconds without a key.
double WaitingPercent(Terminal& terminal) {
    const double before = CpuSeconds(terminal.pid);
    const auto start = Clock::now();
    terminal.ReadUntilQuiet(3000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return (CpuSeconds(terminal.pid) - before) / seconds * 100;
}

// The real program waiting for a key at the menu and in the latitude field.
void BM_WaitingOnTerminal(benchmark::State& state) {
    EnterEmptyFolder();
    double atMenu = 0;
    double inField = 0;
    for (auto _ : state) {
        Terminal terminal;
        double seconds = 0;
        if (!StartAtPrompt(terminal, state, seconds)) return;
        terminal.Send("\r");
        terminal.ReadUntil(MenuBarEnd, std::chrono::seconds(5));
        terminal.ReadUntilQuiet(200);
        atMenu = WaitingPercent(terminal);
        terminal.Send("\x1bn");
        terminal.ReadUntilQuiet(200);
        inField = WaitingPercent(terminal);
        terminal.Stop();
    }
    state.counters["cpu_percent_menu"] = atMenu;
    state.counters["cpu_percent_field"] = inField;
    if (atMenu >= 0.5 || inField >= 0.5) {
        char message[128];
        std::snprintf(message, sizeof message, "waiting for a key took %.2f%% of a core at the menu, %.2f%% in a field",
                      atMenu, inField);
        state.SkipWithError(message);
    }
}
BENCHMARK(BM_WaitingOnTerminal)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
