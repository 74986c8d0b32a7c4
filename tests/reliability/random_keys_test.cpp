// The whole program under random keys: every key code from 1 to 1FFh, weighted towards the keys
// the form and the menu use, through complete runs on the memory machine. After every key the
// output window and the cursor lie within the screen; a run that Sair ends is started again;
// every run gives back its windows and the cursor shape and leaves a log of whole header lines
// and entries, each entry with the model's results for its position and date. VORT_RANDOM_KEYS
// sets the number of keys (300000), VORT_RANDOM_STREAM the random stream.
#include <cstdlib>
#include <iostream>
#include <random>

#include <sys/stat.h>

#include "../app/app_fixture.h"
#include "app/flow.h"
#include "tests/common/log_text.h"
#include "tests/common/program_screen.h"

namespace apptest {
namespace {

constexpr std::uint16_t HighestKeyCode = 0x1FF;

// The keys a user of the form and the menu presses, each as likely as the others.
constexpr std::uint16_t FormKeys[] = {'0',   '1', '2',  '3', '4',       '5',  '6',  '7',  '8',  '9', '-',  '.',
                                      Enter, Up,  Down, Esc, Backspace, AltN, AltA, AltI, AltS, Tab, CtrlX};

constexpr int EndingKeysAllowed = 200;

struct Stuck {};

struct RandomRun {
    std::mt19937 random;
    long budget = 0;
    long delivered = 0;
    int endingKeys = 0;
    std::string fault;  // the first broken rule, with the key count at which it broke
    long logSize = 0;
    int entries = 0;  // accepted observations, seen as the log growing by more than a header
} run;

long EnvironmentNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

std::uint16_t RandomKey() {
    if (std::uniform_int_distribution<int>(0, 9)(run.random) < 7)
        return FormKeys[std::uniform_int_distribution<std::size_t>(0, std::size(FormKeys) - 1)(run.random)];
    return static_cast<std::uint16_t>(std::uniform_int_distribution<int>(1, HighestKeyCode)(run.random));
}

int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(run.random); }

std::string TwoDigits(int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// Now and then a value a user would type: a position within the limits or just beyond, or a
// date within the model's years, so that observations are accepted, logged and printed too.
std::string TypedValue() {
    switch (Between(0, 2)) {
        case 0: return (Between(0, 1) ? "-" : "") + std::to_string(Between(0, 40)) + "." + TwoDigits(Between(0, 59));
        case 1: return std::to_string(Between(15, 80)) + "." + TwoDigits(Between(0, 59));
        default: return TwoDigits(Between(1, 28)) + TwoDigits(Between(1, 12)) + std::to_string(Between(1989, 2001));
    }
}

void CountEntries() {
    struct stat st {};
    const long size = ::stat("VORT.OUT", &st) == 0 ? static_cast<long>(st.st_size) : 0;
    if (size - run.logSize > 44) ++run.entries;
    run.logSize = size;
}

// Once the random keys are used up: the keys that lead from where the program waits towards
// Sair.
void PushEndingKeys() {
    if (++run.endingKeys > EndingKeysAllowed) throw Stuck{};
    testprogram::PushKeysTowardsSair();
}

// Runs whenever the program waits for a key: checks the screen's bounds, then gives it the
// next key.
void CheckAndFeed() {
    const platform::WindowCorners w = platform::GetWindowCorners();
    const bool windowInside =
        w.left <= w.right && w.top <= w.bottom && w.right < platform::MaxColumns && w.bottom < platform::MaxRows;
    const bool cursorInside = platform::WhereX() >= 1 && platform::WhereX() <= w.right - w.left + 1 &&
                              platform::WhereY() >= 1 && platform::WhereY() <= w.bottom - w.top + 1;
    if (run.fault.empty() && !(windowInside && cursorInside))
        run.fault = "output window or cursor outside the screen after key " + std::to_string(run.delivered);
    CountEntries();
    if (run.delivered < run.budget && Between(0, 49) == 0) {
        const std::string typed = TypedValue();
        run.delivered += static_cast<long>(typed.size());
        memory::PushText(typed);
        memory::PushKey(Enter);
    } else if (run.delivered < run.budget) {
        ++run.delivered;
        memory::PushKey(RandomKey());
    } else {
        PushEndingKeys();
    }
}

class RandomKeysTest : public AppTest {};

TEST_F(RandomKeysTest, WholeProgramSurvivesRandomKeys) {
    const long stream = EnvironmentNumber("VORT_RANDOM_STREAM", 1998);
    run = RandomRun{};
    run.random = std::mt19937(static_cast<std::mt19937::result_type>(stream));
    run.budget = EnvironmentNumber("VORT_RANDOM_KEYS", 300000);

    int runs = 0, prints = 0;
    for (bool ending = false; !ending;) {
        memory::Reset();
        programState = ProgramState{};
        run.logSize = 0;
        memory::SetKeyObserver(CheckAndFeed);
        ASSERT_NO_THROW(RunVort()) << "the run did not come back to the menu to end, stream " << stream;
        ending = run.delivered >= run.budget;
        ++runs;
        prints += memory::PrintJobs();
        ASSERT_EQ(run.fault, "") << "stream " << stream;
        ASSERT_EQ(platform::HeapInUse(), 0u) << "run " << runs << " left windows open, stream " << stream;
        ASSERT_EQ(platform::GetCursorShapeValue(), 0x0607) << "run " << runs << ", stream " << stream;
        const std::string log = ReadFile("VORT.OUT");
        ASSERT_EQ(testlog::LogFault(log), "") << "after run " << runs << ", stream " << stream;
        ASSERT_EQ(testlog::EntryResultsFault(log), "") << "after run " << runs << ", stream " << stream;
    }
    memory::SetKeyObserver(nullptr);
    std::cout << "random keys: " << run.delivered << " keys, stream " << stream << ", " << runs << " runs, " << prints
              << " prints, " << run.entries << " observations logged\n";
}

}  // namespace
}  // namespace apptest
