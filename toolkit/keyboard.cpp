#include "toolkit/keyboard.h"

#include <cstdio>

#include "platform/platform.h"

IdleSettings idleSettings;
IdleState idleState;

namespace {
void Nothing() {}
bool NoValue(std::string&) { return false; }

constexpr ToolkitHooks DefaultHooks = {Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, NoValue};

void DrawClock() {
    char text[9];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", idleState.lastHour % 100, idleState.lastMinute % 100,
                  idleState.lastSecond % 100);
    std::uint8_t* screen = platform::ScreenMemory();
    const std::size_t size = static_cast<std::size_t>(platform::ScreenColumns() * platform::ScreenRows() * 2);
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t at = idleSettings.ClockOffset + 2 * i;
        if (at + 1 >= size) break;
        screen[at] = static_cast<std::uint8_t>(text[i]);
        screen[at + 1] = idleSettings.ClockAttr;
    }
}
}  // namespace

ToolkitHooks toolkitHooks = DefaultHooks;

void ResetIdleSettingsAndHooks() {
    idleSettings = IdleSettings{};
    toolkitHooks = DefaultHooks;
}

KeyCode PollKey() {
    if (!platform::KeyPressed()) return 0;
    return platform::KeyEventCode(platform::ReadKey());
}

namespace {
constexpr long HundredthsPerDay = 24L * 60 * 60 * 100;

long HundredthsOfDay(const platform::TimeOfDay& t) {
    return ((t.hour * 60L + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

platform::TimeOfDay TimeOfDayAt(long hundredths) {
    return platform::TimeOfDay{static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
                               static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

void IdleStepAt(const platform::TimeOfDay& now);

// How long the key wait may sleep before an idle pass can do something: while the saver runs,
// every change of the hundredths steps it; the clock, the saver's count and a timer hook of the
// application's own act on a change of the second. Otherwise nothing happens until a key.
int IdleDeadline(const platform::TimeOfDay& now) {
    if (idleState.SaverActive) return 1;
    const bool timerHooks =
        toolkitHooks.TimerHook1 != Nothing || toolkitHooks.TimerHook2 != Nothing || toolkitHooks.TimerHook3 != Nothing;
    if (idleSettings.ClockEnabled || idleSettings.SaverEnabled || timerHooks) return 100 - now.hundredths;
    return platform::NoDeadline;
}

// The passes that a loop without pauses would have run while the key wait slept: one at each
// change of the hundredths strictly between the two times. While the saver does not run, a
// change of the hundredths inside a second does nothing, so only the passes at the change of each
// second are run; once a hook has started the saver, every hundredth gets its pass.
void PassesBetween(const platform::TimeOfDay& from, const platform::TimeOfDay& to) {
    const long start = HundredthsOfDay(from);
    const long span = (HundredthsOfDay(to) - start + HundredthsPerDay) % HundredthsPerDay;
    for (long i = 1; i < span;) {
        const long t = (start + i) % HundredthsPerDay;
        if (!idleState.SaverActive && t % 100 != 0) {
            i += 100 - t % 100;
            continue;
        }
        IdleStepAt(TimeOfDayAt(t));
        ++i;
    }
}
}  // namespace

KeyCode GetKey() {
    for (;;) {
        KeyCode key = 0;
        platform::TimeOfDay now = platform::GetTime();
        for (;;) {
            IdleStepAt(now);
            key = PollKey();
            if (key != 0) break;
            // Sleep until a key or until a pass can act, then catch up on the passes slept through.
            platform::WaitForKey(IdleDeadline(now));
            const platform::TimeOfDay later = platform::GetTime();
            PassesBetween(now, later);
            now = later;
        }
        idleState.IdleSeconds = 0;
        if (idleState.SaverActive) {
            toolkitHooks.SaverStopHook();
            idleState.SaverActive = false;
            continue;  // the key that ended the saver is dropped
        }
        return key;
    }
}

char AltLetter(KeyCode key) {
    if ((key >> 8) != 1) return 0;
    const auto scan = static_cast<std::uint8_t>(key & 0xFF);
    for (int i = 0; i < 26; ++i)
        if (platform::LetterScanCodes[i] == scan) return static_cast<char>('A' + i);
    return 0;
}

void IdleStep() { IdleStepAt(platform::GetTime()); }

namespace {
void IdleStepAt(const platform::TimeOfDay& now) {
    idleState.lastHour = static_cast<std::uint8_t>(now.hour);
    idleState.lastMinute = static_cast<std::uint8_t>(now.minute);
    if (now.hundredths != idleState.lastHundredths) {
        idleState.lastHundredths = static_cast<std::uint8_t>(now.hundredths);
        if (idleState.SaverActive) {
            if (++idleState.saverSteps > idleSettings.SaverStepInterval) {
                idleState.saverSteps = 0;
                toolkitHooks.SaverStepHook();
            }
            return;
        }
    }
    if (now.second == idleState.lastSecond) return;
    idleState.lastSecond = static_cast<std::uint8_t>(now.second);
    const std::int16_t periods[3] = {idleSettings.TimerPeriod1, idleSettings.TimerPeriod2, idleSettings.TimerPeriod3};
    for (auto& c : idleState.timerCounters) ++c;
    void (*hooks[3])() = {toolkitHooks.TimerHook1, toolkitHooks.TimerHook2, toolkitHooks.TimerHook3};
    for (int i = 0; i < 3; ++i)
        if (idleState.timerCounters[i] > periods[i]) {
            idleState.timerCounters[i] = 0;
            hooks[i]();
        }
    if (idleSettings.SaverEnabled) {
        if (idleState.SaverActive) return;
        ++idleState.IdleSeconds;
        if (idleState.IdleSeconds > 60 * idleSettings.SaverDelayMinutes) {
            toolkitHooks.SaverStartHook();
            idleState.SaverActive = true;
            idleState.IdleSeconds = 0;
            return;
        }
    }
    if (idleSettings.ClockEnabled) DrawClock();
}
}  // namespace
