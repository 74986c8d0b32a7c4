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

KeyCode GetKey() {
    for (;;) {
        KeyCode key = 0;
        for (;;) {
            IdleStep();
            key = PollKey();
            if (key != 0) break;
            // Sleep on the input for at most a hundredth of a second rather than spin.
            platform::IdleWait();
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

void IdleStep() {
    const platform::TimeOfDay now = platform::GetTime();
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
