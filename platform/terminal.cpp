// Placeholder of the terminal backend: no screen, keys from standard input.
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/process_internal.h"

namespace platform {
void Start() {}
void Finish() {}
namespace backend {
void HandOver() {}
void TakeBack() {}
void Shutdown() {}
}  // namespace backend
bool KeyPressed() { return false; }
KeyEvent ReadKey() {
    char c = 0;
    // Blocks until one byte arrives; end of input or a read error leaves no key to return, so the
    // program ends with run-time error 100.
    if (::read(0, &c, 1) != 1) RuntimeError(100);
    return KeyEvent{static_cast<std::uint8_t>(c), 0};
}
void IdleWait() { ::usleep(10000); }
TimeOfDay GetTime() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // time() counts whole seconds, so the hundredths stay 0.
    return TimeOfDay{tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}
CalendarDay GetDate() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 98 and 0 become year 1998, month 1.
    return CalendarDay{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}
bool PrinterOpen() { return SpoolerOpen(); }
bool PrinterWrite(std::string_view bytes) { return SpoolerWrite(bytes); }
bool PrinterClose() { return SpoolerClose(); }
}  // namespace platform
