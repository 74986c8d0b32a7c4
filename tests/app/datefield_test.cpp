// The date entry field on the memory machine, whose date is 05/03/1998.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/datefield.h"
#include "platform/memory/memory.h"
#include "tests/common/keys.h"

namespace mem = platform::memory;

namespace {
using namespace testkeys;

// The field stands in a window from screen column 11, row 8, at its column 15, row 4 as on the
// main screen: the text covers screen columns 25 to 34 of row 11.
constexpr int FieldX = 25, FieldY = 11;
// The low nibble is the text colour and the high nibble the background: bright white on black
// while the field is edited, black on light grey at rest.
constexpr std::uint8_t EditAttr = 0x0F, RestAttr = 0x70;  // palette 3: active and normal

// Each character becomes one key code, and the codes in more follow, so Keys("3102", {Enter})
// queues five keys.
std::vector<std::uint16_t> Keys(std::string_view digits, std::initializer_list<std::uint16_t> more = {}) {
    std::vector<std::uint16_t> keys(digits.begin(), digits.end());
    keys.insert(keys.end(), more);
    return keys;
}

class DateFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mem::Reset();
        InitToolkit();
        platform::SetWindow(11, 8, 70, 22);
        SetCursorKind(0);  // hidden, as the menu bar leaves it
    }
    // All keys are queued before EditDate runs. It either returns the key that ended the field or,
    // when it asks for a key after the last one, is left by KeysExhausted. The coordinates are
    // relative to the window: 11 + 15 - 1 = 25 and 8 + 4 - 1 = 11.
    KeyCode Edit(PackedDate& date, const std::vector<std::uint16_t>& keys) {
        for (auto k : keys) mem::PushKey(k);
        return EditDate(15, 4, 3, date);
    }
    std::string FieldText() { return mem::TextAt(FieldX, FieldY, 10); }
    // One cell in another colour is enough to fail, separators included.
    bool FieldIn(std::uint8_t attr) {
        for (int c = 0; c < 10; ++c)
            if (mem::AttrAt(FieldX + c, FieldY) != attr) return false;
        return true;
    }
};

// Day and month both differ from the machine's 05/03, so a date kept cannot be mistaken for
// today's.
constexpr PackedDate Christmas = PackDate(25, 12, 1998);

// Keys that do not end the field: what it shows and where the cursor stands when it waits again.
TEST_F(DateFieldTest, EditingKeys) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> keys;
        const char* text;
        // Counted from 1 in dd/mm/yyyy. The separators at 3 and 6 are stepped over, so the cursor
        // stands at 1, 2, 4, 5 or 7 to 10.
        int position;
    };
    // Backspace steps left and then puts 0 there: after 2512 the cursor is at 7, goes to 5, and
    // month 12 becomes 10. Del puts the 0 under the cursor and stays. With 00/00 the cursor goes
    // to the month, so a wrong month comes before a wrong day.
    const Case cases[] = {
        {"nothing typed", {}, "25/12/1998", 1},
        {"a digit steps on", Keys("0"), "05/12/1998", 2},
        {"over the first separator", Keys("11"), "11/12/1998", 4},
        {"over the second separator", Keys("0101"), "01/01/1998", 7},
        {"Backspace at 1", {Backspace}, "05/12/1998", 1},
        {"Backspace at 4", {Right, Right, Backspace}, "20/12/1998", 2},
        {"Backspace at 7", Keys("2512", {Backspace}), "25/10/1998", 5},
        {"Del at 10", {Right, Right, Right, Right, Right, Right, Right, Del}, "25/12/1990", 10},
        {"Del stays", {Right, Del}, "20/12/1998", 2},
        {"Right stops at 10", {Right, Right, Right, Right, Right, Right, Right, Right, Right}, "25/12/1998", 10},
        {"Left stops at 1", {Left, Left}, "25/12/1998", 1},
        {"Left from 7 to 5", {Right, Right, Right, Right, Left}, "25/12/1998", 5},
        {"Left from 4 to 2", {Right, Right, Left}, "25/12/1998", 2},
        {"other keys ignored", {'x', '/', F1, AltN}, "25/12/1998", 1},
        {"Enter on 31/02 goes to the day", Keys("3102", {Enter}), "31/02/1998", 1},
        {"Enter on month 13 goes to the month", Keys("1513", {Enter}), "15/13/1998", 4},
        {"Up on an impossible date", Keys("3102", {Up}), "31/02/1998", 1},
        {"PgDn on an impossible date", Keys("0000", {PgDn}), "00/00/1998", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so each needs a fresh machine; otherwise the screen and
        // cursor of the case before would carry over.
        SetUp();
        PackedDate date = Christmas;
        // Running out of keys is the expected end here: it stops the field while it waits, with
        // its editing look still on the screen.
        EXPECT_THROW(Edit(date, c.keys), mem::KeysExhausted);
        EXPECT_EQ(FieldText(), c.text);
        EXPECT_TRUE(FieldIn(EditAttr));
        // WhereX counts from the window's edge, as EditDate's column does: position 4 is column
        // 18.
        EXPECT_EQ(platform::WhereX(), 15 + c.position - 1);
        EXPECT_EQ(platform::WhereY(), 4);
        EXPECT_EQ(mem::CursorLookNow(), mem::CursorLook::Underline);
        EXPECT_EQ(date, Christmas) << "nothing is stored while editing";
    }
}

// Keys that end the field: its result, the date stored and the field left in the rest look.
TEST_F(DateFieldTest, LeavingTheField) {
    struct Case {
        const char* name;
        // 0 stands for no date.
        PackedDate start;
        std::vector<std::uint16_t> keys;
        KeyCode result;
        PackedDate stored;
        const char* shown;
    };
    const PackedDate today = PackDate(5, 3, 1998);
    // The eighth digit ends the field and reports Enter, though no Enter was queued. In the Up
    // case, 31/02 holds the field and sends the cursor to the day; 2 and 8 make it 28/02, and Down
    // then leaves. Year 0095 is stored as 95, with no century added. Esc drops the typed digits.
    const Case cases[] = {
        {"eight digits end it", today, Keys("25121998"), Enter, Christmas, "25/12/1998"},
        {"Enter on 29/02/2000", PackDate(29, 2, 2000), {Enter}, Enter, PackDate(29, 2, 2000), "29/02/2000"},
        {"Enter after a wrong day", today, Keys("3102", {Enter, '2', '8', Enter}), Enter, PackDate(28, 2, 1998),
         "28/02/1998"},
        {"Enter after a wrong month", today, Keys("1513", {Enter, '1', '2', Enter}), Enter, PackDate(15, 12, 1998),
         "15/12/1998"},
        {"Up waits for a valid date", today, Keys("3102", {Up, '2', '8', Down}), Down, PackDate(28, 2, 1998),
         "28/02/1998"},
        {"Tab", Christmas, Keys("01", {Tab}), Tab, PackDate(1, 12, 1998), "01/12/1998"},
        {"PgUp", Christmas, {PgUp}, PgUp, Christmas, "25/12/1998"},
        {"PgDn", Christmas, {PgDn}, PgDn, Christmas, "25/12/1998"},
        {"year 0095", today, Keys("05030095"), Enter, PackDate(5, 3, 95), "05/03/0095"},
        {"Esc keeps a date", Christmas, Keys("0101", {Esc}), Esc, Christmas, "25/12/1998"},
        {"Esc on no date stores today", 0, Keys("0101", {Esc}), Esc, today, "05/03/1998"},
        {"Enter on no date stores today", 0, {Enter}, Enter, today, "05/03/1998"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A shape set after SetUp has hidden the cursor, so the check below finds this very value
        // only if the field restores it.
        SetCursorShape(0x0B0C);
        PackedDate date = c.start;
        EXPECT_EQ(Edit(date, c.keys), c.result);
        // No key may be left over: a field that ended too early would leave some in the queue.
        EXPECT_EQ(mem::KeysLeft(), 0u);
        EXPECT_EQ(date, c.stored);
        EXPECT_EQ(FieldText(), c.shown);
        EXPECT_TRUE(FieldIn(RestAttr));
        EXPECT_EQ(GetCursorShape(), 0x0B0C) << "the cursor shape is given back";
        // The window from SetUp is still in force; its column 11 is 10 here, where columns count
        // from 0.
        EXPECT_EQ(CurrentOutputWindow().left, 10);
    }
}

// Today's date is only displayed at first; the caller's 0 is replaced when the field ends, as the
// last cases above show.
TEST_F(DateFieldTest, NoDateShowsTodayWhileEditing) {
    PackedDate date = 0;
    EXPECT_THROW(Edit(date, {}), mem::KeysExhausted);
    EXPECT_EQ(FieldText(), "05/03/1998");
    EXPECT_EQ(date, 0u);
}

// ShowDate takes the colour attribute itself, where EditDate is given a palette number. 0x1E
// matches neither look of the field.
TEST_F(DateFieldTest, ShowDateWritesTheDateText) {
    ShowDate(15, 4, 0x1E, PackDate(7, 9, 1999));
    EXPECT_EQ(FieldText(), "07/09/1999");
    EXPECT_TRUE(FieldIn(0x1E));
    ShowDate(15, 4, 0x1E, 0);
    EXPECT_EQ(FieldText(), "05/03/1998");
}

}  // namespace
