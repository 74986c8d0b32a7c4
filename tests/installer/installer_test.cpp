// The installer: its source folder and unpack command, the lines it writes and the commands it
// hands to the interpreter named by COMSPEC (a shell script that records its arguments).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include "installer/installer.h"
#include "platform/memory/memory.h"
#include "platform/platform.h"
#include "tests/common/temp_folder.h"

namespace {
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The installer's own lines as they reach standard output under a UTF-8 locale.
const std::string InstallerLines[] = {
    "",
    "Criando o diretório : C:\\VORT ...  ",
    "Alterando o diretório atual para : C:\\VORT ...  ",
    "Criando gupo de arquivos necessários ao program VORT, em : C:\\VORT ...  ",
    "Instalando VORT no Desktop do Windows ...  ",
    "",
    "Instalação concluida",
};

std::string OnlyInstallerLines() {
    std::string all;
    for (const auto& line : InstallerLines) all += line + "\r\n";
    return all;
}

// The expected output when the interpreter prints "ran <command>" after each command line.
std::string LinesWithInterpreter() {
    const char* ran[] = {"MD", "CD", "unpack", "COPY"};
    std::string all;
    for (int i = 0; i < 7; ++i) {
        all += InstallerLines[i] + "\r\n";
        if (i >= 1 && i <= 4) all += std::string("ran ") + ran[i - 1] + "\n";
    }
    return all;
}

class InstallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::memory::Reset();
        // Short on purpose, wherever the system's temporary folder lies: the interpreter's name is
        // cut at 79 characters.
        home.emplace("vi", "/tmp");
        dir = home->path();
        log = dir / "commands.log";
        interpreter = dir / "comspec.sh";
        // Records each command's arguments joined by "|", prints a line of its own, and fails MD
        // when the directory was made before, as a real interpreter would.
        std::ofstream(interpreter) << "#!/bin/sh\n"
                                      "printf '%s|' \"$@\" >> '"
                                   << log.string()
                                   << "'\n"
                                      "printf '\\n' >> '"
                                   << log.string()
                                   << "'\n"
                                      "case \"$2\" in *PKUNZIP) echo 'ran unpack' ;; *) echo \"ran $2\" ;; esac\n"
                                      "if [ \"$2\" = MD ]; then\n"
                                      "  [ -e '"
                                   << (dir / "made").string()
                                   << "' ] && { echo exists; exit 1; }\n"
                                      "  : > '"
                                   << (dir / "made").string()
                                   << "'\n"
                                      "fi\n"
                                      "exit 0\n";
        fs::permissions(interpreter, fs::perms::owner_all);
        ::setenv("COMSPEC", interpreter.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("COMSPEC");
        home.reset();
    }

    // Runs the installation with standard output going to a file; returns what was written.
    std::string Install(std::string_view programPath, int* exitCode = nullptr) {
        const fs::path out = dir / "stdout.txt";
        std::fflush(stdout);
        const int saved = ::dup(1);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::close(fd);
        const int code = installer::RunInstaller(programPath);
        ::dup2(saved, 1);
        ::close(saved);
        if (exitCode) *exitCode = code;
        return ReadAll(out);
    }

    std::optional<testfiles::TemporaryFolder> home;
    fs::path dir, log, interpreter;
};

TEST(SourceDir, FolderOfTheProgramAndTheUnpackCommand) {
    const std::string deep = "D:\\" + std::string(70, 'A') + "\\I.EXE";  // 79 characters
    struct Case {
        std::string programPath, sourceDir, unpack;
    } cases[] = {
        {"A:\\INSTALL.EXE", "A:\\", "/C A:\\PKUNZIP A:\\VORT  C:\\VORT"},
        {"D:\\SETUP\\INSTALL.EXE", "D:\\SETUP\\", "/C D:\\SETUP\\PKUNZIP D:\\SETUP\\VORT  C:\\VORT"},
        {"", "A:\\", "/C A:\\PKUNZIP A:\\VORT  C:\\VORT"},
        {"INSTALL.EXE", "", "/C PKUNZIP VORT  C:\\VORT"},
        {"B:INSTALL.EXE", "B:", "/C B:PKUNZIP B:VORT  C:\\VORT"},
        {"/media/floppy/installer", "/media/floppy/", "/C /media/floppy/PKUNZIP /media/floppy/VORT  C:\\VORT"},
        // The folder is cut at 67 characters.
        {deep, deep.substr(0, 67), "/C " + deep.substr(0, 67) + "PKUNZIP " + deep.substr(0, 67) + "VORT  C:\\VORT"},
        // The path is cut at 79 characters before its folder is taken.
        {"/a/" + std::string(76, 'b') + "/c", "/a/", "/C /a/PKUNZIP /a/VORT  C:\\VORT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programPath);
        const std::string sourceDir = installer::SourceDir(c.programPath);
        EXPECT_EQ(sourceDir, c.sourceDir);
        EXPECT_EQ(installer::UnpackCommand(sourceDir), c.unpack);
    }
}

TEST(CommandArguments, SplitAtBlanksAfterTheCutAt126) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(installer::CommandArguments("/C PKUNZIP VORT  C:\\VORT"), (Words{"/C", "PKUNZIP", "VORT", "C:\\VORT"}));
    EXPECT_EQ(installer::CommandArguments("  /C  MD   X  "), (Words{"/C", "MD", "X"}));
    EXPECT_EQ(installer::CommandArguments(""), Words{});

    // A source folder of 51 characters makes a command of exactly 126; one more cuts its end.
    for (const std::size_t length : {51u, 52u}) {
        const std::string sourceDir = "D:\\" + std::string(length - 4, 'S') + "\\";
        const std::string command = installer::UnpackCommand(sourceDir);
        ASSERT_EQ(command.size(), 24 + 2 * length);
        const Words words = installer::CommandArguments(command);
        ASSERT_EQ(words.size(), 4u);
        EXPECT_EQ(words[3], length == 51 ? "C:\\VORT" : "C:\\VO");
    }
}

TEST_F(InstallerTest, WritesItsLinesAroundTheFourCommands) {
    int code = -1;
    EXPECT_EQ(Install("D:\\SETUP\\INSTALL.EXE", &code), LinesWithInterpreter());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadAll(log),
              "/C|MD|C:\\VORT|\n"
              "/C|CD|C:\\VORT|\n"
              "/C|D:\\SETUP\\PKUNZIP|D:\\SETUP\\VORT|C:\\VORT|\n"
              "/C|COPY|C:\\VORT\\VORT.PIF|C:\\WINDOWS\\DESKTOP|\n");
    const auto& runs = platform::memory::ProgramRuns();
    ASSERT_EQ(runs.size(), 4u);
    for (const auto& run : runs) {
        EXPECT_EQ(run.path, interpreter.string());
        EXPECT_EQ(run.result, 0);
    }
}

TEST_F(InstallerTest, SecondRunWritesTheSameLinesThoughMdFails) {
    int first = -1, second = -1;
    const std::string one = Install("A:\\INSTALL.EXE", &first);
    const std::string two = Install("A:\\INSTALL.EXE", &second);
    EXPECT_EQ(one, LinesWithInterpreter());
    // The interpreter's complaint appears after MD, the installer's lines stay as they were.
    std::string expected = LinesWithInterpreter();
    expected.insert(expected.find("ran MD\n") + 7, "exists\n");
    EXPECT_EQ(two, expected);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

TEST_F(InstallerTest, WithoutAnInterpreterEveryLineIsStillWritten) {
    for (const char* comspec : {static_cast<const char*>(nullptr), "", "/nonexistent/COMMAND.COM"}) {
        SCOPED_TRACE(comspec ? comspec : "(unset)");
        platform::memory::Reset();
        if (comspec) ::setenv("COMSPEC", comspec, 1);
        else ::unsetenv("COMSPEC");
        int code = -1;
        EXPECT_EQ(Install("A:\\INSTALL.EXE", &code), OnlyInstallerLines());
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(fs::exists(log));
        // Nothing is started without a name; a name that cannot be started is tried and passed by.
        EXPECT_EQ(platform::memory::ProgramRuns().size(), comspec && *comspec ? 4u : 0u);
    }
}

// The real program (a copy of it at `program`, or the built one) as a child process: its folder
// is the current one, standard output goes to the given file; returns the wait status.
int RunProgram(const fs::path& folder, const std::string& comspec, const char* stdoutPath,
               const fs::path& program = VORT_INSTALLER_PROGRAM) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        ::setenv("COMSPEC", comspec.c_str(), 1);
        const int fd = ::open(stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) ::_exit(121);
        ::dup2(fd, 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(122);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A copy of the built program in `folder`, so that a test chooses the path the program finds
// for itself wherever the build tree lies.
fs::path CopyOfProgram(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path copy = folder / "installer";
    fs::copy_file(VORT_INSTALLER_PROGRAM, copy, fs::copy_options::overwrite_existing);
    return copy;
}

std::string UnpackLog(const std::string& sourceDir) {
    return "/C|MD|C:\\VORT|\n"
           "/C|CD|C:\\VORT|\n"
           "/C|" +
           sourceDir + "PKUNZIP|" + sourceDir +
           "VORT|C:\\VORT|\n"
           "/C|COPY|C:\\VORT\\VORT.PIF|C:\\WINDOWS\\DESKTOP|\n";
}

TEST_F(InstallerTest, ProgramRunFromAnotherFolderUnpacksFromItsOwnFolder) {
    // The program lies in a short folder of its own under /tmp, apart from the current folder.
    const testfiles::TemporaryFolder programFolder("vi", "/tmp");
    const fs::path program = CopyOfProgram(programFolder.path());
    const std::string folder = fs::canonical(programFolder.path()).string() + "/";
    ASSERT_LE(folder.size(), 67u) << "the folder must be short enough to be taken whole";

    const fs::path out = dir / "stdout.txt";
    const int status = RunProgram(dir, interpreter.string(), out.c_str(), program);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAll(out), LinesWithInterpreter());
    EXPECT_EQ(ReadAll(log), UnpackLog(folder));
}

TEST_F(InstallerTest, ProgramInADeepFolderUnpacksFromItsFolderCutAt67) {
    // A folder of 70 characters with its final slash, the program's path 79 in all: the path is
    // taken whole, its folder cut to its first 67 characters.
    const testfiles::TemporaryFolder programFolder("vi", "/tmp");
    const std::string base = fs::canonical(programFolder.path()).string() + "/";
    ASSERT_LT(base.size(), 68u);
    const fs::path deep = base + std::string(69 - base.size(), 'd');
    const fs::path program = CopyOfProgram(deep);
    ASSERT_EQ(program.string().size(), 79u);

    const fs::path out = dir / "stdout.txt";
    const int status = RunProgram(dir, interpreter.string(), out.c_str(), program);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAll(out), LinesWithInterpreter());
    // The unpack command, "/C " + folder + "PKUNZIP " + folder + "VORT  C:\\VORT", is 157
    // characters: the interpreter is given its first 126.
    const std::string cut = deep.string().substr(0, 67);
    EXPECT_EQ(ReadAll(log),
              "/C|MD|C:\\VORT|\n"
              "/C|CD|C:\\VORT|\n"
              "/C|" +
                  cut + "PKUNZIP|" + cut.substr(0, 126 - 78) +
                  "|\n"
                  "/C|COPY|C:\\VORT\\VORT.PIF|C:\\WINDOWS\\DESKTOP|\n");
}

TEST_F(InstallerTest, ProgramWithStandardOutputOnAFullDeviceEndsWithTheErrorNumber) {
    const int status = RunProgram(dir, interpreter.string(), "/dev/full");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), ENOSPC);
    // It stopped at its first line, before any command.
    EXPECT_FALSE(fs::exists(log));
}

// The real program with a command line, in the C.UTF-8 locale or with LANG alone set to lang;
// what it wrote to each output.
struct CommandRun {
    int status = -1;
    std::string out, err;
};
CommandRun RunWithArguments(const fs::path& folder, const std::vector<std::string>& arguments,
                            const char* lang = nullptr) {
    const fs::path out = folder / "out.txt", err = folder / "err.txt";
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        if (lang) {
            ::unsetenv("LC_ALL");
            ::unsetenv("LC_CTYPE");
            ::setenv("LANG", lang, 1);
            ::unsetenv("COMSPEC");  // only the installer's own lines
        } else {
            ::setenv("LC_ALL", "C.UTF-8", 1);
        }
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0) ::_exit(121);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(VORT_INSTALLER_PROGRAM)};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VORT_INSTALLER_PROGRAM, argv.data());
        ::_exit(122);
    }
    CommandRun run;
    ::waitpid(pid, &run.status, 0);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

TEST_F(InstallerTest, OptionsAnswerOnTheirOutputAndInstallNothing) {
    const std::string help = "Uso: vort-installer [OPÇÃO]\n";
    const std::string pointer = "Tente \"vort-installer --help\" para mais informações.\n";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string outStart, err;
    } cases[] = {
        {{"--help"}, 0, help, ""},
        // vort --version's form: the version, the edition, then the build (the commit follows).
        {{"--version"}, 0, "vort-installer (VORT) 1.0.0\nEdição 1.0\nCompilação: 1.0.0", ""},
        {{"--version", "--help"}, 0, "vort-installer (VORT) 1.0.0\n", ""},
        {{"--xyz"}, 2, "", "vort-installer: opção não reconhecida \"--xyz\"\n" + pointer},
        {{"-h"}, 2, "", "vort-installer: opção não reconhecida \"-h\"\n" + pointer},
        {{"--help", "A:"}, 2, "", "vort-installer: operando não esperado \"A:\"\n" + pointer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments.back() : ""));
        const CommandRun run = RunWithArguments(dir, c.arguments);
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), c.exitCode);
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart);
        if (c.outStart.empty()) {
            EXPECT_EQ(run.out, "");
        }
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(log)) << "an option ran the installation";
    }
    // The help names the manual page and ends there.
    const std::string text = RunWithArguments(dir, {"--help"}).out;
    EXPECT_TRUE(text.ends_with("\n\nMais informações: man vort-installer\n")) << text;
    EXPECT_NE(text.find("      --version  mostra a versão e sai\n"), std::string::npos) << text;
}

TEST_F(InstallerTest, AMissingUtf8LocaleStillGetsUtf8AndOthersAscii) {
    // xx_XX is a territory no system has; without a codeset the C locale's ASCII goes out, the
    // accents dropped.
    EXPECT_EQ(RunWithArguments(dir, {}, "xx_XX.UTF-8").out, OnlyInstallerLines());
    const std::string plain = RunWithArguments(dir, {}, "xx_XX").out;
    EXPECT_NE(plain.find("Criando o diretorio : C:\\VORT"), std::string::npos) << plain;
}

}  // namespace
