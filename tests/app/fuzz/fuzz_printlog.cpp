// Printing a log of arbitrary bytes (long lines, character 26, NUL bytes, lone CR or LF, no final
// line end) through a printer that works or fails: a print the printer took holds every log line,
// cut to 255 characters, in pages of the fixed layout, in UTF-8, and removes from the log what it
// printed (what follows a character 26 stays); a failed print leaves the log byte for byte as it
// was, prints nothing and says so in a box.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/log.h"
#include "app/programstate.h"
#include "platform/memory/memory.h"
#include "platform/platform.h"
#include "tests/common/log_text.h"
#include "tests/common/temp_folder.h"
#include "toolkit/screen.h"

namespace mem = platform::memory;

namespace {
constexpr char CtrlZ = 26;
constexpr std::size_t MaxLine = 255;

// The log's lines as the printout must show them: a line ends at CR LF, a lone CR or a lone LF,
// or at the end; reading stops at the first character 26.
std::vector<std::string> ExpectedLines(std::string_view log) {
    std::vector<std::string> lines;
    std::size_t p = 0;
    while (p < log.size() && log[p] != CtrlZ) {
        const std::size_t end = log.find_first_of(std::string_view("\r\n\x1a", 3), p);
        const std::size_t stop = end == std::string_view::npos ? log.size() : end;
        lines.emplace_back(log.substr(p, std::min(stop - p, MaxLine)));
        p = stop;
        if (p < log.size() && log[p] == '\r') ++p;
        if (p < log.size() && log[p] == '\n') ++p;
    }
    return lines;
}

std::string ReadAll(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every run works in one temporary folder of its own, removed at exit.
    static const testfiles::TemporaryFolder folder("vort-fuzz-printlog");
    static const testfiles::CurrentFolder inside(folder.path());
    if (size == 0) return 0;
    // The first byte picks the printer; half of the inputs print on a working one.
    static constexpr mem::PrinterMode Printers[] = {mem::PrinterMode::Works,       mem::PrinterMode::Works,
                                                    mem::PrinterMode::Works,       mem::PrinterMode::Works,
                                                    mem::PrinterMode::CannotStart, mem::PrinterMode::WriteFails,
                                                    mem::PrinterMode::Refuses,     mem::PrinterMode::Works};
    const mem::PrinterMode printer = Printers[data[0] & 7];
    const std::string log(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        std::ofstream out("VORT.OUT", std::ios::binary | std::ios::trunc);
        out << log;
    }

    mem::Reset();
    InitToolkit();
    mem::SetPrinter(printer);
    mem::PushKey(13);                     // the answer to the box that tells what became of the print
    std::filesystem::remove("VORT.IMP");  // each print adds to it
    programState = ProgramState{};
    platform::AssignFile(programState.logFile, "VORT.OUT");
    PrintLog();

    const std::vector<std::string> lines = ExpectedLines(log);
    const std::string after = ReadAll("VORT.OUT");
    if (platform::HeapInUse() != 0) std::abort();
    if (log.empty() || log[0] == CtrlZ) {
        // Nothing to print: the printer is not used and the log stays as it was.
        if (mem::PrintJobs() != 0 || after != log || mem::KeysLeft() != 1) std::abort();
        return 0;
    }
    if (printer == mem::PrinterMode::Works) {
        if (mem::PrintJobs() != 1 || mem::PrinterBytes() != testlog::Printout(lines)) std::abort();
        const std::size_t cut = log.find(CtrlZ);
        if (after != (cut == std::string::npos ? "" : log.substr(cut + 1)) || mem::KeysLeft() != 0) std::abort();
    } else {
        if (mem::PrintJobs() != 0 || !mem::PrinterBytes().empty()) std::abort();
        if (after != log || mem::KeysLeft() != 0) std::abort();
    }
    return 0;
}
