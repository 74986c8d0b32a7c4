// The start-up screens: the announcement program or the built-in announcement, the start-up
// values, the banner.
#include <sys/stat.h>

#include "app/startup.h"
#include "app_fixture.h"

namespace apptest {
namespace {

// The built-in announcement's rows 1 to 19.
constexpr std::array<std::string_view, 19> AnnouncementTexts = {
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

std::string Row(std::string_view text) {
    std::string row(text);
    row.resize(80, ' ');
    return row;
}

TEST_F(AppTest, BuiltInAnnouncementWaitsAtItsPromptAndEchoesWhatIsTyped) {
    memory::PushText("xy");
    EXPECT_THROW(ShowStartUpScreens(), memory::KeysExhausted);
    for (int row = 1; row <= 18; ++row)
        EXPECT_EQ(memory::RowText(row), Row(AnnouncementTexts[static_cast<std::size_t>(row - 1)])) << row;
    EXPECT_EQ(memory::RowText(19), Row(std::string(AnnouncementTexts[18]) + "xy"));
    EXPECT_EQ(memory::TextAt(25, 19, 35), "Pressione ENTER para continuar ... ");
    EXPECT_EQ(platform::WhereX(), 62);
    EXPECT_EQ(platform::WhereY(), 19);
    EXPECT_EQ(memory::AttrAt(30, 5), 0x07);
}

TEST_F(AppTest, EnterAtThePromptGoesOnToTheBannerWithTheStartUpValues) {
    programState.latitude = programState.longitude = programState.declination = 1;
    programState.annualVariation = 1;
    programState.date = 1;
    programState.linesPerPage = 3;
    programState.observationNumber = 9;
    memory::PushText("abc");
    memory::PushKey(Enter);
    ShowStartUpScreens();
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(memory::RowText(row), Row(BannerTexts[static_cast<std::size_t>(row - 1)])) << row;
    for (int row = 6; row <= 25; ++row) EXPECT_EQ(memory::RowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(programState.date, 0u);
    EXPECT_EQ(programState.latitude, 0);
    EXPECT_EQ(programState.longitude, 0);
    EXPECT_EQ(programState.declination, 0);
    EXPECT_EQ(programState.annualVariation, 0);
    EXPECT_EQ(programState.linesPerPage, 57);
    EXPECT_EQ(programState.observationNumber, 1);
}

TEST_F(AppTest, TheAnnouncementProgramIsRunFromTheCurrentFolderOnly) {
    struct Case {
        const char* where;  // where TORVEKIN.EXE lies
        int mode;           // its permissions
        bool runs;
    };
    const Case cases[] = {
        {nullptr, 0, false},
        {"TORVEKIN.EXE", 0755, true},
        {"TORVEKIN.EXE", 0644, false},        // not an executable
        {"outra/TORVEKIN.EXE", 0755, false},  // another folder than the current one
    };
    for (const auto& c : cases) {
        memory::Reset();
        std::filesystem::remove_all("outra");
        std::filesystem::remove_all("TORVEKIN.EXE");
        std::filesystem::remove("ran");
        if (c.where) {
            std::filesystem::create_directory("outra");
            WriteFile(c.where, "#!/bin/sh\nexec >/dev/null 2>&1\necho \"$#\" > ran\n");
            ::chmod(c.where, static_cast<mode_t>(c.mode));
        }
        if (!c.runs) memory::PushKey(Enter);
        ShowStartUpScreens();  // runs out of keys if the built-in announcement was not wanted
        EXPECT_EQ(memory::KeysLeft(), 0u) << (c.where ? c.where : "none");
        ASSERT_EQ(memory::ProgramRuns().size(), 1u);
        EXPECT_EQ(memory::ProgramRuns()[0].path, "./TORVEKIN.EXE");
        EXPECT_TRUE(memory::ProgramRuns()[0].arguments.empty());
        EXPECT_EQ(ReadFile("ran"), c.runs ? "0\n" : "");
        EXPECT_EQ(memory::RowText(1), Row(BannerTexts[0]));
    }
}

}  // namespace
}  // namespace apptest
