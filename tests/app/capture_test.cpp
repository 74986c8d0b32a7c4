// The screen capture: its bytes, the shade blocks, and the end of the program when the file
// cannot be written.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

TEST_F(CaptureTest, AFileThatCannotBeWrittenEndsTheProgramWithItsErrorNumber) {
    struct Case {
        const char* what;
        int code;
        void (*prepare)();
    };
    const Case cases[] = {
        {"written", 0, [] {}},
        {"created", EISDIR, [] { std::filesystem::create_directory("VORT.SCR"); }},
        {"written to a full disk", ENOSPC, [] { std::filesystem::create_symlink("/dev/full", "VORT.SCR"); }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("VORT.SCR");
        if (c.code == ENOSPC && !std::filesystem::exists("/dev/full")) continue;
        c.prepare();
        // A whole run: the announcement, Novo, Ctrl-X in the latitude field, Esc, Sair. The
        // report goes to standard output, kept in a file here.
        EXPECT_EXIT(
            {
                const int out = ::open("report.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(out, 1);
                memory::PushKeys({Enter, AltN, CtrlX, Esc, AltS});
                RunVort();
                std::exit(0);
            },
            ::testing::ExitedWithCode(c.code), "")
            << c.what;
        const std::string report = ReadFile("report.txt");
        if (c.code == 0) {
            EXPECT_EQ(report, "");
            EXPECT_EQ(ReadFile("VORT.SCR").size(), 2050u);
        } else {
            // "Runtime error NNN at XXXX:XXXX." and CR LF.
            char expected[32];
            std::snprintf(expected, sizeof expected, "Runtime error %03d at ", c.code);
            const std::string prefix = expected;
            ASSERT_EQ(report.size(), prefix.size() + 12) << report;
            EXPECT_EQ(report.substr(0, prefix.size()), prefix);
            const std::string where = report.substr(prefix.size(), 9);
            EXPECT_EQ(where.find_first_not_of("0123456789ABCDEF:"), std::string::npos) << where;
            EXPECT_EQ(where[4], ':');
            EXPECT_EQ(report.substr(prefix.size() + 9), ".\r\n");
        }
    }
}

}  // namespace
}  // namespace apptest
