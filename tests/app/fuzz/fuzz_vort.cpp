// The whole program under what a terminal may send: the input's bytes go through the key
// decoder as the terminal backend's would (a byte FFh stands for the terminal falling quiet),
// and the keys drive complete runs of the program on the memory machine, with its clock, its
// printer (working or failing, chosen by the first byte) and its files in a temporary folder.
// When the keys are used up, the keys towards Sair end the run; a run that Sair ends early is
// started again with the keys left. After every run: no window is left open, the cursor shape is
// given back, the log holds only whole headers and entries, and every entry's results are the
// model's for its logged position and date. A run that never comes back to Sair is a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/flow.h"
#include "app/programstate.h"
#include "platform/memory/memory.h"
#include "platform/platform.h"
#include "platform/terminal/keydecode.h"
#include "tests/common/log_text.h"
#include "tests/common/program_screen.h"
#include "tests/common/temp_folder.h"

namespace mem = platform::memory;

namespace {

constexpr int RunsAllowed = 16;
constexpr int EndingKeysAllowed = 200;

std::vector<std::uint16_t> keys;
std::size_t nextKey = 0;
int endingKeys = 0;

// Says what broke, with the screen as the program left it, and ends the run as a finding.
void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_vort: %s\n", what.c_str());
    for (int row = 1; row <= platform::MaxRows; ++row)
        std::fprintf(stderr, "%2d|%s|\n", row, platform::Cp850ToUtf8(mem::RowText(row)).c_str());
    std::abort();
}

// A key event as the program reads it: its character, or 256 + its scan code.
std::uint16_t KeyCodeOf(const platform::KeyEvent& key) {
    return key.charCode != 0 ? key.charCode : static_cast<std::uint16_t>(256 + key.scanCode);
}

// Runs whenever the program waits for a key and none is queued: the next decoded key, then
// the keys towards Sair.
void FeedKey() {
    if (nextKey < keys.size()) return mem::PushKey(keys[nextKey++]);
    if (++endingKeys > EndingKeysAllowed) Fail("the program does not come back to Sair");
    testprogram::PushKeysTowardsSair();
}

std::string ReadLog() {
    std::ifstream in("VORT.OUT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static testfiles::TemporaryFolder folder("vort-fuzz");
    std::filesystem::current_path(folder.path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    constexpr mem::PrinterMode Printers[] = {mem::PrinterMode::Works, mem::PrinterMode::CannotStart,
                                             mem::PrinterMode::WriteFails, mem::PrinterMode::Refuses};
    const mem::PrinterMode printer = Printers[data[0] % std::size(Printers)];

    std::vector<platform::KeyEvent> events;
    platform::KeyDecoder decoder;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF) platform::KeyDecoderQuiet(decoder, events);
        else platform::KeyDecoderFeed(decoder, data[i], events);
    }
    platform::KeyDecoderQuiet(decoder, events);
    keys.clear();
    for (const auto& event : events) keys.push_back(KeyCodeOf(event));
    nextKey = 0;

    std::error_code ignored;
    std::filesystem::remove("VORT.OUT", ignored);
    std::filesystem::remove("VORT.SCR", ignored);
    for (int run = 1; run == 1 || nextKey < keys.size(); ++run) {
        if (run > RunsAllowed) break;
        mem::Reset();
        mem::SetPrinter(printer);
        programState = ProgramState{};
        endingKeys = 0;
        mem::SetKeyObserver(FeedKey);
        RunVort();
        if (platform::HeapInUse() != 0) Fail("a run left windows open");
        if (platform::GetCursorShapeValue() != 0x0607) Fail("a run did not give the cursor shape back");
        const std::string log = ReadLog();
        if (const std::string fault = testlog::LogFault(log); !fault.empty()) Fail(fault);
        if (const std::string fault = testlog::EntryResultsFault(log); !fault.empty()) Fail(fault);
    }
    mem::SetKeyObserver(nullptr);
    return 0;
}
