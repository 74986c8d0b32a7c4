// The installation steps, in the order they run.
#include "installer/installer.h"

#include <algorithm>

#include "platform/cp850.h"
#include "platform/platform.h"

namespace installer {

namespace {
// A text shorter than `max` comes back whole, an empty one included.
std::string Cut(std::string_view text, std::size_t max) { return std::string(text.substr(0, max)); }

constexpr std::string_view MessageMakeDir = "Criando o diretório : C:\\VORT ...  "_cp850;
constexpr std::string_view MessageChangeDir = "Alterando o diretório atual para : C:\\VORT ...  "_cp850;
constexpr std::string_view MessageUnpack =
    "Criando gupo de arquivos necessários ao program VORT, em : C:\\VORT ...  "_cp850;
constexpr std::string_view MessageDesktop = "Instalando VORT no Desktop do Windows ...  "_cp850;
constexpr std::string_view MessageDone = "Instalação concluida"_cp850;

constexpr std::string_view HelpText =
    "Uso: vort-installer [OPÇÃO]\n"
    "Instala o VORT como o disquete original: cria o diretório C:\\VORT, descompacta\n"
    "nele o arquivo VORT com o PKUNZIP e copia VORT.PIF para a área de trabalho do\n"
    "Windows, cada passo por meio do interpretador de comandos indicado por COMSPEC.\n"
    "\n"
    "      --help     mostra esta ajuda e sai\n"
    "      --version  mostra a versão e sai\n"
    "\n"
    "Mais informações: man vort-installer\n"_cp850;
// The same form as vort --version.
constexpr std::string_view VersionText =
    "vort-installer (VORT) " VORT_VERSION "\nEdição " VORT_EDITION "\nCompilação: " VORT_BUILD "\n"_cp850;

constexpr std::string_view CommandMakeDir = "/C MD C:\\VORT";
constexpr std::string_view CommandChangeDir = "/C CD C:\\VORT";
constexpr std::string_view CommandCopyPif = "/C COPY C:\\VORT\\VORT.PIF C:\\WINDOWS\\DESKTOP";
}  // namespace

// The trailing separator stays on the result, and UnpackCommand relies on it: `A:\INSTALL.EXE`
// gives `A:\`. A path over the limit is cut before its last separator is looked for.
std::string SourceDir(std::string_view programPath) {
    const std::string path = Cut(programPath, InstallerProgramPathMax);
    if (path.empty()) return "A:\\";
    return Cut(platform::DirectoryPart(path), InstallerSourceDirMax);
}

// The names are joined straight to the folder, so it must end in its separator or be empty: `A:\`
// gives `/C A:\PKUNZIP A:\VORT  C:\VORT`. A folder of n characters makes a line of 24 + 2n, so 51
// characters just fit the 126 that CommandArguments keeps, and a longer folder loses the end of
// the line there.
std::string UnpackCommand(std::string_view sourceDir) {
    std::string command = "/C ";
    command += sourceDir;
    command += "PKUNZIP ";
    command += sourceDir;
    command += "VORT  C:\\VORT";
    return Cut(command, InstallerTextMax);
}

std::vector<std::string> CommandArguments(std::string_view commandLine) {
    const std::string_view line = commandLine.substr(0, InstallerCommandLineMax);
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        // For the last word find gives npos, which min turns into the line's end; `i` then steps
        // past it and the loop stops. Two blanks in a row give `end == i`, so no word is stored.
        const std::size_t end = std::min(line.find(' ', i), line.size());
        if (end > i) words.emplace_back(line.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

void WriteMessage(std::string_view cp850) {
    std::string line(cp850);
    line += "\r\n";
    if (const int error = platform::StdoutWrite(line); error != 0) platform::RuntimeError(error);
}

void RunCommand(std::string_view commandLine) {
    // The interpreter's own output must follow what the installer has written so far.
    if (const int error = platform::StdoutFlush(); error != 0) platform::RuntimeError(error);
    const auto comspec = platform::GetEnvironment("COMSPEC");
    // The step is passed over silently; RunInstaller has already announced it and goes on to the
    // next.
    if (!comspec || comspec->empty()) return;
    platform::RunProgram(Cut(*comspec, InstallerInterpreterMax), CommandArguments(commandLine));
}

// The order matters: the directory must exist before PKUNZIP unpacks into it, and VORT.PIF is
// copied out of C:\VORT, so that step follows the unpacking. RunCommand reports nothing back, so a
// step that fails does not hold up the later ones.
int RunInstaller(std::string_view programPath) {
    const std::string sourceDir = SourceDir(programPath);
    // Whatever the run time took over at start is handed to each command by RunProgram and taken
    // back after it, so the interpreter and PKUNZIP run as if started by the system itself.
    WriteMessage("");
    WriteMessage(MessageMakeDir);
    RunCommand(CommandMakeDir);
    WriteMessage(MessageChangeDir);
    RunCommand(CommandChangeDir);
    WriteMessage(MessageUnpack);
    RunCommand(UnpackCommand(sourceDir));
    WriteMessage(MessageDesktop);
    RunCommand(CommandCopyPif);
    WriteMessage("");
    WriteMessage(MessageDone);
    return 0;
}

int RunInstallerCommand(std::string_view programPath, const std::vector<std::string>& arguments) {
    if (arguments.empty()) return RunInstaller(programPath);
    // The whole list is checked before any text is written, so `--help x` is refused with 2
    // instead of showing the help.
    for (const auto& argument : arguments) {
        if (argument == "--help" || argument == "--version") continue;
        std::string refusal(InstallerName);
        refusal += argument.starts_with('-') ? ": opção não reconhecida \""_cp850 : ": operando não esperado \""_cp850;
        refusal += argument;
        refusal += "\"\nTente \"";
        refusal += InstallerName;
        refusal += " --help\" para mais informações.\n"_cp850;
        platform::StderrWrite(refusal);
        return 2;
    }
    // The loop let just the two options through, so a first argument other than --help is
    // --version; when both are given, the first decides.
    const std::string_view text = arguments.front() == "--help" ? HelpText : VersionText;
    if (const int error = platform::StdoutWrite(text); error != 0) platform::RuntimeError(error);
    return 0;
}

}  // namespace installer
