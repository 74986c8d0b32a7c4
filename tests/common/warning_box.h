// The program's warning box as a saved 80 x 25 screen shows it (cells of a character byte and an
// attribute byte): the title "Aviso" from column 7 of row 10 in white on cyan, the message lines
// from column 8 of row 13 on in white on red, and three rows below the last line the button
// "[ Ok ]" from column 35, its brackets white on red and its label, focused, red on light grey.
// Shared by the whole-program tests and the whole-program fuzz target (no test framework here).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/screen_text.h"

namespace testbox {

inline constexpr std::uint8_t TitleAttr = 0x3F, TextAttr = 0x4F, FocusAttr = 0x74;
inline constexpr int MessageColumn = 8, FirstMessageRow = 13, MessageWidth = 63, ButtonColumn = 35;
inline constexpr int MostLines = 5;

struct WarningBox {
    std::vector<std::string> lines;  // the message lines, without the blanks that pad them
    std::string fault;               // what is not drawn as the warning box draws it; empty when all is
};

// Message lines as ReadWarningBox gives them.
inline std::vector<std::string> Lines(std::initializer_list<std::string_view> texts) {
    return {texts.begin(), texts.end()};
}

// A warning box stands on the screen: its title, in its colour.
inline bool WarningBoxShown(const std::uint8_t* cells) {
    return testscreen::SavedScreenText(cells, 7, 10, 5) == "Aviso" &&
           testscreen::SavedScreenAttr(cells, 7, 10) == TitleAttr;
}

inline WarningBox ReadWarningBox(const std::uint8_t* cells) {
    using testscreen::SavedScreenAttr;
    using testscreen::SavedScreenText;
    WarningBox box;
    if (!WarningBoxShown(cells)) {
        box.fault = "no warning box: \"" + SavedScreenText(cells, 7, 10, 5) + "\" in the title's place";
        return box;
    }
    // The button's row tells how many lines the message has.
    int buttonRow = 0;
    for (int lines = 1; lines <= MostLines && buttonRow == 0; ++lines)
        if (SavedScreenText(cells, ButtonColumn, FirstMessageRow + lines + 2, 6) == "[ Ok ]")
            buttonRow = FirstMessageRow + lines + 2;
    if (buttonRow == 0) {
        box.fault = "no [ Ok ] button below the message";
        return box;
    }
    for (int row = FirstMessageRow; row < buttonRow - 2; ++row) {
        std::string line = SavedScreenText(cells, MessageColumn, row, MessageWidth);
        line.erase(line.find_last_not_of(' ') + 1);
        box.lines.push_back(line);
        if (SavedScreenAttr(cells, MessageColumn, row) != TextAttr)
            box.fault = "message line " + std::to_string(box.lines.size()) + " not in white on red";
    }
    if (SavedScreenAttr(cells, ButtonColumn, buttonRow) != TextAttr) box.fault = "button's bracket not in white on red";
    if (SavedScreenAttr(cells, ButtonColumn + 1, buttonRow) != FocusAttr) box.fault = "Ok not focused";
    return box;
}

}  // namespace testbox
