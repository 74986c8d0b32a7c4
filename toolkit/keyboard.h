// Keyboard: key codes, the blocking key read with the idle services, and the hooks.
#pragma once

#include <cstdint>
#include <string>

// The character code of a key (1 to 255), or 256 + its scan code when the character code is 0.
using KeyCode = std::uint16_t;

// The key codes that the system's interactive parts test.
constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyTab = 9;
constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyCtrlX = 24;
constexpr KeyCode KeyEsc = 27;
constexpr KeyCode KeyShiftTab = 271;
constexpr KeyCode KeyHome = 327;
constexpr KeyCode KeyUp = 328;
constexpr KeyCode KeyPgUp = 329;
constexpr KeyCode KeyLeft = 331;
constexpr KeyCode KeyRight = 333;
constexpr KeyCode KeyEnd = 335;
constexpr KeyCode KeyDown = 336;
constexpr KeyCode KeyPgDn = 337;
constexpr KeyCode KeyIns = 338;
constexpr KeyCode KeyDel = 339;
constexpr KeyCode KeyCtrlF5 = 354;

KeyCode GetKey();   // waits, running IdleStep
KeyCode PollKey();  // 0 when no key is waiting
char AltLetter(KeyCode key);
void IdleStep();

struct IdleSettings {
    bool ClockEnabled = false;
    bool SaverEnabled = false;
    std::uint8_t SaverDelayMinutes = 1;
    std::uint8_t SaverStepInterval = 15;
    std::uint8_t ClockAttr = 0x0F;
    std::uint16_t ClockOffset = 622;
    std::int16_t TimerPeriod1 = 600;
    std::int16_t TimerPeriod2 = 600;
    std::int16_t TimerPeriod3 = 600;
};
extern IdleSettings idleSettings;

// What the idle services remember between passes; zero at program start and not reset by
// InitToolkit.
struct IdleState {
    std::uint8_t lastHour = 0, lastMinute = 0, lastSecond = 0, lastHundredths = 0;
    bool SaverActive = false;
    std::uint16_t IdleSeconds = 0;
    std::uint8_t saverSteps = 0;
    std::int16_t timerCounters[3] = {0, 0, 0};
};
extern IdleState idleState;

struct ToolkitHooks {
    void (*TimerHook1)();
    void (*TimerHook2)();
    void (*TimerHook3)();
    void (*SaverStartHook)();
    void (*SaverStepHook)();
    void (*SaverStopHook)();
    // Fills the buffer (up to 255 characters) and returns true when it supplied a text.
    bool (*ValueHook)(std::string& buffer);
};
extern ToolkitHooks toolkitHooks;

// The defaults of the settings and of the seven hook slots (InitToolkit calls it).
void ResetIdleSettingsAndHooks();
