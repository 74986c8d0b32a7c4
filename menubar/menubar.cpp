/*
 * Shows a one-row bar of bracketed items and lets the user choose one by arrows, Enter or an Alt
 * letter. Placing the bar records the caller's window and the bar's own; items are then added,
 * each addition centring them all again, and drawing saves the finished row. Running restores that
 * row, moves the highlight until a choice or Esc, and gives the caller's window back. Items must
 * be added while the bar's window is current, since the centring measures the current window, and
 * drawn before running, or the saved row lacks them.
 */
#include "menubar/menubar.h"

#include <cstring>

#include "platform/platform.h"

namespace {
// Must agree with the size of the items array in MenuBar.
constexpr std::int16_t MenuMaxItems = 64;
constexpr std::size_t MenuMaxLabel = sizeof(MenuItem::label);


// Changes a to z alone; accented CP850 letters come back as they are.
char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

void* MenuBar::operator new(std::size_t size) { return platform::GetMem(size); }
void MenuBar::operator delete(void* block, std::size_t size) { platform::FreeMem(block, size); }

MenuBar::MenuBar() {
    // The window current at creation stands in for the caller's until Place records it, so that
    // a bar destroyed or run before it was placed still gives back a sound window.
    SaveWindowState(outerState);
    savedCursor = GetCursorShape();
    SetCursorKind(0);
}

MenuBar::~MenuBar() {
    if (placed) {
        RestoreWindowState(barState);
        platform::FreeMem(savedCells, savedBytes);
        savedCells = nullptr;
    }
    RestoreWindowState(outerState);
    // Each item was taken with GetMem and not with new, so it goes back with the same size.
    for (std::int16_t i = 0; i < count; ++i) platform::FreeMem(items[i], sizeof(MenuItem));
    count = 0;
    SetCursorShape(savedCursor);
}

void MenuBar::Place(std::uint8_t firstColumn, std::uint8_t row, std::uint8_t lastColumn, std::uint16_t palette_,
                    char fill) {
    // Has to come before SetWindow, or the bar's own window would be recorded as the caller's.
    SaveWindowState(outerState);
    // A refused rectangle leaves the caller's window current; the bar then takes that one.
    platform::SetWindow(firstColumn, row, lastColumn, row);
    SaveWindowState(barState);
    palette = palette_;
    fillChar = fill;
    ClearWindow(fillChar, SchemeAttr(static_cast<Palette>(palette), RoleNormal));
    // Placing again replaces the saved cells instead of losing the old buffer.
    if (placed) platform::FreeMem(savedCells, savedBytes);
    // The size may change only after the old buffer is freed, since FreeMem is given the old size.
    savedBytes = RectBytes();
    savedCells = static_cast<std::uint8_t*>(platform::GetMem(savedBytes));
    SaveRect(savedCells);
    placed = true;
}

void MenuBar::AddItem(std::string_view label_, char hotKey, bool enabled) {
    // Items past the 64th are dropped without a sign to the caller.
    if (count >= MenuMaxItems) return;
    auto* item = static_cast<MenuItem*>(platform::GetMem(sizeof(MenuItem)));
    std::memset(item, 0, sizeof(MenuItem));
    item->row = 1;
    item->hotKey = hotKey;
    item->enabled = enabled;
    // A label of 50 bytes or more fills the array with no closing zero, so its end is known from
    // labelLength alone.
    const std::size_t length = label_.size() < MenuMaxLabel ? label_.size() : MenuMaxLabel;
    std::memcpy(item->label, label_.data(), length);
    item->labelLength = static_cast<std::uint8_t>(length);
    items[count++] = item;

    // Lay every item out again, centred in the current window, two blanks between brackets.
    const OutputWindow w = CurrentOutputWindow();
    const int width = w.right - w.left + 1;
    int total = 0;
    // The 4 cells between labels are "]", two blanks and "[". In a window 80 wide, labels of 4 and
    // 6 total 14, so they start at columns 33 and 41.
    for (std::int16_t i = 0; i < count; ++i) total += items[i]->labelLength + (i > 0 ? 4 : 0);
    int start = (width - total) / 2;
    for (std::int16_t i = 0; i < count; ++i) {
        MenuItem& it = *items[i];
        const std::size_t caret = it.Label().find('^');
        const int caretPosition = caret == std::string_view::npos ? 0 : static_cast<int>(caret) + 1;
        it.column = static_cast<std::uint8_t>(start);
        // For "A^q" the caret is at index 1 and caretPosition is 2, which puts the hot column at
        // start + 1, the caret's own cell.
        it.hotColumn = static_cast<std::uint8_t>(start + caretPosition - 1);
        start += it.labelLength + 4;
    }
}

void MenuBar::DrawItem(std::int16_t item, bool highlighted) {
    if (item < 1 || item > count) return;
    const MenuItem& it = *items[item - 1];
    const auto attr = [this](ColourRole role) { return SchemeAttr(static_cast<Palette>(palette), role); };
    // A disabled item takes the hot-key colours for its whole label, so its letter does not stand
    // out.
    const ColourRole labelRole =
        it.enabled ? (highlighted ? RoleActive : RoleNormal) : (highlighted ? RoleActiveHotKey : RoleHotKey);
    FillAt(static_cast<std::uint8_t>(it.column - 1), it.row, 1, '[', attr(RoleNormal));
    WriteAt(it.column, it.row, it.Label(), attr(labelRole));
    // Written after the label, so that the letter covers the "^".
    FillAt(it.hotColumn, it.row, 1, it.hotKey, attr(highlighted ? RoleActiveHotKey : RoleHotKey));
    FillAt(static_cast<std::uint8_t>(it.column + it.labelLength), it.row, 1, ']', attr(RoleNormal));
}

void MenuBar::Draw() {
    for (std::int16_t i = 1; i <= count; ++i) DrawItem(i, false);
    if (placed) SaveRect(savedCells);
}

std::int16_t MenuBar::Run() {
    if (count == 0) return 0;
    const CursorShape shapeOnEntry = GetCursorShape();
    if (placed) {
        RestoreWindowState(barState);
        RestoreRect(savedCells);
    }
    // Starts on the item last chosen, or on the first if that number is out of range.
    std::int16_t i = current < 1 || current > count ? std::int16_t{1} : current;
    KeyCode key = 0;
    char letter = 0;
    do {
        DrawItem(i, true);
        key = GetKey();
        DrawItem(i, false);
        switch (key) {
            case KeyHome: i = 1; break;
            case KeyEnd: i = count; break;
            case KeyLeft: i = i == 1 ? count : static_cast<std::int16_t>(i - 1); break;
            case KeyRight: i = i == count ? std::int16_t{1} : static_cast<std::int16_t>(i + 1); break;
            case KeyEnter:
                // Clearing the key keeps the loop going, so Enter on a disabled item does nothing.
                if (!items[i - 1]->enabled) key = 0;
                break;
            case KeyEsc: i = 0; break;
            default: break;
        }
        letter = AltLetter(key);
        if (letter != 0) {
            std::int16_t found = 0;
            for (std::int16_t j = 1; j <= count && found == 0; ++j)
                if (UpperLetter(items[j - 1]->hotKey) == letter) found = j;
            if (found != 0 && items[found - 1]->enabled) {
                i = found;
                // The key becomes the plain letter, so lastKey tells a choice by letter from one
                // by Enter.
                key = static_cast<KeyCode>(static_cast<unsigned char>(letter));
            } else {
                // An unknown letter or a disabled item must not end the loop, which stops at any
                // letter left here.
                letter = 0;
            }
        }
    } while (key != KeyEnter && key != KeyEsc && letter == 0);
    // Esc leaves i at 0, so the next run starts on the first item.
    current = i > 0 ? i : std::int16_t{1};
    lastKey = key;
    RestoreWindowState(outerState);
    SetCursorShape(shapeOnEntry);
    return i;
}

void MenuBar::Leave() const { RestoreWindowState(outerState); }
