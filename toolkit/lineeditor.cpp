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
}  // namespace

const std::array<KeyCode, 104> FieldExitKeys = ExitKeysFromRanges();

KeyCode EditLine(std::string& text, std::uint8_t column, std::uint8_t row, std::int16_t width, Palette palette,
                 EditLineStart start) {
    bool replaceFirst = start.replaceFirst;
    bool changed = start.changed;
    std::string s = text.substr(0, MaxTextLength);
    const CursorShape entryShape = GetCursorShape();
    const std::uint8_t attr = SchemeAttr(palette, RoleActive);

    // A negative width counts as a field of no cells, which keeps pos at first or beyond.
    width = std::max<std::int16_t>(width, 0);
    // Indices into s count from 1; pos may stand just after the last character.
    int pos = static_cast<int>(s.size()) + 1;
    int first = pos > width ? pos - width : 1;
    bool insert = true;

    // The first character typed after replaceFirst empties the text before it is applied.
    auto markEdit = [&] {
        changed = true;
        if (replaceFirst) {
            s.clear();
            pos = 1;
            first = 1;
        }
    };

    KeyCode key;
    for (;;) {
        SetCursorKind(insert ? 1 : 2);
        const auto from = static_cast<std::size_t>(first - 1);
        ShowField(column, row, width,
                  from < s.size() ? std::string_view(s).substr(from, CellCount(width)) : std::string_view(), attr);
        platform::GotoXY(column + pos - first, row);

        key = GetKey();
        // A move key ends replaceFirst before it acts, so Backspace and Del edit the text
        // that is there; only a typed character replaces the whole text.
        if (IsIn(FieldMoveKeys, key)) replaceFirst = false;
        const int length = static_cast<int>(s.size());
        switch (key) {
            case KeyLeft:
                if (pos > first) --pos;
                else if (first > 1) --first, --pos;
                break;
            case KeyRight:
                if (pos < length + 1) {
                    if (pos < first + width) ++pos;
                    else if (pos + 1 < 256) ++pos, ++first;
                }
                break;
            case KeyBackspace:
                markEdit();
                if (pos > 1) {
                    --pos;
                    s.erase(static_cast<std::size_t>(pos - 1), 1);
                    if (pos < first) --first;
                }
                break;
            case KeyDel:
                markEdit();
                if (pos <= static_cast<int>(s.size())) s.erase(static_cast<std::size_t>(pos - 1), 1);
                break;
            case KeyEnd:
                pos = length + 1;
                first = pos > width ? pos - width : 1;
                break;
            case KeyHome:
                first = 1;
                pos = 1;
                break;
            case KeyIns:
                insert = !insert;
                SetCursorKind(insert ? 1 : 2);
                break;
            case KeyCtrlF5:
                // The supplied text replaces the working copy; the cursor keeps its place.
                SuppliedValue(s);
                break;
            default:
                if (key >= 32 && key <= 255) {
                    markEdit();
                    // Beyond position 254 a typed character is dropped.
                    if (pos + 1 < 256) {
                        const auto at = static_cast<std::size_t>(pos - 1);
                        const char c = static_cast<char>(key);
                        if (insert) {
                            s.insert(at, 1, c);
                            if (s.size() > MaxTextLength) s.pop_back();
                        } else if (at < s.size()) {
                            s[at] = c;
                        } else {
                            s.push_back(c);
                        }
                        ++pos;
                        if (pos > first + width) ++first;
                    }
                }
                break;
        }
        // Whatever the key, the next character no longer replaces the whole text.
        replaceFirst = false;
        if (IsIn(FieldExitKeys, key)) break;
    }

    SetCursorShape(entryShape);
    text = s;
    return changed ? static_cast<KeyCode>(key | TextChangedFlag) : key;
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
