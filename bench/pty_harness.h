// A program on a pseudo-terminal of its own, 80 x 25 (TERM=xterm-256color, LC_ALL=C.UTF-8),
// driven and measured from outside: what it writes, the keys sent to it, and what the system
// counts for its process (processor time, wake-ups, peak resident memory).
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

struct PseudoTerminal {
    pid_t pid = -1;
    int fd = -1;
    std::string seen;

    // Starts argv[0] (looked up on PATH when it holds no "/") with the further words as its
    // arguments and the given variables added to the environment.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env = {}) {
        seen.clear();
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid = ::forkpty(&fd, nullptr, nullptr, &size);
        if (pid < 0) return false;
        if (pid == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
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
    // Reads for the whole span whatever comes; returns the bytes read.
    std::size_t ReadFor(std::chrono::milliseconds span) {
        const std::size_t before = seen.size();
        const auto end = Clock::now() + span;
        for (auto left = span; left.count() > 0;
             left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()))
            ReadSome(static_cast<int>(left.count()));
        return seen.size() - before;
    }
    bool ReadSome(int timeoutMilliseconds) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMilliseconds) <= 0) return false;
        char buffer[65536];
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

// Processor time the process has used so far, in seconds.
inline double CpuSeconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    if (schedstat >> nanoseconds) return nanoseconds / 1e9;
    return 0;
}

// A field of the process's status ("VmHWM:", "voluntary_ctxt_switches:"), as a number.
inline long StatusField(pid_t pid, std::string_view field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size(), field) == 0) return std::strtol(line.c_str() + field.size(), nullptr, 10);
    return 0;
}

// Times the process has been switched out so far: each sleep that ends is one wake-up.
inline long WakeUps(pid_t pid) {
    return StatusField(pid, "voluntary_ctxt_switches:") + StatusField(pid, "nonvoluntary_ctxt_switches:");
}

// What a program costs while it waits for a key: processor time in percent of a core, and
// wake-ups per second, over the span.
struct Waiting {
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
};
inline Waiting MeasureWaiting(PseudoTerminal& terminal, std::chrono::milliseconds span) {
    const double cpuBefore = CpuSeconds(terminal.pid);
    const long wakeUpsBefore = WakeUps(terminal.pid);
    const auto start = Clock::now();
    terminal.ReadFor(span);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return Waiting{(CpuSeconds(terminal.pid) - cpuBefore) / seconds * 100,
                   static_cast<double>(WakeUps(terminal.pid) - wakeUpsBefore) / seconds};
}

// The shared libraries the process has mapped so far (the dynamic loader among them): the
// distinct files of its mappings whose name holds ".so".
inline std::set<std::string> SharedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t path = line.find('/');
        if (path == std::string::npos) continue;
        const std::string file = line.substr(path);
        if (file.find(".so", file.rfind('/')) != std::string::npos) libraries.insert(file);
    }
    return libraries;
}

// The minor page faults the process has taken so far (the tenth field of its stat after the name).
inline long MinorFaults(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t name = text.rfind(')');
    if (name == std::string::npos) return 0;
    std::istringstream fields(text.substr(name + 2));
    std::string field;
    for (int i = 0; i < 7 && fields >> field; ++i) {}  // state to flags; minflt follows
    long faults = 0;
    fields >> faults;
    return faults;
}

// The path of a program built beside the running benchmark.
inline std::string ProgramBeside(const char* name) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace bench
