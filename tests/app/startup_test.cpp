// The start-up screens: the announcement program or the built-in announcement, the start-up
// values, the banner.
#include <sys/stat.h>
#include <unistd.h>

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
    programState.observation = {1, 1, 1};
    programState.linesPerPage = 3;
    programState.observationNumber = 9;
    memory::PushText("abc");
    memory::PushKey(Enter);
    ShowStartUpScreens();
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(memory::RowText(row), Row(BannerTexts[static_cast<std::size_t>(row - 1)])) << row;
    for (int row = 6; row <= 25; ++row) EXPECT_EQ(memory::RowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(programState.observation.date, 0u);
    EXPECT_EQ(programState.observation.latitude, 0);
    EXPECT_EQ(programState.observation.longitude, 0);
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
        // A program that is there is tried; with none in the current folder nothing is started.
        const bool here = c.where && std::string_view(c.where) == "TORVEKIN.EXE";
        ASSERT_EQ(memory::ProgramRuns().size(), here ? 1u : 0u);
        if (here) {
            EXPECT_EQ(memory::ProgramRuns()[0].path, "./TORVEKIN.EXE");
            EXPECT_TRUE(memory::ProgramRuns()[0].arguments.empty());
        }
        EXPECT_EQ(ReadFile("ran"), c.runs ? "0\n" : "");
        EXPECT_EQ(memory::RowText(1), Row(BannerTexts[0]));
    }
}

// Only a program that nobody but the user (or root) could have put in the folder or changed is
// run; any other is passed over in silence for the built-in announcement.
TEST_F(AppTest, TheAnnouncementProgramIsRunOnlyWhenNobodyElseCouldHavePutItThere) {
    constexpr uid_t Somebody = 65534;  // another user: only root can give files away to test it
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        int fileMode, folderMode;
        bool fileOfSomebody, folderOfSomebody, link, runs;
    } cases[] = {
        {"the user's own, in the user's folder", 0755, 0700, false, false, false, true},
        {"in a folder the group may write", 0755, 0770, false, false, false, true},
        {"in the user's own sticky folder that all may write", 0755, 01777, false, false, false, true},
        {"writable by its group", 0775, 0700, false, false, false, false},
        {"writable by others", 0757, 0700, false, false, false, false},
        {"in a folder that all may write", 0755, 0777, false, false, false, false},
        {"a link to the user's own program", 0755, 0700, false, false, true, false},
        {"another user's", 0755, 0755, true, false, false, false},
        {"in another user's sticky folder that all may write", 0755, 01777, false, true, false, false},
    };
    const std::string program = "#!/bin/sh\nexec >/dev/null 2>&1\necho \"$#\" > ran\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.fileOfSomebody || c.folderOfSomebody) && !root) continue;
        memory::Reset();
        std::filesystem::remove_all("TORVEKIN.EXE");
        std::filesystem::remove_all("real");
        std::filesystem::remove("ran");
        const char* file = c.link ? "real" : "TORVEKIN.EXE";
        WriteFile(file, program);
        ASSERT_EQ(::chmod(file, static_cast<mode_t>(c.fileMode)), 0);
        if (c.link) std::filesystem::create_symlink("real", "TORVEKIN.EXE");
        ASSERT_EQ(::chown(file, c.fileOfSomebody ? Somebody : ::geteuid(), static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chown(".", c.folderOfSomebody ? Somebody : ::geteuid(), static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(".", static_cast<mode_t>(c.folderMode)), 0);
        if (!c.runs) memory::PushKey(Enter);
        ShowStartUpScreens();  // runs out of keys if the built-in announcement was not wanted
        ASSERT_EQ(::chown(".", ::geteuid(), static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(".", 0700), 0);
        EXPECT_EQ(memory::KeysLeft(), 0u);
        EXPECT_EQ(memory::ProgramRuns().size(), c.runs ? 1u : 0u);
        EXPECT_EQ(ReadFile("ran"), c.runs ? "0\n" : "");
        // Nothing is said about it: the banner, and the rest of the screen blank.
        EXPECT_EQ(memory::RowText(1), Row(BannerRows({})[0]));
        for (int row = 6; row <= 25; ++row) EXPECT_EQ(memory::RowText(row), std::string(80, ' ')) << row;
    }
}

}  // namespace
}  // namespace apptest
