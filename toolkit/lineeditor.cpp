#include "toolkit/lineeditor.h"

#include <algorithm>

#include "platform/platform.h"

const std::array<KeyCode, 7> FieldMoveKeys = {KeyLeft, KeyRight, KeyEnd, KeyHome, KeyBackspace, KeyIns, KeyDel};

namespace {
// The keys that end editing, given as inclusive ranges of codes.
constexpr std::pair<KeyCode, KeyCode> ExitKeyRanges[] = {
    {1, 7},     {9, 27},    {127, 127}, {271, 271},              // control characters without Backspace, Shift-Tab
    {272, 281}, {286, 288}, {290, 294}, {298, 298}, {300, 306},  // Alt with a letter; Alt-F is absent
    {315, 324},                                                  // F1 to F10
    {328, 329}, {336, 337},                                      // Up, PgUp, Down, PgDn
    {340, 369},                                                  // Shift, Ctrl and Alt with F1 to F10
    {371, 375}, {388, 388},                                      // Ctrl with Left, Right, End, PgDn, Home, PgUp
};

constexpr std::array<KeyCode, 104> ExitKeysFromRanges() {
    std::array<KeyCode, 104> keys{};
    std::size_t n = 0;
    for (const auto& [low, high] : ExitKeyRanges)
        for (int k = low; k <= high; ++k) keys[n++] = static_cast<KeyCode>(k);
    if (n != keys.size()) throw "the exit keys must number 104";
    return keys;
}

constexpr std::size_t MaxTextLength = 255;


template <std::size_t N>
bool IsIn(const std::array<KeyCode, N>& keys, KeyCode key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::uint8_t CellCount(int width) { return static_cast<std::uint8_t>(std::clamp(width, 0, 255)); }

// Asks the application's value hook for a text; true when it supplied one.
bool SuppliedValue(std::string& value) {
    std::string buffer;
    if (!toolkitHooks.ValueHook(buffer)) return false;
    value = buffer.substr(0, MaxTextLength);
    return true;
}

// The field's cells blanked, then the text written over them, in one attribute.
void ShowField(std::uint8_t column, std::uint8_t row, int width, std::string_view text, std::uint8_t attr) {
    FillAt(column, row, CellCount(width), ' ', attr);
    WriteAt(column, row, text, attr);
}

// The line editor's working state. Positions in the text count from 1: pos is the cursor's, and
// may stand just after the last character; first is the one shown in the field's first cell.
struct LineEdit {
    std::string text;
    int width = 0;  // cells
    int pos = 1;
    int first = 1;
    bool insert = true;
    bool replaceFirst = false;  // the next character typed replaces the whole text
    bool changed = false;
};

int Length(const LineEdit& edit) { return static_cast<int>(edit.text.size()); }

// The first character typed after replaceFirst empties the text before it is applied.
void MarkEdit(LineEdit& edit) {
    edit.changed = true;
    if (!edit.replaceFirst) return;
    edit.text.clear();
    edit.pos = 1;
    edit.first = 1;
}

void MoveLeft(LineEdit& edit) {
    if (edit.pos > edit.first) {
        --edit.pos;
    } else if (edit.first > 1) {
        --edit.first;
        --edit.pos;
    }
}

void MoveRight(LineEdit& edit) {
    if (edit.pos >= Length(edit) + 1) return;
    if (edit.pos < edit.first + edit.width) {
        ++edit.pos;
    } else if (edit.pos + 1 < 256) {
        ++edit.pos;
        ++edit.first;
    }
}

void MoveToEnd(LineEdit& edit) {
    edit.pos = Length(edit) + 1;
    edit.first = edit.pos > edit.width ? edit.pos - edit.width : 1;
}

void MoveToStart(LineEdit& edit) {
    edit.first = 1;
    edit.pos = 1;
}

void DeleteBefore(LineEdit& edit) {
    MarkEdit(edit);
    if (edit.pos <= 1) return;
    --edit.pos;
    edit.text.erase(static_cast<std::size_t>(edit.pos - 1), 1);
    if (edit.pos < edit.first) --edit.first;
}

void DeleteAt(LineEdit& edit) {
    MarkEdit(edit);
    if (edit.pos <= Length(edit)) edit.text.erase(static_cast<std::size_t>(edit.pos - 1), 1);
}

void Type(LineEdit& edit, char c) {
    MarkEdit(edit);
    // Beyond position 254 a typed character is dropped.
    if (edit.pos + 1 >= 256) return;
    const auto at = static_cast<std::size_t>(edit.pos - 1);
    if (edit.insert) {
        edit.text.insert(at, 1, c);
        if (edit.text.size() > MaxTextLength) edit.text.pop_back();
    } else if (at < edit.text.size()) {
        edit.text[at] = c;
    } else {
        edit.text.push_back(c);
    }
    ++edit.pos;
    if (edit.pos > edit.first + edit.width) ++edit.first;
}

void ApplyKey(LineEdit& edit, KeyCode key) {
    // A move key ends replaceFirst before it acts, so Backspace and Del edit the text that is
    // there; only a typed character replaces the whole text.
    if (IsIn(FieldMoveKeys, key)) edit.replaceFirst = false;
    switch (key) {
        case KeyLeft: MoveLeft(edit); break;
        case KeyRight: MoveRight(edit); break;
        case KeyBackspace: DeleteBefore(edit); break;
        case KeyDel: DeleteAt(edit); break;
        case KeyEnd: MoveToEnd(edit); break;
        case KeyHome: MoveToStart(edit); break;
        case KeyIns: edit.insert = !edit.insert; break;
        // The supplied text replaces the working copy; the cursor keeps its place.
        case KeyCtrlF5: SuppliedValue(edit.text); break;
        default:
            if (key >= 32 && key <= 255) Type(edit, static_cast<char>(key));
            break;
    }
    // Whatever the key, the next character no longer replaces the whole text.
    edit.replaceFirst = false;
}

// The visible part of the text in the field, the cursor in the shape of the mode at its place.
void DrawLine(const LineEdit& edit, std::uint8_t column, std::uint8_t row, std::uint8_t attr) {
    SetCursorKind(edit.insert ? 1 : 2);
    const auto from = static_cast<std::size_t>(edit.first - 1);
    const std::string_view shown =
        from < edit.text.size() ? std::string_view(edit.text).substr(from, CellCount(edit.width)) : std::string_view();
    ShowField(column, row, edit.width, shown, attr);
    platform::GotoXY(column + edit.pos - edit.first, row);
}
}  // namespace

const std::array<KeyCode, 104> FieldExitKeys = ExitKeysFromRanges();

KeyCode EditLine(std::string& text, std::uint8_t column, std::uint8_t row, std::int16_t width, Palette palette,
                 EditLineStart start) {
    LineEdit edit;
    edit.text = text.substr(0, MaxTextLength);
    // A negative width counts as a field of no cells, which keeps pos at first or beyond.
    edit.width = std::max<int>(width, 0);
    edit.pos = static_cast<int>(edit.text.size()) + 1;
    edit.first = edit.pos > edit.width ? edit.pos - edit.width : 1;
    edit.replaceFirst = start.replaceFirst;
    edit.changed = start.changed;
    const CursorShape entryShape = GetCursorShape();
    const std::uint8_t attr = SchemeAttr(palette, RoleActive);

    KeyCode key = 0;
    do {
        DrawLine(edit, column, row, attr);
        key = GetKey();
        ApplyKey(edit, key);
    } while (!IsIn(FieldExitKeys, key));

    SetCursorShape(entryShape);
    text = edit.text;
    return edit.changed ? static_cast<KeyCode>(key | TextChangedFlag) : key;
}

KeyCode EditField(std::string& text, std::uint8_t column, std::uint8_t row, std::uint16_t widthAndAlignment,
                  Palette palette) {
    const CursorShape entryShape = GetCursorShape();
    const std::uint8_t editAttr = SchemeAttr(palette, RoleActive);
    const std::uint8_t viewAttr = SchemeAttr(palette, RoleNormal);
    SetCursorKind(0);

    const int width = widthAndAlignment & 0xFF;
    std::string t = text.substr(0, MaxTextLength);
    ShowField(column, row, width, PadText(t, widthAndAlignment), editAttr);

    KeyCode key = GetKey();
    // A supplied value opens the editor on it, as Backspace would open it on the field's text.
    if (key == KeyCtrlF5 && SuppliedValue(t)) key = KeyBackspace;

    if (IsIn(FieldExitKeys, key) || key == KeyLeft || key == KeyRight) {
        // The field ends with its first key, unedited.
    } else if (IsIn(FieldMoveKeys, key)) {
        // The first key only opens the editor; it is not applied to the text.
        key = EditLine(t, column, row, static_cast<std::int16_t>(width), palette,
                       {.replaceFirst = false, .changed = false});
    } else {
        // Any other first key becomes the whole text, and editing goes on after it.
        t = std::string(1, static_cast<char>(key & 0xFF));
        key = EditLine(t, column, row, static_cast<std::int16_t>(width), palette,
                       {.replaceFirst = false, .changed = true});
    }

    ShowField(column, row, width, PadText(t, widthAndAlignment), viewAttr);
    if ((key & 0x1FF) != KeyEsc) text = t;
    SetCursorShape(entryShape);
    return key;
}

std::string PadText(std::string_view text, std::uint16_t widthAndAlignment) {
    const std::size_t width = widthAndAlignment & 0xFF;
    const auto alignment = static_cast<std::int8_t>(widthAndAlignment >> 8);
    if (text.size() >= width) return std::string(text.substr(0, width));
    const std::size_t blanks = width - text.size();
    std::size_t before = 0;
    if (alignment == 1) before = blanks;
    else if (alignment >= 2) before = blanks / 2;
    return std::string(before, ' ') + std::string(text) + std::string(blanks - before, ' ');
}
