// The menu bar on the memory machine: layout, keys, hot keys, disabled items, and what a bar
// gives back to its caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menubar/menubar.h"
#include "platform/memory/memory.h"
#include "tests/common/keys.h"

namespace mem = platform::memory;

namespace {
using namespace testkeys;

// The bar's row and columns on the main screen, in screen coordinates.
constexpr int BarRow = 21, BarLeft = 12, BarWidth = 41;

// Palette 3 with a different attribute for each role, so that a wrong role shows.
constexpr std::uint8_t Normal = 0x22, Active = 0x33, HotKey = 0x44, ActiveHotKey = 0x55;

// A caret in a label marks the cell where the hot-key letter is drawn: "^ovo" with 'N' appears as
// "[Novo]".
struct Item {
    std::string label;
    char hotKey;
    bool enabled = true;
};
const std::vector<Item> MainItems = {{"^ovo", 'N'}, {"^lterar", 'A'}, {"^mprimir", 'I'}, {"^air", 'S'}};

// The fixture owns the bar through a raw pointer, and TearDown deletes it. Tests that loop over
// cases call SetUp and TearDown themselves, then set the pointer to null, so that the TearDown
// gtest runs at the end deletes nothing twice.
class MenuBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mem::Reset();
        InitToolkit();
    }
    void TearDown() override {
        delete bar;
        // The count is taken after the delete, since the bar's own blocks are still in use until
        // then.
        EXPECT_EQ(platform::HeapInUse(), 0u) << "the bar gives back every block it took";
    }
    void DistinctRoles() {
        // Roles are numbered from 1 and a palette holds five of them, so palette 3 starts at index
        // 10: role 2 goes to index 11 and gets 0x22, role 5 goes to index 14 and gets 0x55. Call
        // this before Build, which draws the bar.
        for (ColourRole r = 1; r <= 5; ++r) colourScheme[2 * 5 + r - 1] = static_cast<std::uint8_t>(0x11 * r);
    }
    // Builds the bar as the main screen does, on row 21 from column 12 to 52, in palette 3.
    void Build(const std::vector<Item>& items) {
        // The old pointer is overwritten without a delete, so Build may run once between SetUp and
        // TearDown.
        bar = new MenuBar;
        bar->Place(BarLeft, BarRow, BarLeft + BarWidth - 1, 3, ' ');
        for (const Item& it : items) bar->AddItem(it.label, it.hotKey, it.enabled);
        bar->Draw();
        // Leave makes the caller's window current again; tests that look at the window before Run
        // depend on it.
        bar->Leave();
    }
    std::string BarText() { return mem::TextAt(BarLeft, BarRow, BarWidth); }
    // One byte for each cell, so that two looks of the whole bar compare with a single ==.
    std::string BarAttrs() {
        std::string a;
        for (int c = 0; c < BarWidth; ++c) a.push_back(static_cast<char>(mem::AttrAt(BarLeft + c, BarRow)));
        return a;
    }
    // The keys must end with one that makes Run return, such as Esc or Enter on an enabled item;
    // otherwise Run asks for one more and KeysExhausted is thrown.
    std::int16_t RunWith(std::initializer_list<std::uint16_t> keys) {
        mem::PushKeys(keys);
        return bar->Run();
    }
    MenuBar* bar = nullptr;
};

TEST_F(MenuBarTest, MainScreenLayoutAndLook) {
    Build(MainItems);
    EXPECT_EQ(BarText(), " [Novo]  [Alterar]  [Imprimir]  [Sair]   ");
    // Columns count from 1 within the bar. Novo starts at 3 and has 4 letters; a bracket, two
    // blanks and a bracket follow, so Alterar starts at 3 + 4 + 4 = 11.
    const int labels[] = {3, 11, 22, 34};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->items[i]->column, labels[i]);
        EXPECT_EQ(bar->items[i]->hotColumn, labels[i]);
        EXPECT_EQ(bar->items[i]->row, 1);
    }
    // The real colour table: hot letters in 74h, everything else of the bar in 70h.
    for (int c = 1; c <= BarWidth; ++c) {
        const bool hot = c == 3 || c == 11 || c == 22 || c == 34;
        EXPECT_EQ(mem::AttrAt(BarLeft + c - 1, BarRow), hot ? 0x74 : 0x70) << "bar column " << c;
    }
    // Nothing beside the bar is touched, and Leave gives back the caller's whole screen.
    EXPECT_EQ(mem::AttrAt(BarLeft - 1, BarRow), 0x07);
    EXPECT_EQ(mem::AttrAt(BarLeft + BarWidth, BarRow), 0x07);
    // The window's edges count from 0, while SetWindow and the bar's own coordinates count from 1.
    const OutputWindow w = CurrentOutputWindow();
    EXPECT_EQ(w.left, 0);
    EXPECT_EQ(w.right, 79);
    EXPECT_EQ(w.top, 0);
    EXPECT_EQ(w.bottom, 24);
}

TEST_F(MenuBarTest, KeysChooseAnItem) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> keys;
        std::int16_t chosen;
        KeyCode lastKey;
    };
    // Enter returns the highlighted item's number and Esc returns 0. Alt with an item's letter
    // returns without Enter, and lastKey then holds the plain letter. Keys that mean nothing to
    // the bar leave the highlight alone: after Right, 'S' and 's', Enter still chooses item 2.
    const Case cases[] = {
        {"Enter on the first", {Enter}, 1, Enter},
        {"Left wraps to the last", {Left, Enter}, 4, Enter},
        {"Right wraps to the first", {End, Right, Enter}, 1, Enter},
        {"Right moves on", {Right, Right, Enter}, 3, Enter},
        {"End and Home", {End, Home, Enter}, 1, Enter},
        {"End", {Home, End, Enter}, 4, Enter},
        {"Alt+N at once", {AltN}, 1, 'N'},
        {"Alt+S at once", {AltS}, 4, 'S'},
        {"Alt+I from elsewhere", {End, AltI}, 3, 'I'},
        {"a letter without Alt", {Right, 'S', 's', Enter}, 2, Enter},
        {"Alt with no item's letter", {AltZ, Right, Enter}, 2, Enter},
        {"other keys", {Up, F1, Right, Enter}, 2, Enter},
        {"Esc", {Right, Esc}, 0, Esc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine and bar for each case, because the current item would otherwise carry
        // over from the case before.
        SetUp();
        Build(MainItems);
        const std::string look = BarAttrs();
        for (auto k : c.keys) mem::PushKey(k);
        EXPECT_EQ(bar->Run(), c.chosen);
        // A key left over would mean that Run returned too early.
        EXPECT_EQ(mem::KeysLeft(), 0u);
        EXPECT_EQ(bar->lastKey, c.lastKey);
        EXPECT_EQ(bar->current, c.chosen > 0 ? c.chosen : 1);
        EXPECT_EQ(BarAttrs(), look) << "every item back in its normal look";
        EXPECT_EQ(CurrentOutputWindow().right, 79) << "the caller's window is current again";
        EXPECT_EQ(mem::CursorLookNow(), mem::CursorLook::Hidden);
        TearDown();
        bar = nullptr;
    }
}

TEST_F(MenuBarTest, HighlightShowsWhileWaiting) {
    DistinctRoles();
    Build(MainItems);
    mem::PushKey(Right);
    // The script runs out while Run waits for its second key, and the exception leaves the screen
    // as it stood at that moment, with the highlight on.
    EXPECT_THROW(bar->Run(), mem::KeysExhausted);
    // Item 2 highlighted: label in the active role, its letter in the active hot-key role.
    EXPECT_EQ(mem::AttrAt(BarLeft + 9, BarRow), Normal);  // "["
    EXPECT_EQ(mem::AttrAt(BarLeft + 10, BarRow), ActiveHotKey);
    for (int c = 11; c <= 16; ++c) EXPECT_EQ(mem::AttrAt(BarLeft + c, BarRow), Active);
    EXPECT_EQ(mem::AttrAt(BarLeft + 17, BarRow), Normal);  // "]"
    // Item 1 back to normal.
    EXPECT_EQ(mem::AttrAt(BarLeft + 2, BarRow), HotKey);
    EXPECT_EQ(mem::AttrAt(BarLeft + 3, BarRow), Normal);
}

TEST_F(MenuBarTest, CurrentCarriesOverAndEscResetsIt) {
    Build(MainItems);
    EXPECT_EQ(RunWith({Right, Right, Enter}), 3);
    EXPECT_EQ(RunWith({Enter}), 3);
    // A choice by Alt moves the current item too, so the plain Enter that follows gives 2 again.
    EXPECT_EQ(RunWith({AltA}), 2);
    EXPECT_EQ(RunWith({Enter}), 2);
    EXPECT_EQ(RunWith({Esc}), 0);
    EXPECT_EQ(RunWith({Enter}), 1);
}

TEST_F(MenuBarTest, RunDrawsTheSavedBarAgain) {
    Build(MainItems);
    const std::string look = BarAttrs();
    // Something else has drawn over the bar's row since it was drawn.
    platform::SetWindow(1, 1, 80, 25);
    FillAt(1, BarRow, 80, '#', 0x4F);
    EXPECT_EQ(RunWith({Esc}), 0);
    EXPECT_EQ(BarText(), " [Novo]  [Alterar]  [Imprimir]  [Sair]   ");
    EXPECT_EQ(BarAttrs(), look);
    // The '#' beside the bar survives, so Run redraws the bar's own cells and not the whole row.
    EXPECT_EQ(mem::CharAt(BarLeft - 1, BarRow), '#');
}

TEST_F(MenuBarTest, DisabledItems) {
    DistinctRoles();
    Build({{"^ovo", 'N'}, {"^lterar", 'A', false}, {"^mprimir", 'I'}});
    // A disabled label stands in the hot-key role; its letter too.
    for (int c = 0; c < 7; ++c) EXPECT_EQ(mem::AttrAt(BarLeft + bar->items[1]->column - 1 + c, BarRow), HotKey);
    // Enter on it and Alt with its letter are ignored.
    EXPECT_EQ(RunWith({Right, Enter, AltA, Right, Enter}), 3);
    // The run before ended on item 3, hence Home first.
    EXPECT_EQ(RunWith({Home, AltA, Enter}), 1);
    // Highlighted, its label takes the active hot-key role.
    mem::PushKey(Right);
    EXPECT_THROW(bar->Run(), mem::KeysExhausted);
    // Column + 2 is the fourth letter of the label, clear of the hot letter, which has the same
    // colour when highlighted.
    EXPECT_EQ(mem::AttrAt(BarLeft + bar->items[1]->column + 2, BarRow), ActiveHotKey);
}

TEST_F(MenuBarTest, HotKeyLookup) {
    struct Case {
        const char* name;
        std::vector<Item> items;
        std::vector<std::uint16_t> keys;
        std::int16_t chosen;
    };
    // The search ignores case and stops at the first item with the letter, even a disabled one.
    // The last case therefore needs Esc to end Run, although its second item is enabled.
    const Case cases[] = {
        {"a lower-case hot key", {{"^ovo", 'X'}, {"^ovo", 'n'}}, {AltN}, 2},
        {"the first of two with one letter", {{"^um", 'N'}, {"^ois", 'n'}}, {AltN}, 1},
        {"the first disabled: nothing chosen", {{"^um", 'N', false}, {"^ois", 'N'}}, {AltN, Esc}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Build(c.items);
        for (auto k : c.keys) mem::PushKey(k);
        EXPECT_EQ(bar->Run(), c.chosen);
        EXPECT_EQ(mem::KeysLeft(), 0u);
        TearDown();
        bar = nullptr;
    }
}

TEST_F(MenuBarTest, LabelWithoutCaretShowsLetterOnItsBracket) {
    Build({{"Sair", 'S'}});
    // With no caret, the hot letter falls one column before the label, on the opening bracket at
    // bar column 17.
    const int column = bar->items[0]->column;  // (41 - 4) / 2
    EXPECT_EQ(column, 18);
    EXPECT_EQ(mem::TextAt(BarLeft + column - 2, BarRow, 6), "SSair]");
    EXPECT_EQ(mem::AttrAt(BarLeft + column - 2, BarRow), 0x74);
}

TEST_F(MenuBarTest, RunWithoutItemsReadsNoKey) {
    platform::SetWindow(5, 5, 70, 20);
    Build({});
    EXPECT_EQ(bar->Run(), 0);  // a key read would throw: none is scripted
    EXPECT_EQ(CurrentOutputWindow().left, 4);
    EXPECT_EQ(bar->current, 1);
}

TEST_F(MenuBarTest, LimitsOfItemsAndLabels) {
    bar = new MenuBar;
    bar->Place(1, 25, 80, 3, ' ');
    bar->AddItem(std::string(60, 'x'), 'X', true);
    EXPECT_EQ(bar->items[0]->Label(), std::string(50, 'x'));
    // With the first item, 71 are offered; those beyond 64 are dropped without an error.
    for (int i = 0; i < 70; ++i) bar->AddItem("^", 'Q', true);
    EXPECT_EQ(bar->count, 64);
}

TEST_F(MenuBarTest, GivesBackTheCallersWindowAndCursor) {
    platform::SetWindow(10, 5, 60, 22);
    platform::GotoXY(7, 3);
    platform::SetTextAttr(0x1E);
    SetCursorShape(0x0B0C);
    Build(MainItems);
    EXPECT_EQ(mem::CursorLookNow(), mem::CursorLook::Hidden) << "a bar hides the cursor";
    EXPECT_EQ(RunWith({AltS}), 4);
    // The first pass looks after Run, the second after the bar is deleted: neither may disturb the
    // caller's window, position or colour.
    for (int pass = 0; pass < 2; ++pass) {
        const OutputWindow w = CurrentOutputWindow();
        EXPECT_EQ(w.left, 9);
        EXPECT_EQ(w.top, 4);
        EXPECT_EQ(w.right, 59);
        EXPECT_EQ(w.bottom, 21);
        EXPECT_EQ(platform::WhereX(), 7);
        EXPECT_EQ(platform::WhereY(), 3);
        EXPECT_EQ(platform::TextAttr(), 0x1E);
        if (pass == 0) {
            delete bar;
            bar = nullptr;
        }
    }
    // The cursor's shape is checked after the delete, since the bar keeps the cursor hidden while
    // it exists.
    EXPECT_EQ(GetCursorShape(), 0x0B0C);
    EXPECT_EQ(mem::CursorLookNow(), mem::CursorLook::Block);
    EXPECT_EQ(BarText(), " [Novo]  [Alterar]  [Imprimir]  [Sair]   ") << "the cells stay on the screen";
}

TEST_F(MenuBarTest, RefusedRectangleTakesTheCallersWindow) {
    platform::SetWindow(10, 5, 60, 22);
    bar = new MenuBar;
    // Column 52 lies right of column 12, so the bar takes the caller's whole window instead and
    // fills it with the last argument, from corner (10, 5) to corner (60, 22).
    bar->Place(52, 21, 12, 3, '.');  // the first column after the last
    EXPECT_EQ(bar->barState.left, 9);
    EXPECT_EQ(bar->barState.bottom, 21);
    EXPECT_EQ(mem::CharAt(10, 5), '.');
    EXPECT_EQ(mem::CharAt(60, 22), '.');
    EXPECT_EQ(mem::CharAt(61, 22), ' ');
}

}  // namespace
