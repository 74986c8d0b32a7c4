// What the program's tests share: a fresh machine in a fresh temporary folder, the keys of a
// session, and reading the form back from the screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "app/programstate.h"
#include "platform/cp850.h"
#include "platform/memory/memory.h"
#include "session_keys.h"
#include "tests/common/log_text.h"
#include "tests/common/program_screen.h"
#include "tests/common/screen_text.h"
#include "tests/common/temp_folder.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

namespace apptest {

namespace memory = platform::memory;

using testprogram::ActiveField;
using testprogram::ScreenColumnOf;
using testprogram::ScreenRowOf;

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

inline void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

// Text of the form at an interior position.
inline std::string FormText(int column, int row, int count) {
    return memory::TextAt(ScreenColumnOf(column), ScreenRowOf(row), count);
}

// The screen as it was at the last pause of a key wait (PushPause of a second or more before
// a key), taken by the toolkit's first timer hook once ArmSnapshots has set it after the toolkit
// started. It shows what a message box said while it waited for its answer.
inline std::array<std::uint8_t, 80 * 25 * 2> snapshot{};
inline void TakeSnapshot() { std::copy_n(platform::ScreenMemory(), snapshot.size(), snapshot.begin()); }
inline void ArmSnapshots() {
    snapshot.fill(0);
    idleSettings.TimerPeriod1 = 0;
    toolkitHooks.TimerHook1 = TakeSnapshot;
}
inline std::string SnapshotText(int column, int row, int count) {
    return testscreen::SavedScreenText(snapshot.data(), column, row, count);
}
inline std::uint8_t SnapshotAttr(int column, int row) {
    return testscreen::SavedScreenAttr(snapshot.data(), column, row);
}
// The colours of a warning box: title white on cyan, message white on red.
constexpr std::uint8_t WarningTitleAttr = 0x3F, WarningTextAttr = 0x4F;
constexpr int SnapshotPause = 100;

// The banner's five rows, as the program's first screen rows show them for the whole run.
inline constexpr std::array<std::string_view, 5> BannerTexts = {
    "VORT - Cálculo da Declinação Magnética no Brasil - Edição 1.0"_cp850,   "Publicação do Núcleo Agulha Sul"_cp850,
    "Autoria: Equipe de Geomagnetismo do Núcleo Agulha Sul"_cp850,           "",
    "Use-o para cálculos da declinação entre 31/12/1989 e 30/12/2000"_cp850,
};

// Each test runs on a fresh machine in a fresh temporary folder that is its current folder.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        memory::Reset();
        programState = ProgramState{};
        temporary_.emplace("vort-app");
        folder_ = temporary_->path();
        current_.emplace(folder_);
    }
    void TearDown() override {
        current_.reset();
        temporary_.reset();
    }

    std::filesystem::path folder_;

  private:
    std::optional<testfiles::TemporaryFolder> temporary_;
    std::optional<testfiles::CurrentFolder> current_;
};

}  // namespace apptest
