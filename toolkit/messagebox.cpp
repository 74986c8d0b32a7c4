#include "toolkit/messagebox.h"

#include "platform/cp850.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"

namespace {
constexpr std::string_view LabelOk = " Ok "_cp850;
constexpr std::string_view LabelCancel = " Cancelar "_cp850;
constexpr std::string_view LabelYes = " Sim "_cp850;
constexpr std::string_view LabelNo = " Nao "_cp850;
constexpr std::string_view LabelRetry = " Repetir "_cp850;
constexpr std::string_view LabelHelp = " Ajuda "_cp850;
}  // namespace

std::array<std::string, 4> ButtonLabels = {std::string(LabelOk), std::string(LabelCancel), std::string(LabelRetry),
                                           std::string(LabelHelp)};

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
constexpr std::size_t LabelLength = 20;
constexpr char LineSeparator = '\r';


// The box of a message with neither a warning nor an error title is a plain notice.
constexpr std::string_view NoticeTitle = "Mensagem"_cp850;

// Which of the buttons 1 to 4 (index 0 unused) the box shows.
using Present = std::array<bool, 5>;

// The focus moved by one step, skipping absent buttons and wrapping between 4 and 1; it stays
// where it is when no other button is present.
int MoveFocus(int focus, int step, const Present& present) {
    auto wrap = [](int n) { return n < 1 ? 4 : n > 4 ? 1 : n; };
    int next = wrap(focus + step);
    while (!present[static_cast<std::size_t>(next)] && next != focus) next = wrap(next + step);
    return next;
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
    const auto n = static_cast<std::uint8_t>(lines.size());
    const auto buttonRow = static_cast<std::uint8_t>(n + 4);

    // Only the four button bits choose a row of the column table; Yes and No stand on the
    // places of Ok and Cancel.
    unsigned buttons;
    if (flags & BoxYesNo) {
        buttons = BoxOk | BoxCancel;
        ButtonLabels[0] = LabelYes;
        ButtonLabels[1] = LabelNo;
    } else {
        buttons = flags & (BoxOk | BoxCancel | BoxRetry | BoxHelp);
        ButtonLabels[0] = LabelOk;
        ButtonLabels[1] = LabelCancel;
    }
    if (buttons == 0) buttons = BoxOk;
    const auto& columns = ButtonColumns[buttons - 1];

    std::string_view title = NoticeTitle;
    if (flags & BoxWarning) title = "Aviso"_cp850;
    else if (flags & BoxError) title = "Erro"_cp850;

    Window* box = OpenWindow(6, 10, 72, static_cast<std::uint8_t>(n + 16), title, ' ', palette, SingleFrame);
    for (std::uint8_t i = 1; i <= n; ++i) WriteAt(2, static_cast<std::uint8_t>(i + 1), lines[i - 1], textAttr);
    DrawSeparator(static_cast<std::uint8_t>(n + 3), palette, SingleFrame);

    auto label = [](int button) {
        return std::string_view(ButtonLabels[static_cast<std::size_t>(button - 1)]).substr(0, LabelLength);
    };
    auto column = [&](int button) { return columns[static_cast<std::size_t>(button - 1)]; };

    Present present{};
    for (int button = 1; button <= 4; ++button)
        if (buttons & (1u << (button - 1))) {
            WriteAt(static_cast<std::uint8_t>(column(button) - 1), buttonRow, "[" + std::string(label(button)) + "]",
                    textAttr);
            present[static_cast<std::size_t>(button)] = true;
        }

    int focus = MoveFocus(0, +1, present);
    bool done = false;
    while (!done) {
        WriteAt(column(focus), buttonRow, label(focus), activeAttr);
        const KeyCode key = GetKey();
        WriteAt(column(focus), buttonRow, label(focus), textAttr);

        // The hot keys are the letters of Ok, Cancel, Retry and Help whatever the labels say.
        auto choose = [&](int button) {
            if (present[static_cast<std::size_t>(button)]) {
                focus = button;
                done = true;
            }
        };
        switch (key) {
            case KeyLeft: focus = MoveFocus(focus, focus == 1 ? +1 : -1, present); break;
            case KeyRight:
            case KeyTab: focus = MoveFocus(focus, focus == 4 ? -1 : +1, present); break;
            case 'A':
            case 'a': choose(4); break;
            case 'C':
            case 'c': choose(2); break;
            case 'O':
            case 'o': choose(1); break;
            case 'R':
            case 'r': choose(3); break;
            case KeyEsc:
                focus = 2;
                done = true;
                break;
            case KeyEnter: done = true; break;
            default: break;
        }
    }

    CloseWindow(box);
    SetCursorShape(entryShape);
    return static_cast<std::uint16_t>(1u << (focus - 1));
}
