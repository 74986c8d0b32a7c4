// The line editor and the entry field, driven by scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/keys.h"
#include "toolkit/lineeditor.h"
#include "toolkit_fixture.h"

namespace {
using namespace toolkit_test;

using namespace testkeys;
// An extended key is 256 plus a byte: AltF is 256 + 33 and F11 is 256 + 133, so a text started by
// either holds character 33 ('!') or 133 (\x85).
constexpr KeyCode CtrlF5 = 354, AltF = 289, F11 = 389;
constexpr std::uint8_t Column = 15, Row = 2;  // where the form puts its fields
constexpr Palette FieldPalette = 3;

// Queues the keys before the editor is called. A script without an ending key makes the editor's
// next wait throw KeysExhausted, which the tests below use to look at the screen in the middle of
// an edit.
void Push(const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys) mem::PushKey(k);
}

// Repeats the alphabet, so a text's last letters tell its length: 20 characters end in 't', 254 in
// "st" and 255 in "tu". The scrolling and length tests rely on this to see which part is shown or
// lost.
std::string Letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

// Both attributes belong to FieldPalette: the edit attribute while the field takes keys, the view
// attribute once EditField has ended.
class LineEditorTest : public ToolkitTest {
  protected:
    // Palette 3 of the colour table: active white on black, normal black on light grey.
    std::uint8_t editAttr() const { return 0x0F; }
    std::uint8_t viewAttr() const { return 0x70; }
};

// EditField waits for one key before any editing. A character replaces the text, while Home, End,
// Backspace and Ins open the editor on it, and Backspace deletes nothing by doing so. Up, Enter,
// Esc, Left and Right leave at once. Left and Right therefore move the cursor only once the editor
// is open.
TEST_F(LineEditorTest, EditFieldFirstKeyDecidesWhetherAndHowToEdit) {
    struct Case {
        const char* what;
        std::vector<KeyCode> keys;
        // TextChangedFlag is or-ed into the ending key, so a caller has to mask it off before
        // comparing key codes.
        KeyCode result;
        // The caller's string after the call. After {'3', Esc} it is still "12.5" although the
        // result carries the changed flag: the flag tells that something was typed, not that the
        // string differs.
        std::string text;
    } cases[] = {
        {"a character replaces the text", {'3', Enter}, Enter | TextChangedFlag, "3"},
        {"Home opens the editor unedited", {Home, Enter}, Enter, "12.5"},
        {"Backspace only opens the editor", {Backspace, Enter}, Enter, "12.5"},
        {"then editing goes on at the end", {End, Backspace, '7', Enter}, Enter | TextChangedFlag, "12.7"},
        {"Ins as the first key keeps insert mode", {Ins, Home, '0', Enter}, Enter | TextChangedFlag, "012.5"},
        {"Up ends at once", {Up}, Up, "12.5"},
        {"Enter ends at once", {Enter}, Enter, "12.5"},
        {"Esc ends at once", {Esc}, Esc, "12.5"},
        {"Left ends at once", {Left}, Left, "12.5"},
        {"Right ends at once", {Right}, Right, "12.5"},
        {"Ctrl-F5 with the default hook", {CtrlF5}, CtrlF5, "12.5"},
        {"Esc after an edit keeps the caller's text", {'3', Esc}, Esc | TextChangedFlag, "12.5"},
        {"Alt-F starts a text of its scan code", {AltF, Enter}, Enter | TextChangedFlag, "!"},
        {"F11 likewise", {F11, Enter}, Enter | TextChangedFlag, std::string(1, '\x85')},
        {"a control character outside the exit keys", {28, Enter}, Enter | TextChangedFlag, "\x1C"},
        {"editing after the replacing character", {'3', '4', Left, Left, 'x', Enter}, Enter | TextChangedFlag, "x34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mem::Reset();
        InitToolkit();
        Push(c.keys);
        std::string text = "12.5";
        EXPECT_EQ(EditField(text, Column, Row, 12, FieldPalette), c.result);
        EXPECT_EQ(text, c.text);
        // A field that ended too early would leave keys in the queue, even where its result
        // happened to match.
        EXPECT_EQ(mem::KeysLeft(), 0u);
        // The cursor is hidden during the wait for the first key, so this also covers the keys
        // that leave at once and never open the editor.
        EXPECT_EQ(mem::CursorLookNow(), mem::CursorLook::Underline);
    }
}

// The width argument carries the alignment in its high byte: 0x020C is 12 cells centred, 0x010C is
// 12 cells right aligned. Centring "12.5" leaves 8 blanks, 4 on either side.
TEST_F(LineEditorTest, EditFieldShowsTheTextAlignedBeforeAndAfter) {
    // Waiting for the first key: the padded text in the edit attribute, the cursor hidden.
    std::string text = "12.5";
    // No key is queued, so the throw comes from the first wait and leaves the screen and the
    // cursor as they were at that moment.
    EXPECT_THROW(EditField(text, Column, Row, 0x020C, FieldPalette), mem::KeysExhausted);
    EXPECT_EQ(mem::TextAt(Column, Row, 12), "    12.5    ");
    EXPECT_EQ(mem::AttrAt(Column, Row), editAttr());
    EXPECT_EQ(mem::AttrAt(Column + 11, Row), editAttr());
    EXPECT_EQ(mem::CursorLookNow(), mem::CursorLook::Hidden);

    // After an edit ended with Esc the field shows the edited text, in the view attribute, right
    // aligned, and nothing beyond the field is touched.
    mem::Reset();
    InitToolkit();
    // A shape set by hand, so that the check at the end can tell a restored entry shape from one
    // the editor chose itself.
    platform::SetCursorShapeValue(0x0B0C);
    Push({End, '7', Esc});
    EditField(text, Column, Row, 0x010C, FieldPalette);
    // Reads one cell more on either side of the field: a blank, then 7 blanks of padding and the
    // five characters of "12.57", then a blank.
    EXPECT_EQ(mem::TextAt(Column - 1, Row, 14), "        12.57 ");
    EXPECT_EQ(mem::AttrAt(Column, Row), viewAttr());
    EXPECT_EQ(mem::AttrAt(Column + 11, Row), viewAttr());
    EXPECT_EQ(mem::AttrAt(Column + 12, Row), 0x07);
    EXPECT_EQ(text, "12.5");
    EXPECT_EQ(platform::GetCursorShapeValue(), 0x0B0C);
}

// Returning true makes the editor take the buffer as the new text; the hook returning false
// further down leaves the old text in place.
bool SupplyValue(std::string& buffer) {
    buffer = "45.3030";
    return true;
}

// A text supplied by the hook does not count as an edit: the results below are plain Enter and
// CtrlF5 without TextChangedFlag, although the string has changed. Callers cannot rely on the flag
// to notice a supplied value.
TEST_F(LineEditorTest, ValueHookSuppliesTheText) {
    toolkitHooks.ValueHook = SupplyValue;
    std::string text = "12.5";
    // As the field's first key: the editor opens on the supplied text.
    Push({CtrlF5, Enter});
    EXPECT_EQ(EditField(text, Column, Row, 12, FieldPalette), Enter);
    EXPECT_EQ(text, "45.3030");
    // Inside the editor: the text is replaced and editing ends.
    text = "1";
    Push({Home, CtrlF5});
    EXPECT_EQ(EditLine(text, Column, Row, 12, FieldPalette, {}), CtrlF5);
    EXPECT_EQ(text, "45.3030");

    toolkitHooks.ValueHook = [](std::string&) { return false; };
    text = "12.5";
    Push({Home, CtrlF5});
    // Ctrl-F5 ends EditLine even when the hook supplies nothing.
    EXPECT_EQ(EditLine(text, Column, Row, 12, FieldPalette, {}), CtrlF5);
    EXPECT_EQ(text, "12.5");
}

// The cursor may stand on the cell just right of the field, so a 12-cell field has 13 cursor
// places. After Home, twelve Rights reach Column + 12 without scrolling and the thirteenth shifts
// the view by one. With 20 characters the cursor starts behind 't', which puts characters 9 to 20
// in view.
TEST_F(LineEditorTest, LongTextScrollsSideways) {
    struct Case {
        const char* what;
        std::vector<KeyCode> keys;
        // Two different texts can show the same cells. Thirteen Lefts put the cursor on 'h',
        // character 8 and the first one shown. Backspace then deletes 'g', which makes 'h'
        // character 7, and the view starts at 7 instead of 8: again "hijklmnopqrs".
        std::string shown;
        int cursorColumn;
    } cases[] = {
        {"start: characters 9 to 20, cursor right of the field", {}, "ijklmnopqrst", Column + 12},
        {"Home", {Home}, "abcdefghijkl", Column},
        {"Right to the field's end",
         {Home, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right},
         "abcdefghijkl",
         Column + 12},
        {"one more Right scrolls",
         {Home, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right},
         "bcdefghijklm",
         Column + 12},
        {"Left past the first shown",
         {Left, Left, Left, Left, Left, Left, Left, Left, Left, Left, Left, Left, Left},
         "hijklmnopqrs",
         Column},
        {"Right stops after the last character", {Right}, "ijklmnopqrst", Column + 12},
        {"End after Home", {Home, End}, "ijklmnopqrst", Column + 12},
        {"typing at the end", {'u'}, "jklmnopqrstu", Column + 12},
        {"Backspace at the first shown scrolls back",
         {Left, Left, Left, Left, Left, Left, Left, Left, Left, Left, Left, Left, Left, Backspace},
         "hijklmnopqrs",
         Column},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mem::Reset();
        InitToolkit();
        Push(c.keys);
        std::string text = Letters(20);
        // The script runs out while the editor waits, which shows its state at that moment.
        EXPECT_THROW(EditLine(text, Column, Row, 12, FieldPalette, {}), mem::KeysExhausted);
        EXPECT_EQ(mem::TextAt(Column, Row, 12), c.shown);
        EXPECT_EQ(mem::AttrAt(Column, Row), editAttr());
        // The cell after the field may hold the cursor but must not receive a character of the
        // text.
        EXPECT_EQ(mem::TextAt(Column + 12, Row, 1), " ");
        EXPECT_EQ(platform::WhereX(), c.cursorColumn);
        EXPECT_EQ(platform::WhereY(), Row);
    }
}

TEST_F(LineEditorTest, CursorRightOfAFieldAtTheWindowsEdgeStaysPut) {
    // The window ends at column 26, the field's last cell. The cursor place behind the text would
    // be column 27, outside the window, so the cursor stays where GotoXY put it.
    platform::SetWindow(1, 1, Column + 11, 25);
    platform::GotoXY(3, 5);
    std::string text = Letters(20);
    EXPECT_THROW(EditLine(text, Column, Row, 12, FieldPalette, {}), mem::KeysExhausted);
    EXPECT_EQ(platform::WhereX(), 3);
    EXPECT_EQ(platform::WhereY(), 5);
}

// Typing at the end and inserting have different limits. At the end a character is dropped once
// the text has 254, so 252 plus "XYZ" gives 254 ending in "XY". Inserting before the end works up
// to 255 and pushes the last character out: 'X' in front of 255 letters loses the final 'u' and
// leaves "st" at the end.
TEST_F(LineEditorTest, LengthLimits) {
    struct Case {
        const char* what;
        std::size_t length;
        std::vector<KeyCode> keys;
        std::size_t resultLength;
        std::string start, end;
    } cases[] = {
        {"typing at the end stops at 254", 252, {'X', 'Y', 'Z', Enter}, 254, "ab", "XY"},
        {"Right cannot pass 255", 254, {Right, 'X', Enter}, 254, "ab", "st"},
        {"inserting into 255 drops the last", 255, {Home, 'X', Enter}, 255, "Xab", "st"},
        {"a longer text is cut to 255", 300, {Enter}, 255, "ab", "tu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Push(c.keys);
        std::string text = Letters(c.length);
        const KeyCode key = EditLine(text, Column, Row, 12, FieldPalette, {});
        EXPECT_EQ(text.size(), c.resultLength);
        EXPECT_EQ(text.substr(0, c.start.size()), c.start);
        EXPECT_EQ(text.substr(text.size() - c.end.size()), c.end);
        // Some cases edit and some do not, so the flag is masked off. The low nine bits hold the
        // key codes used here, the highest being 389.
        EXPECT_EQ(key & 0x1FF, Enter);
    }
    // A dropped character still counts as an edit.
    std::string full = Letters(254);
    Push({'X', Enter});
    EXPECT_EQ(EditLine(full, Column, Row, 12, FieldPalette, {}), Enter | TextChangedFlag);
    EXPECT_EQ(full, Letters(254));
}

// The first Ins switches to overwriting: X, Y and Z replace "abc", and W, typed behind the last
// character, extends the text. The second Ins returns to inserting, Left steps back onto W, and
// 'i' goes in before it: "XYZiW".
TEST_F(LineEditorTest, InsertAndOverwriteModes) {
    std::string text = "abc";
    Push({Home, Ins, 'X', 'Y', 'Z', 'W', Ins, Left, 'i', Enter});
    EXPECT_EQ(EditLine(text, Column, Row, 12, FieldPalette, {}), Enter | TextChangedFlag);
    EXPECT_EQ(text, "XYZiW");

    // The cursor's kind follows the mode while the editor waits, and the entry shape comes back.
    const struct {
        std::vector<KeyCode> keys;
        mem::CursorLook look;
    } modes[] = {
        {{}, mem::CursorLook::Underline}, {{Ins}, mem::CursorLook::Block}, {{Ins, Ins}, mem::CursorLook::Underline}};
    // Each call starts in insert mode. The second script ends in overwrite mode, yet the third,
    // with two Ins, shows the underline again; a mode carried over would give the block.
    for (const auto& m : modes) {
        Push(m.keys);
        EXPECT_THROW(EditLine(text, Column, Row, 12, FieldPalette, {}), mem::KeysExhausted);
        EXPECT_EQ(mem::CursorLookNow(), m.look);
    }
    platform::SetCursorShapeValue(0x2000);
    // Ends in overwrite mode, where the editor has its own block cursor, so the entry shape must
    // really be put back.
    Push({Ins, Enter});
    EditLine(text, Column, Row, 12, FieldPalette, {});
    EXPECT_EQ(platform::GetCursorShapeValue(), 0x2000);
}

// The flag follows the kind of key and not its effect: Backspace at position 1 and Del at the end
// set it and change nothing, while moving leaves it clear. Esc ends EditLine with the edited text
// still in the string; giving back the old text is what EditField adds.
TEST_F(LineEditorTest, EditLineDeletionsAndTheEditedFlag) {
    struct Case {
        const char* what;
        std::vector<KeyCode> keys;
        // replaceFirst holds for the first key alone. Left cancels it, so 'x' goes in before 'c'
        // and gives "abxc". changed is the flag's starting value, so an edit made before the call
        // is still reported when the call itself changes nothing.
        bool replaceFirst, changed;
        KeyCode result;
        std::string text;
    } cases[] = {
        {"Backspace at position 1 flags an edit",
         {Home, Backspace, Enter},
         false,
         false,
         Enter | TextChangedFlag,
         "abc"},
        {"Del at the end flags an edit", {Del, Enter}, false, false, Enter | TextChangedFlag, "abc"},
        {"Del under the cursor", {Home, Del, Enter}, false, false, Enter | TextChangedFlag, "bc"},
        {"Backspace before the cursor", {Left, Backspace, Enter}, false, false, Enter | TextChangedFlag, "ac"},
        {"moving only", {Home, Right, End, Enter}, false, false, Enter, "abc"},
        {"the flag's start value", {Enter}, false, true, Enter | TextChangedFlag, "abc"},
        {"Esc keeps the edited text here", {'d', Esc}, false, false, Esc | TextChangedFlag, "abcd"},
        {"replaceFirst: a character replaces all", {'x', Enter}, true, false, Enter | TextChangedFlag, "x"},
        {"replaceFirst ends with a move key", {Left, 'x', Enter}, true, false, Enter | TextChangedFlag, "abxc"},
        {"replaceFirst: Backspace deletes before the cursor",
         {Backspace, Enter},
         true,
         false,
         Enter | TextChangedFlag,
         "ab"},
        {"replaceFirst: Del at the end keeps the text", {Del, Enter}, true, false, Enter | TextChangedFlag, "abc"},
        {"Alt-F is no exit key", {AltF, Up}, false, false, Up, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Push(c.keys);
        std::string text = "abc";
        EXPECT_EQ(EditLine(text, Column, Row, 12, FieldPalette, {.replaceFirst = c.replaceFirst, .changed = c.changed}),
                  c.result);
        EXPECT_EQ(text, c.text);
    }
}

// With no cells to draw in, the text must still be edited. From behind "abc" two Lefts reach 'b',
// Del removes it and 'x' gives "axc". Three Lefts stop at position 1, the third having nowhere to
// go, and 'y' gives "yaxc".
TEST_F(LineEditorTest, FieldsWithoutCellsStillEditSafely) {
    for (const std::int16_t width : {std::int16_t{0}, std::int16_t{-5}}) {
        SCOPED_TRACE(width);
        const Snapshot before = Snapshot::Take();
        Push({Left, Left, Del, 'x', Left, Left, Left, 'y', Enter});
        std::string text = "abc";
        EXPECT_EQ(EditLine(text, Column, Row, width, FieldPalette, {}), Enter | TextChangedFlag);
        EXPECT_EQ(text, "yaxc");
        // A negative width must not write outside the field either, so the whole screen is
        // compared.
        EXPECT_TRUE(before.cells == Snapshot::Take().cells);
    }
}

// An Enter follows the tested key: if that key does not end editing, the Enter does and is what
// comes back. The table sets ending keys beside neighbours that do not end, such as 288 and 290
// around 289.
TEST_F(LineEditorTest, WhichKeysEndEditing) {
    const struct {
        KeyCode key;
        bool ends;
    } cases[] = {
        {1, true},    {7, true},    {8, false},   {9, true},    {27, true},   {28, false}, {31, false},  {271, true},
        {272, true},  {282, false}, {286, true},  {288, true},  {289, false}, {290, true}, {297, false}, {298, true},
        {299, false}, {300, true},  {306, true},  {307, false}, {315, true},  {324, true}, {325, false}, {327, false},
        {328, true},  {329, true},  {336, true},  {337, true},  {339, false}, {340, true}, {369, true},  {370, false},
        {371, true},  {375, true},  {376, false}, {388, true},  {389, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Push({c.key, Enter});
        std::string text = "abc";
        // Keys such as 8 and 28 also set the changed flag, which has no part in this question.
        const KeyCode result = EditLine(text, Column, Row, 12, FieldPalette, {}) & 0x1FF;
        EXPECT_EQ(result, c.ends ? c.key : Enter);
        // The next case would otherwise read the left-over Enter before its own key.
        if (c.ends) mem::Reset();  // the unused Enter
    }
    // 127 is typed as a character and then ends editing.
    Push({127});
    std::string text = "abc";
    EXPECT_EQ(EditLine(text, Column, Row, 12, FieldPalette, {}), 127 | TextChangedFlag);
    EXPECT_EQ(text, "abc\x7F");
}

// The low byte is the width, the high byte the alignment: 0 left, 1 right, 2 to 0x7F centred, and
// 0x80 upwards left again, as if the byte were signed. When centring leaves an odd blank over, it
// goes to the right: "ab" in 5 cells is " ab  ". A text that is too long keeps its first
// characters, even when right aligned, and width 0 gives an empty string.
TEST(PadText, Alignments) {
    const struct {
        std::string text;
        std::uint16_t widthAndAlignment;
        std::string result;
    } cases[] = {
        {"ab", 0x0005, "ab   "}, {"ab", 0x0105, "   ab"}, {"ab", 0x0205, " ab  "},    {"ab", 0x7F05, " ab  "},
        {"ab", 0x8005, "ab   "}, {"ab", 0xFF05, "ab   "}, {"abcdef", 0x0004, "abcd"}, {"abcdef", 0x0104, "abcd"},
        {"", 0x0203, "   "},     {"abc", 0x0100, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadText(c.text, c.widthAndAlignment), c.result) << c.text << " " << std::hex << c.widthAndAlignment;
}

}  // namespace
