#include "toolkit/messagebox.h"

#include "platform/cp850.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"

const std::array<std::string_view, 4> ButtonLabels = {" Ok "_cp850, " Cancelar "_cp850, " Repetir "_cp850,
                                                      " Ajuda "_cp850};
const std::array<std::string_view, 2> YesNoLabels = {" Sim "_cp850, " Nao "_cp850};

const std::array<std::array<std::uint8_t, 4>, 15> ButtonColumns = {{
    {30, 0, 0, 0},     // Ok
    {0, 28, 0, 0},     // Cancel
    {25, 33, 0, 0},    // Ok Cancel (also Yes No)
    {0, 0, 28, 0},     // Retry
    {25, 0, 32, 0},    // Ok Retry
    {0, 22, 35, 0},    // Cancel Retry
    {19, 26, 39, 0},   // Ok Cancel Retry
    {0, 0, 0, 29},     // Help
    {25, 0, 0, 32},    // Ok Help
    {0, 22, 0, 35},    // Cancel Help
    {19, 26, 0, 39},   // Ok Cancel Help
    {0, 0, 24, 36},    // Retry Help
    {19, 0, 26, 38},   // Ok Retry Help
    {0, 16, 29, 41},   // Cancel Retry Help
    {15, 22, 35, 47},  // all four
}};

namespace {
constexpr std::size_t MaxLines = 5;
constexpr std::size_t MaxLineLength = 63;
constexpr std::size_t MaxMessageLength = 255;
constexpr char LineSeparator = '\r';

// The box of a message with neither a warning nor an error title is a plain notice.
constexpr std::string_view NoticeTitle = "Mensagem"_cp850;

// The buttons of one box, numbered 1 to 4 (Ok, Cancel, Retry, Help; index 0 unused): which are
// present, their labels and the interior columns of their labels.
struct BoxButtons {
    std::array<bool, 5> present{};
    std::array<std::string_view, 5> labels{};
    std::array<std::uint8_t, 5> columns{};
};

// Only the four button bits choose a row of the column table; Yes and No stand on the places
// and labels of Ok and Cancel. A box without buttons has Ok.
BoxButtons ButtonsOf(std::uint16_t flags) {
    const bool yesNo = (flags & BoxYesNo) != 0;
    unsigned buttons = yesNo ? BoxOk | BoxCancel : flags & (BoxOk | BoxCancel | BoxRetry | BoxHelp);
    if (buttons == 0) buttons = BoxOk;
    BoxButtons box;
    for (std::size_t button = 1; button <= 4; ++button) {
        box.present[button] = (buttons & (1u << (button - 1))) != 0;
        box.labels[button] = yesNo && button <= 2 ? YesNoLabels[button - 1] : ButtonLabels[button - 1];
        box.columns[button] = ButtonColumns[buttons - 1][button - 1];
    }
    return box;
}

std::string_view TitleOf(std::uint16_t flags) {
    if (flags & BoxWarning) return "Aviso"_cp850;
    if (flags & BoxError) return "Erro"_cp850;
    return NoticeTitle;
}

// The focus moved by one step, skipping absent buttons and wrapping between 4 and 1; it stays
// where it is when no other button is present.
int MoveFocus(int focus, int step, const BoxButtons& box) {
    auto wrap = [](int n) { return n < 1 ? 4 : n > 4 ? 1 : n; };
    int next = wrap(focus + step);
    while (!box.present[static_cast<std::size_t>(next)] && next != focus) next = wrap(next + step);
    return next;
}

// The button a hot key stands for: the letters of Ok, Cancel, Retry and Help whatever the
// labels say; 0 for any other key.
int HotKeyButton(KeyCode key) {
    switch (key) {
        case 'O':
        case 'o': return 1;
        case 'C':
        case 'c': return 2;
        case 'R':
        case 'r': return 3;
        case 'A':
        case 'a': return 4;
        default: return 0;
    }
}

// Applies a key to the focused button; true when the key gives the box's answer, the button
// then focused. Esc answers Cancel whether the box shows it or not.
bool ApplyBoxKey(KeyCode key, const BoxButtons& box, int& focus) {
    switch (key) {
        case KeyLeft: focus = MoveFocus(focus, focus == 1 ? +1 : -1, box); return false;
        case KeyRight:
        case KeyTab: focus = MoveFocus(focus, focus == 4 ? -1 : +1, box); return false;
        case KeyEsc: focus = 2; return true;
        case KeyEnter: return true;
        default: break;
    }
    const int button = HotKeyButton(key);
    if (button == 0 || !box.present[static_cast<std::size_t>(button)]) return false;
    focus = button;
    return true;
}

// Opens the box's window with its message lines, the separator and the buttons in brackets.
Window* OpenBox(const std::vector<std::string>& lines, std::string_view title, const BoxButtons& box, Palette palette,
                std::uint8_t textAttr) {
    const auto n = static_cast<std::uint8_t>(lines.size());
    Window* window = OpenWindow(6, 10, 72, static_cast<std::uint8_t>(n + 16), title, ' ', palette, SingleFrame);
    for (std::uint8_t i = 1; i <= n; ++i) WriteAt(2, static_cast<std::uint8_t>(i + 1), lines[i - 1], textAttr);
    DrawSeparator(static_cast<std::uint8_t>(n + 3), palette, SingleFrame);
    for (std::size_t button = 1; button <= 4; ++button)
        if (box.present[button])
            WriteAt(static_cast<std::uint8_t>(box.columns[button] - 1), static_cast<std::uint8_t>(n + 4),
                    "[" + std::string(box.labels[button]) + "]", textAttr);
    return window;
}

// Waits for the answer, the focused button drawn in the active colour; returns its number.
int AwaitAnswer(const BoxButtons& box, std::uint8_t row, std::uint8_t textAttr, std::uint8_t activeAttr) {
    int focus = MoveFocus(0, +1, box);
    for (;;) {
        const auto button = static_cast<std::size_t>(focus);
        WriteAt(box.columns[button], row, box.labels[button], activeAttr);
        const KeyCode key = GetKey();
        WriteAt(box.columns[button], row, box.labels[button], textAttr);
        if (ApplyBoxKey(key, box, focus)) return focus;
    }
}
}  // namespace

std::vector<std::string> BreakMessageLines(std::string_view message) {
    message = message.substr(0, MaxMessageLength);

    // The parts between carriage returns; a last part after the final one counts only when it
    // holds something.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < message.size(); ++i)
        if (message[i] == LineSeparator) {
            parts.push_back(message.substr(start, i - start));
            start = i + 1;
        }
    if (start < message.size()) parts.push_back(message.substr(start));

    std::vector<std::string> lines;
    for (std::string_view part : parts) {
        while (lines.size() < MaxLines && part.size() > MaxLineLength) {
            // Break after a blank in positions 59 to 62 when there is one, else after 63.
            std::size_t k = MaxLineLength;
            for (std::size_t p = 59; p <= 62; ++p)
                if (part[p - 1] == ' ') {
                    k = p;
                    break;
                }
            lines.emplace_back(part.substr(0, k));
            part.remove_prefix(k);
        }
        if (lines.size() >= MaxLines) break;
        lines.emplace_back(part);
    }
    return lines;
}

std::uint16_t ShowMessageBox(std::uint16_t flags, Palette palette, std::string_view message) {
    const CursorShape entryShape = GetCursorShape();
    SetCursorKind(0);
    const std::uint8_t textAttr = SchemeAttr(palette, RoleNormal);
    const std::uint8_t activeAttr = SchemeAttr(palette, RoleActive);

    const std::vector<std::string> lines = BreakMessageLines(message);
    const BoxButtons box = ButtonsOf(flags);
    Window* window = OpenBox(lines, TitleOf(flags), box, palette, textAttr);
    const int answer = AwaitAnswer(box, static_cast<std::uint8_t>(lines.size() + 4), textAttr, activeAttr);
    CloseWindow(window);
    SetCursorShape(entryShape);
    return static_cast<std::uint16_t>(1u << (answer - 1));
}
