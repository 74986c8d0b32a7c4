// The installer: creates C:\VORT, unpacks the program's archive into it with PKUNZIP and copies the
// information file VORT.PIF to the Windows desktop, each step a command run through the command
// interpreter that COMSPEC names and announced by a line on standard output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

constexpr std::size_t InstallerProgramPathMax = 79;   // the installer's own path
constexpr std::size_t InstallerSourceDirMax = 67;     // the folder of the archive and PKUNZIP
constexpr std::size_t InstallerTextMax = 255;         // any other text
constexpr std::size_t InstallerCommandLineMax = 126;  // what the interpreter is given
constexpr std::size_t InstallerInterpreterMax = 79;   // the interpreter's name

// The folder the installer was started from: "A:\" when the system gives no program path,
// otherwise the path's directory part (up to and including the last "/", "\" or ":"; empty when
// it has none), cut to InstallerSourceDirMax characters. The path is cut to
// InstallerProgramPathMax characters first.
std::string SourceDir(std::string_view programPath);

// "/C <sourceDir>PKUNZIP <sourceDir>VORT  C:\VORT": the archive VORT unpacked into C:\VORT.
std::string UnpackCommand(std::string_view sourceDir);

// The interpreter's arguments for a command line: the line cut to InstallerCommandLineMax
// characters, then split at blanks, empty words dropped.
std::vector<std::string> CommandArguments(std::string_view commandLine);

// Writes one line ended by CR LF to standard output; a failed write ends the program with the
// run-time error report.
void WriteMessage(std::string_view cp850);

// Runs one command through the interpreter named by COMSPEC, looked up now; nothing is started
// when it is not set. Whether it could be started and how it ended are not looked at.
void RunCommand(std::string_view commandLine);

// The whole installation, as started from programPath. Always returns the exit code 0.
int RunInstaller(std::string_view programPath);

// The program's name once installed, in its messages.
constexpr std::string_view InstallerName = "vort-installer";

// The program with its command line: no arguments runs the installation; --help and --version
// write their text to standard output and give 0; anything else is refused on standard error
// with a pointer to --help and gives 2, and nothing is installed.
int RunInstallerCommand(std::string_view programPath, const std::vector<std::string>& arguments);

}  // namespace installer
