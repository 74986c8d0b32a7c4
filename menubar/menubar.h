// The horizontal menu of hot-keyed items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

struct MenuItem {
    std::uint8_t column;     // of the label's first character, in the bar window
    std::uint8_t row;        // always 1
    std::uint8_t hotColumn;  // where the hot-key letter is shown
    bool enabled;
    char hotKey;
    std::uint8_t labelLength;
    char label[50];  // the first "^" marks the hot-key letter's cell
    std::string_view Label() const { return {label, labelLength}; }
};

// Creation is the constructor, destruction the destructor; both the bar and its items live on
// the system's heap (platform::GetMem), so running out of it ends the program with error 203.
struct MenuBar {
    WindowState outerState{};
    WindowState barState{};
    std::uint8_t* savedCells = nullptr;
    std::uint16_t savedBytes = 0;
    MenuItem* items[64] = {};  // items[0] is item 1
    bool placed = false;
    char fillChar = ' ';
    std::int16_t current = 1;
    std::int16_t count = 0;
    KeyCode lastKey = 0;
    std::uint16_t palette = 0;
    CursorShape savedCursor = 0;

    MenuBar();
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    void Place(std::uint8_t firstColumn, std::uint8_t row, std::uint8_t lastColumn, std::uint16_t palette, char fill);
    void AddItem(std::string_view label, char hotKey, bool enabled);
    void Draw();
    void DrawItem(std::int16_t item, bool highlighted);
    std::int16_t Run();  // the chosen item, or 0 after Esc
    void Leave() const;
};
