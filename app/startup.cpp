#include "app/startup.h"

#include <string>

#include "app/programstate.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {
constexpr std::uint8_t ConsoleAttr = 0x07;  // light grey on black

struct AnnouncementLayout {
    int row;
    std::size_t leadingBlanks;
    std::size_t length;
};

}  // namespace

constexpr std::array<std::string_view, 19> AnnouncementRows = {
    "",
    "",
    "",
    "",
    "     Participe do I Simpósio Brasileiro de Magnetismo Terrestre e Navegação"_cp850,
    "",
    "      no Centro de Convenções Vale do Norte, em Serra das Agulhas - Brasil."_cp850,
    "                      Período : de 14/09/1998 a 18/09/1998"_cp850,
    "",
    "                                  Informações :"_cp850,
    "                           simposio@magnetismo.example"_cp850,
    "                     Fone (011) 555-0100  Fax (011) 555-0101"_cp850,
    "",
    "                           Promoção: Soc. Rumo Austral"_cp850,
    "                          Organização: Núcleo Agulha Sul"_cp850,
    "",
    "",
    "",
    "                        Pressione ENTER para continuar ... "_cp850,
};

namespace {

// Where each written row of the announcement begins and how long it is.
constexpr std::array<AnnouncementLayout, 9> Layout = {{
    {5, 5, 75},
    {7, 6, 75},
    {8, 22, 58},
    {10, 34, 47},
    {11, 27, 54},
    {12, 21, 60},
    {14, 27, 54},
    {15, 26, 56},
    {19, 24, 59},
}};

constexpr bool LaidOut() {
    int written = 0;
    for (const auto& row : Layout) {
        const std::string_view text = AnnouncementRows[static_cast<std::size_t>(row.row - 1)];
        if (text.size() != row.length) return false;
        if (text.find_first_not_of(' ') != row.leadingBlanks) return false;
        ++written;
    }
    for (const auto text : AnnouncementRows)
        if (!text.empty()) --written;
    return written == 0;
}
static_assert(LaidOut(), "each announcement row keeps its leading blanks and its length");
}  // namespace

namespace {
constexpr std::string_view RegionalPeriodRow = "Use-o para cálculos da declinação entre 31/12/1989 e 30/12/2000"_cp850;
constexpr std::string_view IgrfPeriodRow =
    "Use-o para cálculos da declinação entre 01/01/1900 e 31/12/2029 (IGRF-14)"_cp850;
// Each row is written from column 1 with a line end: a row longer than the screen would wrap
// onto the next one.
static_assert(IgrfPeriodRow.size() < 80 && RegionalPeriodRow.size() < 80, "a banner row fits on its screen row");
}  // namespace

std::array<std::string_view, 5> BannerRows(const ModelChoice& model) {
    return {
        TitleLine,
        "Publicação do Núcleo Agulha Sul"_cp850,
        "Autoria: Equipe de Geomagnetismo do Núcleo Agulha Sul"_cp850,
        "",
        model.kind == ModelChoice::Igrf ? IgrfPeriodRow : RegionalPeriodRow,
    };
}

namespace {
void ClearWholeScreen() {
    platform::SetWindow(1, 1, platform::ScreenColumns(), platform::ScreenRows());
    platform::SetTextAttr(ConsoleAttr);
    platform::ClearOutputWindow();
}

void ShowBuiltInAnnouncement() {
    ClearWholeScreen();
    for (std::size_t i = 0; i + 1 < AnnouncementRows.size(); ++i) platform::ConsoleWriteLine(AnnouncementRows[i]);
    platform::ConsoleWrite(AnnouncementRows.back());
    // Whatever is typed is echoed and discarded; only Enter goes on.
    platform::ConsoleReadLine();
}
}  // namespace

void ShowStartUpScreens(const ModelChoice& model) {
    // The platform hands the terminal over to the program and takes it back afterwards. A program
    // that somebody else could have put in the folder is not run: the built-in announcement is
    // shown instead, as when there is none.
    const std::string program(AnnouncementProgram);
    if (!platform::SafeToRun(program) || platform::RunProgram(program, {}) != 0) ShowBuiltInAnnouncement();
    SetStartUpValues();
    ClearWholeScreen();
    for (const auto row : BannerRows(model)) platform::ConsoleWriteLine(row);
}
