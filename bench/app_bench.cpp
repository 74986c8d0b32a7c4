// The program's start-up time, the cost of a key on the terminal, what it costs while it waits
// for a key (beside dialog and whiptail waiting at a menu in the same kind of terminal), the
// time a lone Esc takes to reach the screen, printing logs of growing size (on the terminal and,
// for the program's own work, on the memory machine), appending an entry, and its own heap over
// a session. Figures are reported, not judged.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "app/flow.h"
#include "app/log.h"
#include "app/programstate.h"
#include "platform/cp850.h"
#include "platform/memory/memory.h"
#include "pty_harness.h"
#include "session_keys.h"
#include "tests/common/log_text.h"
#include "tests/common/temp_folder.h"

namespace {

namespace memory = platform::memory;
using bench::Clock;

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
        memory::PushKeys({AltI, Enter, AltN, CtrlX, Esc, AltS});
        RunVort();
        peak = platform::HeapPeak();
    }
    state.counters["heap_peak_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_HeapPeakOfASession)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real program in a pseudo-terminal of 80 x 25.
struct Terminal : bench::PseudoTerminal {
    bool Start(const std::vector<std::pair<std::string, std::string>>& env = {}) {
        return PseudoTerminal::Start({VORT_PROGRAM}, env);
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

// A program's first screen: from the start of the program in its pseudo-terminal to the last
// byte of its first screen (the time of the last output before the program has been quiet for
// 100 ms; negative when it wrote nothing), and what the process holds while it shows it: the
// shared libraries mapped, the minor page faults taken and the peak resident memory.
struct FirstScreen {
    double seconds = -1;
    std::set<std::string> libraries;
    long minorFaults = 0;
    long peakKb = 0;
};
FirstScreen StartToFirstScreen(const std::vector<std::string>& argv) {
    FirstScreen first;
    bench::PseudoTerminal terminal;
    if (!terminal.Start(argv)) return first;
    const auto start = Clock::now();
    auto last = start;
    bool any = false;
    while (terminal.ReadSome(any ? 100 : 5000)) {
        last = Clock::now();
        any = true;
    }
    if (any) {
        first.seconds = std::chrono::duration<double>(last - start).count();
        first.libraries = bench::SharedLibraries(terminal.pid);
        first.minorFaults = bench::MinorFaults(terminal.pid);
        first.peakKb = bench::StatusField(terminal.pid, "VmHWM:");
    }
    terminal.Stop();
    return first;
}

// The real program's start-up to its first screen (the announcement) beside its peers, each
// started in turn in every iteration so that a busy machine weighs on all alike: dialog and
// whiptail at a menu, the least curses program and a single write of a screen's bytes (both
// beside the benchmark, C programs that load no C++ runtime). The benchmark's time is the
// program's; the counters are the medians in milliseconds, the time beyond the single write
// (a bare exec and one write) over dialog's, and for each program the shared libraries it has
// mapped at its first screen, its minor page faults and its peak resident memory (KB) by then.
// VORT_LIBRARIES=1 lists vort's libraries on standard error. Another build of the program
// named by VORT_BESIDE (say, before a change) runs in the same turns.
void BM_StartUpBesidePeers(benchmark::State& state) {
    EnterEmptyFolder();
    std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
        {"vort", {VORT_PROGRAM}},
        {"dialog", {"dialog", "--menu", "Escolha", "20", "60", "4", "1", "Novo", "2", "Sair"}},
        {"whiptail", {"whiptail", "--menu", "Escolha", "20", "60", "4", "1", "Novo", "2", "Sair"}},
        {"curses", {bench::ProgramBeside("minimal_curses_program")}},
        {"write", {bench::ProgramBeside("raw_frame_program")}},
    };
    if (const char* beside = std::getenv("VORT_BESIDE")) programs.push_back({"beside", {beside}});
    std::vector<std::vector<double>> seconds(programs.size());
    std::vector<FirstScreen> lastSeen(programs.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            lastSeen[i] = StartToFirstScreen(programs[i].second);
            seconds[i].push_back(lastSeen[i].seconds);
        }
        if (seconds[0].back() < 0) {
            state.SkipWithError("the program showed nothing");
            return;
        }
        state.SetIterationTime(seconds[0].back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const std::string& name = programs[i].first;
        state.counters[name + "_ms"] = median(seconds[i]) * 1e3;
        state.counters[name + "_libs"] = static_cast<double>(lastSeen[i].libraries.size());
        state.counters[name + "_faults"] = static_cast<double>(lastSeen[i].minorFaults);
        state.counters[name + "_peak_kb"] = static_cast<double>(lastSeen[i].peakKb);
    }
    state.counters["vort_per_curses"] = median(seconds[0]) / median(seconds[3]);
    const double bareExec = median(seconds[4]);
    state.counters["vort_per_dialog_beyond_exec"] = (median(seconds[0]) - bareExec) / (median(seconds[1]) - bareExec);
    if (std::getenv("VORT_LIBRARIES") != nullptr)
        for (const std::string& library : lastSeen[0].libraries) std::fprintf(stderr, "vort: %s\n", library.c_str());
}
BENCHMARK(BM_StartUpBesidePeers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// Starts the program and takes it past the announcement to the menu bar, waiting at its menu.
bool StartAtMenu(Terminal& terminal, benchmark::State& state) {
    double seconds = 0;
    if (!StartAtPrompt(terminal, state, seconds)) return false;
    terminal.Send("\r");
    terminal.ReadUntil(MenuBarEnd, std::chrono::seconds(5));
    terminal.ReadUntilQuiet(200);
    return true;
}

// The real program waiting for a key for 10 seconds at the menu and in the latitude field.
void BM_WaitingOnTerminal(benchmark::State& state) {
    EnterEmptyFolder();
    bench::Waiting atMenu, inField;
    for (auto _ : state) {
        Terminal terminal;
        if (!StartAtMenu(terminal, state)) return;
        atMenu = bench::MeasureWaiting(terminal, std::chrono::seconds(10));
        terminal.Send("\x1bn");
        terminal.ReadUntilQuiet(200);
        inField = bench::MeasureWaiting(terminal, std::chrono::seconds(10));
        terminal.Stop();
    }
    state.counters["cpu_percent_menu"] = atMenu.cpuPercent;
    state.counters["wakeups_per_s_menu"] = atMenu.wakeUpsPerSecond;
    state.counters["cpu_percent_field"] = inField.cpuPercent;
    state.counters["wakeups_per_s_field"] = inField.wakeUpsPerSecond;
}
BENCHMARK(BM_WaitingOnTerminal)->Unit(benchmark::kMillisecond)->Iterations(1);

// Peers waiting at a menu in the same kind of pseudo-terminal for 10 seconds: dialog (0) and
// whiptail (1), as Debian packages them.
void BM_PeerWaitingAtMenu(benchmark::State& state) {
    const char* name = state.range(0) == 0 ? "dialog" : "whiptail";
    state.SetLabel(name);
    bench::Waiting waiting;
    for (auto _ : state) {
        bench::PseudoTerminal peer;
        if (!peer.Start({name, "--menu", "Escolha", "20", "60", "4", "1", "Novo", "2", "Sair"})) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        if (!peer.ReadUntil("Sair", std::chrono::seconds(5))) {
            peer.Stop();
            state.SkipWithError("the peer did not show its menu (is it installed?)");
            return;
        }
        peer.ReadUntilQuiet(300);
        waiting = bench::MeasureWaiting(peer, std::chrono::seconds(10));
        peer.Stop();
    }
    state.counters["cpu_percent"] = waiting.cpuPercent;
    state.counters["wakeups_per_s"] = waiting.wakeUpsPerSecond;
}
BENCHMARK(BM_PeerWaitingAtMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A lone Esc in the latitude field, from the byte sent to the first byte of the screen's answer
// (the form is left for the menu bar).
void BM_LoneEscapeOnTerminal(benchmark::State& state) {
    EnterEmptyFolder();
    Terminal terminal;
    if (!StartAtMenu(terminal, state)) return;
    for (auto _ : state) {
        terminal.Send("\x1bn");
        terminal.ReadUntilQuiet(200);
        const auto sent = Clock::now();
        terminal.Send("\x1b");
        terminal.ReadSome(1000);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - sent).count());
        terminal.ReadUntilQuiet(100);
    }
    terminal.Stop();
}
BENCHMARK(BM_LoneEscapeOnTerminal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A log of a run header and the given number of observation entries, as the program writes it.
std::string LogOf(int entries) {
    std::string log = "---------- 15/03/1996 --------------------\r\n";
    // The complete run's entry, numbered as the entries follow each other.
    const std::string_view rest =
        std::string_view(testlog::CompleteRunEntry).substr(testlog::ObservationLabel.size() + 1);
    for (int n = 1; n <= entries; ++n) {
        log += testlog::ObservationLabel;
        log += std::to_string(n);
        log += rest;
    }
    return log;
}

long FileSize(const char* name) {
    struct stat st {};
    return ::stat(name, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Printing a log of the given number of entries from the menu of the real vort, to a spooler
// that takes everything (`cat` into nothing): from Alt-I to the log found empty. Beside it,
// the same bytes through `cat` into the same spooler; and the program's peak resident memory
// at the menu and after the print.
void BM_PrintOnTerminal(benchmark::State& state) {
    EnterEmptyFolder();
    const auto entries = static_cast<int>(state.range(0));
    std::filesystem::create_directory("bin");
    std::ofstream("bin/lp") << "#!/bin/sh\nexec cat >/dev/null\n";
    std::filesystem::permissions("bin/lp", std::filesystem::perms::owner_all);
    const std::string path = (std::filesystem::current_path() / "bin").string() + ":" +
                             (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    const std::string log = LogOf(entries);
    double catSeconds = 0;
    long peakAtMenu = 0, peakAfter = 0;
    for (auto _ : state) {
        std::ofstream("VORT.OUT", std::ios::binary) << log;
        // The spooler is found on the program's own PATH.
        Terminal terminal;
        if (!terminal.Start({{"PATH", path}}) ||
            !terminal.ReadUntil("Pressione ENTER para continuar", std::chrono::seconds(5))) {
            state.SkipWithError("the program did not start");
            return;
        }
        terminal.Send("\r");
        terminal.ReadUntil(MenuBarEnd, std::chrono::seconds(5));
        terminal.ReadUntilQuiet(100);
        peakAtMenu = bench::StatusField(terminal.pid, "VmHWM:");
        const auto start = Clock::now();
        terminal.Send("\x1bi");
        while (FileSize("VORT.OUT") != 0 && Clock::now() - start < std::chrono::seconds(60)) terminal.ReadSome(1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        peakAfter = bench::StatusField(terminal.pid, "VmHWM:");
        terminal.Stop();

        std::ofstream("VORT.OUT", std::ios::binary) << log;
        const auto catStart = Clock::now();
        const std::string command = "cat VORT.OUT | PATH='" + path + "' lp";
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat could not write the log");
        catSeconds = std::chrono::duration<double>(Clock::now() - catStart).count();
    }
    std::filesystem::remove("VORT.OUT");
    state.counters["log_bytes"] = static_cast<double>(log.size());
    state.counters["cat_ms"] = catSeconds * 1000;
    state.counters["peak_kb_at_menu"] = static_cast<double>(peakAtMenu);
    state.counters["peak_kb_after_print"] = static_cast<double>(peakAfter);
}
BENCHMARK(BM_PrintOnTerminal)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Printing a log of the given number of entries on the memory machine, whose printer keeps what
// it is given: the program's own work per print (reading, cutting, paging, removing the printed
// part), without a spooler or a terminal. Bytes per second are those of the log.
void BM_PrintLogOnMemory(benchmark::State& state) {
    EnterEmptyFolder();
    const std::string log = LogOf(static_cast<int>(state.range(0)));
    programState = ProgramState{};
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream("VORT.OUT", std::ios::binary) << log;
        std::filesystem::remove("VORT.IMP");  // each print adds to it
        memory::Reset();
        memory::PushKey(Enter);  // the notice of the print
        platform::AssignFile(programState.logFile, "VORT.OUT");
        state.ResumeTiming();
        PrintLog();
    }
    if (FileSize("VORT.OUT") != 0) state.SkipWithError("the log was not printed");
    std::filesystem::remove("VORT.OUT");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(BM_PrintLogOnMemory)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Appending one observation entry to the log (open, one write, close), on the memory machine.
void BM_AppendLogEntry(benchmark::State& state) {
    EnterEmptyFolder();
    memory::Reset();
    programState = ProgramState{};
    programState.observationNumber = 1;
    std::ofstream("VORT.OUT", std::ios::binary).flush();
    platform::AssignFile(programState.logFile, "VORT.OUT");
    const Observation observation{};
    const ObservationResults results{};
    for (auto _ : state) AppendLogEntry(observation, results);
    std::filesystem::remove("VORT.OUT");
}
BENCHMARK(BM_AppendLogEntry)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
