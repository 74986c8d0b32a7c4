// A program on the terminal backend that reports every key it reads: the key code as a decimal
// line on descriptor 3, written the moment the key is read. "ready" on that descriptor says the
// terminal is taken; q ends the program.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/platform.h"

namespace {
void Report(std::string_view line) {
    if (::write(3, line.data(), line.size()) < 0) std::perror("key report");
}
}  // namespace

int main() {
    platform::Start();
    Report("ready\n");
    for (;;) {
        while (!platform::KeyPressed()) platform::WaitForKey(platform::NoDeadline);
        const int code = platform::KeyEventCode(platform::ReadKey());
        char line[16];
        const int n = std::snprintf(line, sizeof line, "%d\n", code);
        Report(std::string_view(line, static_cast<std::size_t>(n)));
        if (code == 'q') break;
    }
    platform::Finish();
    return 0;
}
