// Message boxes: layout, line breaking, buttons, focus and answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp850.h"
#include "tests/common/keys.h"
#include "toolkit/keyboard.h"
#include "toolkit/messagebox.h"
#include "toolkit_fixture.h"

namespace {
using namespace toolkit_test;

using namespace testkeys;
constexpr Palette BoxPalette = 4;
// The combination behind most of the layout and answer checks: one button, and the warning title.
constexpr std::uint16_t FormFlags = BoxOk | BoxWarning;

// Two ways to look at a box: Answer checks what it returns and that it leaves no trace, ShowOpen
// what it looks like while open. ShowOpen leaves the picture of the box on the screen, so a test
// that goes on afterwards resets first.
class MessageBoxTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        BusyScreen(2, 2, 79, 24);
    }

    // Shows a box with the keys scripted; every key must be used and the screen given back.
    std::uint16_t Answer(std::uint16_t flags, std::string_view message, const std::vector<KeyCode>& keys) {
        for (KeyCode k : keys) mem::PushKey(k);
        const Snapshot before = Snapshot::Take();
        const std::uint16_t result = ShowMessageBox(flags, BoxPalette, message);
        // A box that closed too early would leave keys behind and spoil the next answer. It also
        // proves that ignored letters were really read before the key that closed the box.
        EXPECT_EQ(mem::KeysLeft(), 0u);
        ExpectSame(before, Snapshot::Take());
        return result;
    }

    // Shows a box and puts on the screen what it showed while it waited for its first key,
    // with the cursor's shape of that moment; the box itself is answered with Esc and closed.
    void ShowOpen(std::uint16_t flags, std::string_view message) {
        // Static because the hook's lambda captures nothing and can still reach it; clearing it
        // here keeps an earlier box's picture from passing for this one.
        static Snapshot seen;
        seen = Snapshot{};
        // Seconds counted by earlier waits would shift the moment the timer hook runs.
        idleState = IdleState{};
        idleSettings.TimerPeriod1 = -1;  // a timer hook every second of waiting
        toolkitHooks.TimerHook1 = [] { seen = Snapshot::Take(); };
        // The pause lasts 100 hundredths, one second, so the hook fires while the box is open and
        // Esc arrives after it.
        mem::PushPause(100);
        mem::PushKey(Esc);
        ShowMessageBox(flags, BoxPalette, message);
        // Later waits must not run the hook again.
        ResetIdleSettingsAndHooks();
        // The assertion only returns from this function, so the calling test still goes on to its
        // own checks.
        ASSERT_FALSE(seen.cells.empty()) << "the box did not wait for a key";
        // Puts the picture back into screen memory, where TextAt and AttrAt read it as if the box
        // were still open.
        std::copy(seen.cells.begin(), seen.cells.end(), platform::ScreenMemory());
        platform::SetCursorShapeValue(seen.cursorShape);
    }
};

// With one message line the box takes rows 10 to 17 and columns 6 to 72: title bar on 10, frame
// from 11, message on 13, separator on 15 and buttons on 16.
TEST_F(MessageBoxTest, TheFormsWarningBox) {
    ShowOpen(FormFlags, "Data fora dos limites");
    // Palette 4 of the colour table: title white on cyan, body white on red, focused button red
    // on light grey.
    const std::uint8_t title = 0x3F, normal = 0x4F, active = 0x74;
    EXPECT_EQ(mem::TextAt(6, 10, 8), " Aviso  ");
    EXPECT_EQ(mem::AttrAt(6, 10), title);
    EXPECT_EQ(mem::AttrAt(72, 10), title);
    EXPECT_EQ(mem::TextAt(6, 11, 1), "┌"_cp850);
    EXPECT_EQ(mem::TextAt(72, 11, 1), "┐"_cp850);
    EXPECT_EQ(mem::TextAt(7, 13, 23), " Data fora dos limites ");
    EXPECT_EQ(mem::AttrAt(8, 13), normal);
    EXPECT_EQ(mem::TextAt(6, 15, 2), "├─"_cp850);
    EXPECT_EQ(mem::TextAt(71, 15, 2), "─┤"_cp850);
    EXPECT_EQ(mem::TextAt(34, 16, 8), " [ Ok ] ");
    EXPECT_EQ(mem::AttrAt(35, 16), normal);
    // The focus colour covers the label with its blanks, columns 36 to 39; the brackets at 35 and
    // 40 keep the body colour.
    for (int x = 36; x <= 39; ++x) EXPECT_EQ(mem::AttrAt(x, 16), active) << x;
    EXPECT_EQ(mem::AttrAt(40, 16), normal);
    EXPECT_EQ(mem::TextAt(6, 17, 1), "└"_cp850);
    EXPECT_EQ(mem::TextAt(72, 17, 1), "┘"_cp850);
    EXPECT_EQ(mem::CursorLookNow(), mem::CursorLook::Hidden);
}

// Esc answers BoxCancel although this box has no such button, so callers must expect a value they
// did not offer. With a single button, moving the focus changes nothing, and letters of absent
// buttons are skipped.
TEST_F(MessageBoxTest, TheFormsBoxAnswers) {
    const struct {
        std::vector<KeyCode> keys;
        std::uint16_t result;
    } cases[] = {
        {{Enter}, BoxOk},
        {{'O'}, BoxOk},
        {{'o'}, BoxOk},
        {{Esc}, BoxCancel},
        {{Left, Right, Tab, Enter}, BoxOk},
        {{'C', 'c', 'R', 'A', 'S', 'x', Enter}, BoxOk},
    };
    for (const auto& c : cases) EXPECT_EQ(Answer(FormFlags, "Latitude fora dos limites", c.keys), c.result);
}

// The focus does not always go round. With 11 (Ok, Cancel, Help) Right visits 1, 2, 4 and then 2
// again, while Left swaps between 1 and 2; with 14 Left does go round: 2, 4, 3, 2. Change the
// movement code only with this table at hand.
TEST_F(MessageBoxTest, FocusMovesOverEveryCombination) {
    // For each combination of buttons: the focus after 0 to 3 presses of Right, and of Left.
    const struct {
        std::uint16_t buttons;
        // Button numbers 1 to 4, indexed by the count of presses. Entry 0 is the button that has
        // the focus when the box opens: the lowest one present.
        int right[4], left[4];
    } cases[] = {
        {1, {1, 1, 1, 1}, {1, 1, 1, 1}},  {2, {2, 2, 2, 2}, {2, 2, 2, 2}},  {3, {1, 2, 1, 2}, {1, 2, 1, 2}},
        {4, {3, 3, 3, 3}, {3, 3, 3, 3}},  {5, {1, 3, 1, 3}, {1, 3, 1, 3}},  {6, {2, 3, 2, 3}, {2, 3, 2, 3}},
        {7, {1, 2, 3, 1}, {1, 2, 1, 2}},  {8, {4, 4, 4, 4}, {4, 4, 4, 4}},  {9, {1, 4, 1, 4}, {1, 4, 1, 4}},
        {10, {2, 4, 2, 4}, {2, 4, 2, 4}}, {11, {1, 2, 4, 2}, {1, 2, 1, 2}}, {12, {3, 4, 3, 4}, {3, 4, 3, 4}},
        {13, {1, 3, 4, 3}, {1, 3, 1, 3}}, {14, {2, 3, 4, 3}, {2, 4, 3, 2}}, {15, {1, 2, 3, 4}, {1, 2, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons);
        for (int presses = 0; presses < 4; ++presses) {
            // Both vectors hold the move key repeated presses times, and with 0 presses they are
            // empty, so the Enter added below answers for the starting focus.
            std::vector<KeyCode> right(static_cast<std::size_t>(presses), Right), left(right.size(), Left),
                tab(right.size(), Tab);
            right.push_back(Enter);
            left.push_back(Enter);
            tab.push_back(Enter);
            // Button n answers with bit n - 1: focus on 3 returns 1 << 2, which is 4.
            EXPECT_EQ(Answer(c.buttons, "x", right), 1 << (c.right[presses] - 1)) << presses << " Right";
            EXPECT_EQ(Answer(c.buttons, "x", tab), 1 << (c.right[presses] - 1)) << presses << " Tab";
            EXPECT_EQ(Answer(c.buttons, "x", left), 1 << (c.left[presses] - 1)) << presses << " Left";
        }
    }
}

// The letters are in the order of the button bits, so index b - 1 belongs to bit b - 1. Esc gives
// BoxCancel for each of the 15 combinations, with or without that button.
TEST_F(MessageBoxTest, HotKeysChooseOnlyPresentButtonsAndEscIsCancel) {
    const char letters[4] = {'O', 'C', 'R', 'A'};
    for (std::uint16_t buttons = 1; buttons <= 15; ++buttons) {
        SCOPED_TRACE(testing::Message() << "buttons " << buttons);
        int firstPresent = 0;
        // Counts down so that the lowest button present is stored last and wins: for 12 (bits 3
        // and 4) the result is 3.
        for (int b = 4; b >= 1; --b)
            if (buttons & (1 << (b - 1))) firstPresent = b;
        for (int b = 1; b <= 4; ++b) {
            const bool present = buttons & (1 << (b - 1));
            // Adding 32 turns an ASCII capital into its small letter.
            const KeyCode upper = static_cast<KeyCode>(letters[b - 1]), lower = static_cast<KeyCode>(upper + 32);
            if (present) {
                EXPECT_EQ(Answer(buttons, "x", {upper}), 1 << (b - 1));
                EXPECT_EQ(Answer(buttons, "x", {lower}), 1 << (b - 1));
            } else {
                // Both letters are passed over and Enter takes the button focused at the start;
                // for 12, 'O', 'o' and Enter return 4.
                EXPECT_EQ(Answer(buttons, "x", {upper, lower, Enter}), 1 << (firstPresent - 1));
            }
        }
        EXPECT_EQ(Answer(buttons, "x", {Esc}), BoxCancel);
    }
}

TEST_F(MessageBoxTest, ButtonsSitInBracketsAtTheirColumns) {
    // The interior column of each label's first character, by combination: Ok, Cancel, Retry,
    // Help; 0 for a button that is absent.
    constexpr int Columns[15][4] = {
        {30, 0, 0, 0},   {0, 28, 0, 0},   {25, 33, 0, 0},  {0, 0, 28, 0},   {25, 0, 32, 0},
        {0, 22, 35, 0},  {19, 26, 39, 0}, {0, 0, 0, 29},   {25, 0, 0, 32},  {0, 22, 0, 35},
        {19, 26, 0, 39}, {0, 0, 24, 36},  {19, 0, 26, 38}, {0, 16, 29, 41}, {15, 22, 35, 47},
    };
    const char* const Labels[4] = {" Ok ", " Cancelar ", " Repetir ", " Ajuda "};
    for (std::uint16_t buttons = 1; buttons <= 15; ++buttons) {
        SCOPED_TRACE(testing::Message() << "buttons " << buttons);
        // ShowOpen has left the previous box on the screen.
        mem::Reset();
        InitToolkit();
        ShowOpen(buttons, "x");
        // Interior column c lies on screen column 6 + c; the buttons must not overlap and must
        // stay inside the frame.
        std::string row = mem::TextAt(7, 16, 65), expected(65, ' ');
        for (int b = 1; b <= 4; ++b) {
            const int column = Columns[buttons - 1][b - 1];
            if (!(buttons & (1 << (b - 1)))) {
                EXPECT_EQ(column, 0);
                continue;
            }
            const std::string button = std::string("[") + Labels[b - 1] + "]";
            // The bracket stands one column before the label and the row string starts at interior
            // column 1, so a label at column c has its bracket at index c - 2. Ok alone: 30 gives
            // index 28, screen column 35.
            ASSERT_GE(column, 2);
            ASSERT_LE(column - 2 + static_cast<int>(button.size()), 65);
            for (std::size_t i = 0; i < button.size(); ++i) {
                ASSERT_EQ(expected[static_cast<std::size_t>(column - 2) + i], ' ') << "buttons overlap";
                expected[static_cast<std::size_t>(column - 2) + i] = button[i];
            }
        }
        // Compares the gaps too, so a stray character between the buttons fails.
        EXPECT_EQ(row, expected);
    }
}

// The yes/no box changes the labels but not the hot keys: 'O' and 'C' still choose the first and
// second button, while 'S' and 'N' do nothing. In the last script it is Right and Enter that
// return 2.
TEST_F(MessageBoxTest, YesNoBox) {
    ShowOpen(BoxYesNo | BoxWarning, "Continuar?");
    EXPECT_EQ(mem::TextAt(30, 16, 15), "[ Sim ] [ Nao ]");
    mem::Reset();
    InitToolkit();
    EXPECT_EQ(Answer(BoxYesNo, "x", {'O'}), 1);
    EXPECT_EQ(Answer(BoxYesNo, "x", {'C'}), 2);
    EXPECT_EQ(Answer(BoxYesNo, "x", {'S', 'N', 's', 'n', Right, Enter}), 2);
    // The next plain box has its own labels again.
    mem::Reset();
    InitToolkit();
    ShowOpen(BoxOk | BoxCancel, "x");
    EXPECT_EQ(mem::TextAt(30, 16, 20), "[ Ok ]  [ Cancelar ]");
}

// The low four bits choose the buttons. 0x20 has none of them and the box acts as if Ok were asked
// for; 0xE8 leaves Help alone, so 'O' is passed over; 0x4F shows all four, at the same columns as
// 15.
TEST_F(MessageBoxTest, LowByteBitsOutsideTheButtonsAreIgnored) {
    EXPECT_EQ(Answer(0x20 | BoxWarning, "x", {Right, Enter}), BoxOk);
    EXPECT_EQ(Answer(0xE8, "x", {'O', 'A'}), BoxHelp);
    ShowOpen(0x4F, "x");
    EXPECT_EQ(mem::TextAt(20, 16, 4), "[ Ok");
    EXPECT_EQ(mem::TextAt(52, 16, 9), "[ Ajuda ]");
}

// A warning wins over an error when both are set, and neither gives the neutral title. Ten cells
// are read, so the shorter titles must be followed by blanks.
TEST_F(MessageBoxTest, TitleByFlags) {
    const struct {
        std::uint16_t flags;
        std::string bar;
    } cases[] = {
        {BoxOk | BoxWarning, " Aviso    "},
        {BoxOk | BoxError, " Erro     "},
        {BoxOk | BoxWarning | BoxError, " Aviso    "},
        {BoxOk, " Mensagem "},
    };
    for (const auto& c : cases) {
        mem::Reset();
        InitToolkit();
        ShowOpen(c.flags, "x");
        EXPECT_EQ(mem::TextAt(6, 10, 10), c.bar);
    }
}

// The top stays on row 10 and each line pushes the bottom down by one, from row 16 for an empty
// message to 21 for five lines. Lines past the fifth are dropped.
TEST_F(MessageBoxTest, BoxGrowsWithTheLines) {
    const struct {
        std::string message;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"um", {"um"}},
        {"um\rdois\rtres", {"um", "dois", "tres"}},
        {"1\r2\r3\r4\r5\r6\r7", {"1", "2", "3", "4", "5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        mem::Reset();
        InitToolkit();
        // A patterned background makes an overwritten row below the box show up.
        PatternScreen();
        const int n = static_cast<int>(c.lines.size()), bottom = n + 16;
        const std::string belowBefore = mem::RowText(bottom + 1);
        ShowOpen(BoxOk, c.message);
        // Words in the table must not exceed five characters: 5 - size() is unsigned and would
        // wrap round.
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(mem::TextAt(8, 12 + i, 5),
                      c.lines[static_cast<std::size_t>(i - 1)] +
                          std::string(5 - c.lines[static_cast<std::size_t>(i - 1)].size(), ' '));
        EXPECT_EQ(mem::TextAt(7, 13 + n, 65), std::string(65, ' '));
        EXPECT_EQ(mem::TextAt(6, bottom - 2, 2), "├─"_cp850);
        EXPECT_EQ(mem::TextAt(35, bottom - 1, 6), "[ Ok ]");
        EXPECT_EQ(mem::TextAt(6, bottom, 1), "└"_cp850);
        EXPECT_EQ(mem::RowText(bottom + 1), belowBefore);
    }
}

// A part longer than 63 characters is cut at the first blank on positions 59 to 62, and the blank
// stays at the end of its line; otherwise at 63. Character 13 separates parts, and a closing one
// adds none, though alone it gives one empty line.
TEST(BreakMessageLines, PartsAndWrapping) {
    const std::string x70(70, 'x');
    std::string blankAt60(70, 'y'), blankAt58(70, 'y'), blanksAt59And62(70, 'y');
    // Names count positions from 1 and indexes from 0, so blankAt60 has its blank at index 59 and
    // its first line is 60 characters long.
    blankAt60[59] = ' ';
    blankAt58[57] = ' ';
    blanksAt59And62[58] = blanksAt59And62[61] = ' ';
    std::string blankAt62(70, 'y'), blankAt63(70, 'y');
    blankAt62[61] = ' ';
    blankAt63[62] = ' ';
    const struct {
        const char* what;
        std::string message;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", {}},
        {"one part", "abc", {"abc"}},
        {"a closing 13 adds no part", "abc\r", {"abc"}},
        {"a lone 13", "\r", {""}},
        {"two 13s give an empty part", "a\r\rb", {"a", "", "b"}},
        {"exactly 63", std::string(63, 'z'), {std::string(63, 'z')}},
        {"70 without blanks", x70, {std::string(63, 'x'), std::string(7, 'x')}},
        {"a blank at 60 ends the line", blankAt60, {blankAt60.substr(0, 60), blankAt60.substr(60)}},
        {"a blank at 58 is too early", blankAt58, {blankAt58.substr(0, 63), blankAt58.substr(63)}},
        {"the first blank from 59 wins", blanksAt59And62, {blanksAt59And62.substr(0, 59), blanksAt59And62.substr(59)}},
        {"a blank at 62 ends the line", blankAt62, {blankAt62.substr(0, 62), blankAt62.substr(62)}},
        {"a blank at 63 is past the choice", blankAt63, {blankAt63.substr(0, 63), blankAt63.substr(63)}},
        {"at most five lines", "1\r2\r3\r4\r5\r6\r7", {"1", "2", "3", "4", "5"}},
        {"a long part counts its lines",
         std::string(130, 'w') + "\rb\rc\rd",
         {std::string(63, 'w'), std::string(63, 'w'), "wwww", "b", "c"}},
        {"the message is cut to 255",
         std::string(300, 'v'),
         {std::string(63, 'v'), std::string(63, 'v'), std::string(63, 'v'), std::string(63, 'v'), "vvv"}},
    };
    // The limit of five applies after wrapping: 130 characters fill three lines (63, 63 and 4),
    // leaving room for "b" and "c" but not "d". A message of 300 is first cut to 255, which makes
    // four full lines and "vvv".
    for (const auto& c : cases) EXPECT_EQ(BreakMessageLines(c.message), c.lines) << c.what;
}

}  // namespace
