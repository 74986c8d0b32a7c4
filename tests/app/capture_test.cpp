// The screen capture: its bytes, the shade blocks, a link in its place, and the warning when the
// file cannot be written.
#include <sys/resource.h>

#include <csignal>

#include "app/capture.h"
#include "app/flow.h"
#include "app/form.h"
#include "app_fixture.h"

namespace apptest {
namespace {

class CaptureTest : public AppTest {
  protected:
    static void FillScreen(char character, std::uint8_t attr) {
        std::uint8_t* cells = platform::ScreenMemory();
        for (int i = 0; i < 2000; ++i) {
            cells[2 * i] = static_cast<std::uint8_t>(character);
            cells[2 * i + 1] = attr;
        }
    }
    static void SetCell(int column, int row, char character, std::uint8_t attr) {
        std::uint8_t* cell = platform::ScreenMemory() + ((row - 1) * 80 + column - 1) * 2;
        cell[0] = static_cast<std::uint8_t>(character);
        cell[1] = attr;
    }
    static std::string Lines(char character) {
        std::string s;
        for (int row = 0; row < 25; ++row) s += std::string(80, character) + "\r\n";
        return s;
    }
};

TEST_F(CaptureTest, BlanksInBlackOnGreyBecomeShadeBlocks) {
    FillScreen(' ', 0x70);
    CaptureScreen();
    const std::string all = ReadFile("VORT.SCR");
    EXPECT_EQ(all.size(), 2050u);
    EXPECT_EQ(all, Lines(static_cast<char>(178)));
}

// The main screen's frame as code page 850 bytes: corners DAh, BFh, C0h, D9h, lines C4h and B3h.
TEST_F(CaptureTest, TheMainWindowsFrameIsCapturedAsCodePageBytes) {
    InitToolkit();
    BuildMainScreen();
    CaptureScreen();
    CloseMainScreen();
    const std::string all = ReadFile("VORT.SCR");
    ASSERT_EQ(all.size(), 2050u);
    const auto at = [&](int column, int row) {
        return static_cast<unsigned char>(all[static_cast<std::size_t>((row - 1) * 82 + column - 1)]);
    };
    EXPECT_EQ(at(10, 11), 0xDA);
    EXPECT_EQ(at(11, 11), 0xC4);
    EXPECT_EQ(at(53, 11), 0xBF);
    EXPECT_EQ(at(10, 12), 0xB3);
    EXPECT_EQ(at(10, 22), 0xC0);
    EXPECT_EQ(at(53, 22), 0xD9);
}

TEST_F(CaptureTest, OnlyBlanksInAttribute70hAreReplaced) {
    struct Case {
        char character;
        std::uint8_t attr;
        char written;
    };
    const Case cases[] = {
        {' ', 0x70, static_cast<char>(178)},
        {' ', 0x07, ' '},
        {' ', 0x7F, ' '},
        {' ', 0x30, ' '},
        {' ', 0xF0, ' '},
        {'A', 0x70, 'A'},
        {'\0', 0x70, '\0'},
        {static_cast<char>(0xB3), 0x70, static_cast<char>(0xB3)},
    };
    FillScreen('.', 0x07);
    int column = 1;
    for (const auto& c : cases) SetCell(column++, 25, c.character, c.attr);
    CaptureScreen();
    const std::string all = ReadFile("VORT.SCR");
    ASSERT_EQ(all.size(), 2050u);
    const std::string last = all.substr(24 * 82);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(last[i], cases[i].written) << "cell " << i + 1;
    EXPECT_EQ(last.substr(80), "\r\n");
}

TEST_F(CaptureTest, ASecondCaptureReplacesTheFirst) {
    FillScreen('a', 0x70);
    CaptureScreen();
    FillScreen('b', 0x07);
    CaptureScreen();
    EXPECT_EQ(ReadFile("VORT.SCR"), Lines('b'));
}

// A link named VORT.SCR is replaced by the capture; the file it pointed to is left alone.
TEST_F(CaptureTest, ALinkNamedVortScrIsReplacedNotWrittenThrough) {
    std::filesystem::create_directory("elsewhere");
    WriteFile("elsewhere/kept", "kept");
    std::filesystem::create_symlink("elsewhere/kept", "VORT.SCR");
    FillScreen('a', 0x07);
    CaptureScreen();
    EXPECT_FALSE(std::filesystem::is_symlink("VORT.SCR"));
    EXPECT_EQ(ReadFile("VORT.SCR"), Lines('a'));
    EXPECT_EQ(ReadFile("elsewhere/kept"), "kept");
}

// A capture that cannot be written leaves the older capture whole and nothing beside it, and a
// warning box says that the screen was not saved and why; the program goes on.
TEST_F(CaptureTest, ACaptureThatCannotBeWrittenSaysSoAndKeepsTheOldOne) {
    struct Case {
        const char* what;
        bool folder;  // a folder named VORT.SCR, else an older capture and a file-size limit
        const char* reason;
    };
    const Case cases[] = {
        {"beyond the file-size limit", false, "Limite de tamanho de arquivo excedido"},
        {"a folder named VORT.SCR", true, "VORT.SCR é um diretório"},
    };
    InitToolkit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("VORT.SCR");
        if (c.folder) std::filesystem::create_directory("VORT.SCR");
        else WriteFile("VORT.SCR", Lines('o'));
        ArmSnapshots();
        memory::PushPause(SnapshotPause);
        memory::PushKey(Enter);
        FillScreen('n', 0x07);
        // A file-size limit that the old capture lies within and the new one does not; beyond
        // it, a write fails with EFBIG instead of ending the program.
        struct rlimit before {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        struct rlimit limit = before;
        limit.rlim_cur = 2000;
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        if (!c.folder) {
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        CaptureScreen();
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);

        EXPECT_EQ(SnapshotText(8, 13, 28), "Tela não gravada em VORT.SCR"_cp850);
        const std::string reason = platform::Utf8ToCp850(c.reason);
        EXPECT_EQ(SnapshotText(8, 14, 63), reason + std::string(63 - reason.size(), ' '));
        EXPECT_EQ(memory::KeysLeft(), 0u);
        EXPECT_EQ(memory::RowText(13), std::string(80, 'n'));  // the box is gone
        if (c.folder) EXPECT_TRUE(std::filesystem::is_directory("VORT.SCR"));
        else EXPECT_EQ(ReadFile("VORT.SCR"), Lines('o'));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
    }
}

}  // namespace
}  // namespace apptest
