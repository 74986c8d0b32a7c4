// Reading the program's state off the memory machine's screen, and the keys that lead from
// wherever it waits towards Sair. Shared by the whole-program tests and the whole-program fuzz
// target (no test framework here).
#pragma once

#include <cstdint>
#include <string>

#include "platform/memory/memory.h"
#include "platform/platform.h"
#include "tests/common/keys.h"
#include "tests/common/warning_box.h"

namespace testprogram {

// The main window's interior starts at screen column 11, row 12.
constexpr int ScreenColumnOf(int interiorColumn) { return 10 + interiorColumn; }
constexpr int ScreenRowOf(int interiorRow) { return 11 + interiorRow; }

// An entry field while it is edited: white on black, the form palette's active colour.
inline constexpr std::uint8_t ActiveFieldAttr = 0x0F;

// The field (1 latitude, 2 longitude, 3 date) that is waiting for keys, 0 when none is: the one
// drawn in the active colour.
inline int ActiveField() {
    for (int field = 1; field <= 3; ++field)
        if (platform::memory::AttrAt(ScreenColumnOf(15), ScreenRowOf(field + 1)) == ActiveFieldAttr) return field;
    return 0;
}

// A message box waits for its answer: one of the program's warnings, drawn whole with their
// button focused (text typed into a field may read "[ Ok ]", but not in the box's place and
// colours), or the box that tells what the spooler did with a printout, titled "Mensagem" in the
// warning's place, its "[ Ok ]" below.
inline bool MessageBoxShown() {
    const std::uint8_t* cells = platform::ScreenMemory();
    if (testbox::ReadWarningBox(cells).fault.empty()) return true;
    if (testscreen::SavedScreenText(cells, 7, 10, 8) != "Mensagem") return false;
    for (int row = testbox::FirstMessageRow + 1; row <= testbox::FirstMessageRow + testbox::MostLines + 2; ++row)
        if (testscreen::SavedScreenText(cells, testbox::ButtonColumn, row, 6) == "[ Ok ]") return true;
    return false;
}

// One step from where the program waits towards Sair: a box is answered, the date field gets
// a date within the limits (Backspace runs back to its first digit, and the eighth digit ends
// it), a number field is left with Esc, and the menu is ended with Sair; before the main screen,
// Enter ends the announcement.
inline void PushKeysTowardsSair() {
    namespace memory = platform::memory;
    if (MessageBoxShown()) return memory::PushKey(testkeys::Enter);
    switch (ActiveField()) {
        case 1:
        case 2: return memory::PushKey(testkeys::Esc);
        case 3:
            for (int i = 0; i < 10; ++i) memory::PushKey(testkeys::Backspace);
            return memory::PushText("01011995");
        default: return memory::PushKey(platform::HeapInUse() > 0 ? testkeys::AltS : testkeys::Enter);
    }
}

}  // namespace testprogram
