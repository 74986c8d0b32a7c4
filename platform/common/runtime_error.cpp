// The run-time error report, which ends the program.
#include <unistd.h>
#include <cstdint>
#include <cstdio>

#include "platform/internal/backend.h"
#include "platform/platform.h"

namespace platform {

// Shuts the backend down before writing the report, flushes stdio by hand and leaves through
// _exit, which runs no destructors or atexit handlers.
[[noreturn]] void RuntimeError(int code) {
    backend::Shutdown();
    const auto where = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    char line[64];
    // Only the low 32 bits of the return address are shown: 0x12345678 prints as 1234:5678.
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", code % 1000,
                  static_cast<unsigned>((where >> 16) & 0xFFFF), static_cast<unsigned>(where & 0xFFFF));
    StdoutWrite(line);
    std::fflush(nullptr);
    ::_exit(code);
}

}  // namespace platform
