// Keys and the idle services on the memory clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/keyboard.h"
#include "toolkit_fixture.h"

namespace {
using namespace toolkit_test;

// What the hooks saw: the clock's hundredths at each call.
std::vector<long> starts, steps, stops, timer1, timer2;

class KeyboardTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        idleState = IdleState{};
        for (auto* v : {&starts, &steps, &stops, &timer1, &timer2}) v->clear();
        toolkitHooks.SaverStartHook = [] { starts.push_back(mem::ElapsedHundredths()); };
        toolkitHooks.SaverStepHook = [] { steps.push_back(mem::ElapsedHundredths()); };
        toolkitHooks.SaverStopHook = [] { stops.push_back(mem::ElapsedHundredths()); };
        toolkitHooks.TimerHook1 = [] { timer1.push_back(mem::ElapsedHundredths()); };
        toolkitHooks.TimerHook2 = [] { timer2.push_back(mem::ElapsedHundredths()); };
    }
};

TEST_F(KeyboardTest, KeyCodesOfCharactersAndExtendedKeys) {
    const KeyCode keys[] = {328, 336, 331, 333, 339, 329, 337, 27, 13, 24, 8, 'a', 0xC6, 286, 354};
    for (KeyCode k : keys) mem::PushKey(k);
    for (KeyCode k : keys) EXPECT_EQ(GetKey(), k);
    EXPECT_EQ(PollKey(), 0);
    EXPECT_EQ(mem::ElapsedHundredths(), 0);  // no key waiting is answered at once
}

TEST_F(KeyboardTest, AltLetter) {
    const struct {
        KeyCode key;
        char letter;
    } cases[] = {{286, 'A'}, {300, 'Z'}, {272, 'Q'}, {304, 'B'}, {306, 'M'}, {97, 0},
                 {65, 0},    {315, 0},   {376, 0},   {289, 'F'}, {0x21E, 0}, {0x11E, 'A'}};
    for (const auto& c : cases) EXPECT_EQ(AltLetter(c.key), c.letter) << c.key;
}

TEST_F(KeyboardTest, SaverStartsInThe61stSecondAndEatsTheKeyThatEndsIt) {
    const struct {
        int pause;
        KeyCode returned;
        std::size_t starts;
    } cases[] = {{5999, 'a', 0}, {6099, 'a', 0}, {6100, 'b', 1}, {7000, 'b', 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pause);
        SetUp();
        idleSettings.SaverEnabled = true;
        mem::PushPause(c.pause);
        mem::PushKeys({'a', 'b'});
        EXPECT_EQ(GetKey(), c.returned);
        ASSERT_EQ(starts.size(), c.starts);
        EXPECT_EQ(stops.size(), c.starts);
        if (c.starts) {
            EXPECT_EQ(starts[0], 6100);
        }
    }
    // While the saver runs a step is due every 16 changes of the hundredths.
    ASSERT_EQ(steps.size(), 56u);
    EXPECT_EQ(steps.front(), 6116);
    EXPECT_EQ(steps.back(), 6100 + 56 * 16);
    // A key restarts the idle count: two waits of 50 seconds start nothing.
    SetUp();
    idleSettings.SaverEnabled = true;
    mem::PushPause(5000);
    mem::PushKey('c');
    mem::PushPause(5000);
    mem::PushKey('d');
    EXPECT_EQ(GetKey(), 'c');
    EXPECT_EQ(GetKey(), 'd');
    EXPECT_TRUE(starts.empty());
}

TEST_F(KeyboardTest, SaverStaysOffByDefault) {
    mem::PushPause(20000);
    mem::PushKey('a');
    EXPECT_EQ(GetKey(), 'a');
    EXPECT_TRUE(starts.empty());
}

TEST_F(KeyboardTest, TimerHooksRunAfterTheirPeriods) {
    idleSettings.TimerPeriod2 = 9;
    mem::PushPause(120200);
    mem::PushKey('a');
    EXPECT_EQ(GetKey(), 'a');
    EXPECT_EQ(timer1, (std::vector<long>{60100, 120200}));
    ASSERT_EQ(timer2.size(), 1202u / 10);
    EXPECT_EQ(timer2[0], 1000);
}

TEST_F(KeyboardTest, ClockDrawsEightCellsAtItsOffset) {
    idleSettings.ClockEnabled = true;
    mem::SetTime({12, 34, 56, 0});
    PatternScreen();
    platform::SetWindow(20, 10, 30, 12);  // the clock ignores the output window
    const Snapshot before = Snapshot::Take();
    mem::PushPause(150);
    mem::PushKey('a');
    EXPECT_EQ(GetKey(), 'a');
    EXPECT_EQ(mem::TextAt(72, 4, 8), "12:34:57");
    for (int x = 72; x < 80; ++x) EXPECT_EQ(mem::AttrAt(x, 4), 0x0F);
    Snapshot after = Snapshot::Take();
    for (int i = 0; i < 16; ++i)
        after.cells[622 + static_cast<std::size_t>(i)] = before.cells[622 + static_cast<std::size_t>(i)];
    ExpectSame(before, after);
}

// The key wait sleeps until a pass can act: with nothing to do it wakes only for the key; the
// clock and the saver's count wake it once a second, the running saver each hundredth.
TEST_F(KeyboardTest, KeyWaitWakesOnlyWhenAPassCanAct) {
    ResetIdleSettingsAndHooks();
    mem::PushPause(20000);
    mem::PushKey('a');
    EXPECT_EQ(GetKey(), 'a');
    EXPECT_EQ(mem::Wakeups(), 1);

    const struct {
        const char* what;
        bool clock, saver, timerHook;
        int pause;
        long wakeups;
    } cases[] = {
        {"clock", true, false, false, 300, 3},
        {"timer hook", false, false, true, 300, 3},
        {"saver counting", false, true, false, 6000, 60},
        // 61 seconds to start the saver, then a wake-up at each of the 300 hundredths it runs
        {"saver running", false, true, false, 6400, 61 + 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ResetIdleSettingsAndHooks();
        idleSettings.ClockEnabled = c.clock;
        idleSettings.SaverEnabled = c.saver;
        if (c.timerHook) toolkitHooks.TimerHook3 = [] {};
        mem::PushPause(c.pause);
        mem::PushKeys({'a', 'b'});
        EXPECT_EQ(GetKey(), c.saver && c.pause > 6100 ? 'b' : 'a');
        EXPECT_EQ(mem::Wakeups(), c.wakeups);
    }
}

// The clock is drawn once at each new second, with that second.
TEST_F(KeyboardTest, ClockIsDrawnOnceASecond) {
    static std::vector<std::string> seen;
    seen.clear();
    idleSettings.ClockEnabled = true;
    idleSettings.TimerPeriod1 = 0;  // a timer hook every second, run just before the clock
    toolkitHooks.TimerHook1 = [] { seen.push_back(mem::TextAt(72, 4, 8)); };
    mem::SetTime({23, 59, 57, 40});
    mem::PushPause(400);
    mem::PushKey('a');
    EXPECT_EQ(GetKey(), 'a');
    // The first pass sees a second of its own; then one draw at each change of the second.
    EXPECT_EQ(seen, (std::vector<std::string>{"        ", "23:59:57", "23:59:58", "23:59:59", "00:00:00"}));
    EXPECT_EQ(mem::TextAt(72, 4, 8), "00:00:01");
}

// A key wait that wakes late (a busy or stopped machine) catches up on every pass it slept
// through: the saver starts in the 61st second and steps every 16 changes of the hundredths, a
// timer runs every 10th second, exactly as when every pass ran.
TEST_F(KeyboardTest, LateWakeUpsMissNoPass) {
    for (int late : {0, 7, 99, 250, 1000}) {
        SCOPED_TRACE(late);
        SetUp();
        mem::SetLateWakeUps(late);
        idleSettings.SaverEnabled = true;
        idleSettings.TimerPeriod2 = 9;
        mem::PushPause(7000);
        mem::PushKeys({'a', 'b'});
        EXPECT_EQ(GetKey(), 'b');
        EXPECT_EQ(starts.size(), 1u);
        EXPECT_EQ(steps.size(), (7000u - 6100u) / 16u);
        EXPECT_EQ(timer2.size(), 6u);  // seconds 10 to 60; the timers stand still while the saver runs
        EXPECT_TRUE(timer1.empty());
        EXPECT_EQ(stops.size(), 1u);
        if (late == 0) {
            EXPECT_EQ(steps.back(), 6100 + 56 * 16);
        }
    }
    // A whole day without a key, waking only for it, counts every second once.
    SetUp();
    ResetIdleSettingsAndHooks();
    mem::PushPause(120100);
    mem::PushKey('a');
    EXPECT_EQ(GetKey(), 'a');
    toolkitHooks.TimerHook1 = [] { timer1.push_back(mem::ElapsedHundredths()); };
    mem::PushPause(100);
    mem::PushKey('b');
    EXPECT_EQ(GetKey(), 'b');
    // 1201 seconds of the first wait and one of the second: the hook runs at the 1202nd.
    EXPECT_EQ(timer1, (std::vector<long>{120200}));
}

}  // namespace
