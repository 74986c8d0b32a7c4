// What the program's tests share: a fresh machine in a fresh temporary folder, the keys of a
// session, and reading the form back from the screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/programstate.h"
#include "platform/cp850.h"
#include "platform/memory/memory.h"
#include "session_keys.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

namespace apptest {

namespace memory = platform::memory;

// The main window's interior starts at screen column 11, row 12.
constexpr int ScreenColumnOf(int interiorColumn) { return 10 + interiorColumn; }
constexpr int ScreenRowOf(int interiorRow) { return 11 + interiorRow; }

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

// The field (1 latitude, 2 longitude, 3 date) that is waiting for keys, 0 when none is: the one
// drawn in the active colour of the form's palette.
inline int ActiveField() {
    const std::uint8_t active = SchemeAttr(3, RoleActive);
    for (int field = 1; field <= 3; ++field)
        if (memory::AttrAt(ScreenColumnOf(15), ScreenRowOf(field + 1)) == active) return field;
    return 0;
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
    std::string s;
    for (int i = 0; i < count; ++i)
        s.push_back(static_cast<char>(snapshot[static_cast<std::size_t>(((row - 1) * 80 + column - 1 + i) * 2)]));
    return s;
}
constexpr int SnapshotPause = 100;

// Each test runs on a fresh machine in a fresh temporary folder that is its current folder.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        memory::Reset();
        programState = ProgramState{};
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vort-app-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

}  // namespace apptest
