// The environment's variables, the program's own path, the directory part of a path and the
// processors the process may run on.
#include <sched.h>
#include <unistd.h>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

std::optional<std::string> GetEnvironment(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string ProgramPath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string DirectoryPart(std::string_view path) {
    const auto p = path.find_last_of("/\\:");
    if (p == std::string_view::npos) return {};
    return std::string(path.substr(0, p + 1));
}

unsigned AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace platform
