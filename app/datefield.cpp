/*
 * Edits a packed date in place as ten characters of overwritten text. The inner loop of EditDate
 * applies keys to the text until one ends the edit; the outer loop parses and validates the
 * result, and starts over while the date is refused. The caller's date is written only on the way
 * out, and the field is then redrawn from it through ShowDate.
 */
#include "app/datefield.h"

#include <string>

#include "platform/platform.h"

namespace {

constexpr std::int16_t DateTextLength = 10;

// A column beyond the reach of direct output draws nothing rather than wrapping onto the row.
std::uint8_t DrawColumn(std::uint16_t column) { return column > 255 ? 0 : static_cast<std::uint8_t>(column); }

// The separators "/" at positions 3 and 6 are stepped over in both directions.
std::int16_t StepLeft(std::int16_t position) {
    // Positions count from 1, so from 4 the cursor lands on 2, and from 7 on 5.
    if (position == 4 || position == 7) return static_cast<std::int16_t>(position - 2);
    return position > 1 ? static_cast<std::int16_t>(position - 1) : position;
}
std::int16_t StepRight(std::int16_t position) {
    if (position == 2 || position == 5) return static_cast<std::int16_t>(position + 2);
    return position < DateTextLength ? static_cast<std::int16_t>(position + 1) : position;
}

bool EndsEditing(KeyCode key) {
    return key == KeyEnter || key == KeyTab || key == KeyEsc || key == KeyUp || key == KeyPgUp || key == KeyDown ||
           key == KeyPgDn;
}

// The text of a date, always the 10 positions that the field edits.
std::string DateText(PackedDate date) {
    std::string text = FormatDate(date);
    // Padding or cutting to ten keeps every index position - 1 inside the text.
    text.resize(DateTextLength, '0');
    return text;
}
}  // namespace

void ShowDate(std::uint16_t column, std::uint8_t row, std::uint8_t attr, PackedDate date) {
    WriteAt(DrawColumn(column), row, FormatDate(date), attr);
}

KeyCode EditDate(std::uint16_t column, std::uint8_t row, Palette palette, PackedDate& date) {
    std::int16_t position = 1;
    PackedDate working = date;
    const CursorShape shapeOnEntry = GetCursorShape();
    SetCursorKind(1);
    const std::uint8_t editAttr = SchemeAttr(palette, RoleActive);

    KeyCode key = 0;
    for (;;) {
        // After a refusal the text is rebuilt from the parsed value, not from the characters
        // typed.
        std::string text = DateText(working);
        for (;;) {
            WriteAt(DrawColumn(column), row, text, editAttr);
            platform::GotoXY(column + position - 1, row);
            key = GetKey();
            if (key >= '0' && key <= '9') {
                text[static_cast<std::size_t>(position - 1)] = static_cast<char>(key);
                ++position;
                if (position == 3 || position == 6) ++position;
                if (position > DateTextLength) {
                    // Typing at position 10 moves to 11, past the text, so the edit ends as if by
                    // Enter.
                    key = KeyEnter;
                    break;
                }
            } else if (key == KeyBackspace) {
                // Moves first, then clears: from 4 it zeroes position 2, and at 1 it zeroes
                // position 1 itself.
                position = StepLeft(position);
                text[static_cast<std::size_t>(position - 1)] = '0';
            } else if (key == KeyDel) {
                text[static_cast<std::size_t>(position - 1)] = '0';
            } else if (key == KeyLeft) {
                position = StepLeft(position);
            } else if (key == KeyRight) {
                position = StepRight(position);
            } else if (EndsEditing(key)) {
                break;
            }
        }
        if (key == KeyEsc) {
            // Esc skips validation and drops the edits; a date of 0 becomes today's.
            if (date == 0) date = Today();
            break;
        }
        working = ParseDate(text);
        const std::int16_t fault = ValidateDate(working);
        if (fault <= 0) {
            date = working;
            break;
        }
        // An impossible date is not stored: editing resumes on its faulty day or month.
        position = fault;
    }
    ShowDate(column, row, SchemeAttr(palette, RoleNormal), date);
    SetCursorShape(shapeOnEntry);
    return key;
}
