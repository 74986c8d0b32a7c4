#include "app/log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/programstate.h"
#include "app/title.h"
#include "app/warning.h"
#include "core/angles.h"
#include "core/calendar.h"
#include "platform/cp850.h"
#include "platform/platform.h"
#include "toolkit/messagebox.h"

const std::string_view PageTitleLine = TitleLine;
const std::string_view PagePublisherLine = "Núcleo Agulha Sul - Registro das observações"_cp850;

namespace {
constexpr std::string_view LogName = "VORT.OUT";
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view FormFeed = "\f";

// Opens the log for appending; only a log that is missing is created empty. A log that exists
// but cannot be appended to (one the user may write and not read) is left whole rather than
// wiped of the entries it holds.
bool OpenOrCreate(platform::TextFile& file) {
    return platform::AppendFile(file) || (file.error == ENOENT && platform::RewriteFile(file));
}

// Appends text to the log in one write. When it cannot, the log is as it was, and a warning box
// says what was not recorded and why; the run goes on, and the next record is tried afresh.
void Record(std::string_view text, std::string_view whatIsLost) {
    platform::TextFile& log = programState.logFile;
    if (OpenOrCreate(log)) {
        platform::WriteText(log, text);
        if (platform::CloseFile(log)) return;
    }
    ShowFileFailure(whatIsLost, LogName, log.error);
}

// The longest line the printout carries; the rest of a longer line is left out.
constexpr std::size_t MaxLineLength = 255;
// The printout reaches the printer in pieces of this size, not line by line.
constexpr std::size_t PrintPiece = 64 * 1024;
// The printouts that went out, each after its stamp line, beside the log.
constexpr std::string_view CopyName = "VORT.IMP";
// What a box says of a log that could not be read, when it is opened or part-way.
constexpr std::string_view UnreadableLog = "VORT.OUT não pôde ser lido: nada foi impresso"_cp850;

// Sends the gathered piece of the printout: in UTF-8, which the spooler's text filter reads
// whatever the user's locale, to the printer and, the same bytes, to the copy being prepared.
void SendPending(PrintJob& printer) {
    if (printer.ok && !printer.pending.empty()) {
        const std::string sent = platform::Cp850ToUtf8(printer.pending);
        printer.ok = platform::PrinterWrite(sent);
        if (printer.copying) printer.copying = platform::WriteText(printer.copy, sent);
    }
    printer.pending.clear();
}

// Adds bytes of the printout; a piece that has grown to its size is sent.
void Print(PrintJob& printer, std::string_view bytes) {
    printer.pending.append(bytes);
    if (printer.pending.size() >= PrintPiece) SendPending(printer);
}

void PrintLine(PrintJob& printer, std::string_view text) {
    if (!printer.ok) return;
    printer.pending.append(text);
    Print(printer, LineEnd);
}

// Starts a new page of the printout: a form feed, then the page header.
void NewPage(PrintJob& printer) {
    PrintLine(printer, FormFeed);
    PrintPageHeader(printer);
}

// Sends at once the lines that still fit on the page and need no change (no cut, ended by CR LF),
// as the log holds them, and counts them on the page; the counter stays within its 16 bits, so
// that it goes on exactly as line by line. The number of lines sent, none when the next line
// needs a change or the page is full.
std::size_t PrintPlainLines(PrintJob& printer, platform::TextFile& log, std::int16_t& pageLines) {
    const int room = std::min<int>(programState.linesPerPage, INT16_MAX) - pageLines;
    if (room <= 0) return 0;
    std::size_t count = 0;
    const std::string_view plain = platform::ReadPlainLines(log, static_cast<std::size_t>(room), MaxLineLength, count);
    if (count == 0) return 0;
    pageLines = static_cast<std::int16_t>(pageLines + static_cast<int>(count));
    Print(printer, plain);
    return count;
}

// Sends the log to the open printer in pages. False when the log could not be read to its end:
// the printout is then not whole.
bool PrintPages(PrintJob& printer, platform::TextFile& log) {
    PrintPageHeader(printer);
    // The counter starts at 1 for the header, so the first page holds one line fewer.
    std::int16_t pageLines = 1;
    std::string_view line;
    bool read = true;
    while (printer.ok && read && !platform::EndOfFile(log)) {
        if (PrintPlainLines(printer, log, pageLines) > 0) continue;
        ++pageLines;
        read = platform::ReadLine(log, line, MaxLineLength);
        if (pageLines > programState.linesPerPage) {
            pageLines = 1;
            NewPage(printer);
        }
        PrintLine(printer, line);
    }
    if (read) SendPending(printer);
    return read;
}

// A number of the clock in two digits.
std::string TwoDigits(int n) { return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

// The line before each printout in VORT.IMP: when it went out and the spooler's request id (in
// the locale's character set, as lp wrote it).
std::string StampLine(std::string_view requestId) {
    const platform::TimeOfDay time = platform::GetTime();
    std::string stamp;
    stamp += "=== Impressão de "_cp850;
    stamp += FormatDate(Today());
    stamp += " às "_cp850;
    stamp += TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
    if (requestId.empty()) stamp += ", sem número de pedido"_cp850;
    else stamp += ", pedido " + platform::TextFromLocale(requestId);
    stamp += " ===";
    return platform::Cp850ToUtf8(stamp) + std::string(LineEnd);
}

// A failure to be told in a box: what was not done, and the file's name and error.
struct FileFailure {
    std::string_view whatWasLost;
    std::string_view fileName;
    int error = 0;
};

// After a printout the printer took: the copy is added to VORT.IMP after its stamp line, and only
// then does the printed part leave the log, so that the printout is never only on paper. A copy
// that cannot be kept leaves the log whole. The failure, if any, to be told.
std::optional<FileFailure> KeepCopyAndEmptyLog(PrintJob& printer, platform::TextFile& log, std::string_view requestId) {
    platform::TextFile kept;
    platform::AssignFile(kept, CopyName);
    if (!printer.copying || !platform::AppendScratch(kept, StampLine(requestId), printer.copy))
        return FileFailure{"Impresso, mas não gravado em VORT.IMP nem removido de VORT.OUT"_cp850, CopyName,
                           printer.copying ? kept.error : printer.copy.error};
    if (!platform::RemoveReadPart(log))
        return FileFailure{"Impresso, mas não removido de VORT.OUT"_cp850, LogName, log.error};
    return std::nullopt;
}

// Opens the log to be printed. False when there is nothing to print: a log that is missing or
// empty, or one that cannot be read, which a box explains.
bool OpenLogToPrint(platform::TextFile& log) {
    if (!platform::ResetFile(log)) {
        // A missing log has nothing to print; one that is there but cannot be read, or gone with
        // its folder, says why.
        if (log.error != ENOENT || platform::FolderRemoved(LogName))
            ShowFileFailure(UnreadableLog, LogName, log.error, FileAccess::Reading);
        return false;
    }
    if (!platform::EndOfFile(log)) return true;
    platform::CloseFile(log);
    return false;
}

// How a printout ended: how the spooler ended and what it said, and whether the log was read to
// its end (with the error that stopped the reading).
struct PrintOutcome {
    platform::PrintEnd end = platform::PrintEnd::Failed;
    platform::PrinterAnswer answer;
    bool read = true;
    int readError = 0;
};

// Prints the open log: the copy is prepared beside it while the pages go to the printer, which
// tells at close whether it took the whole printout.
PrintOutcome SendPrintout(PrintJob& printer, platform::TextFile& log) {
    printer.pending.reserve(PrintPiece + 256);
    platform::AssignFile(printer.copy, CopyName);
    printer.copying = platform::ScratchFile(printer.copy);
    PrintOutcome outcome;
    printer.ok = platform::PrinterOpen(outcome.answer);
    if (printer.ok) {
        outcome.read = PrintPages(printer, log);
        outcome.end = platform::PrinterClose(outcome.read, outcome.answer);
        if (!printer.ok && outcome.end == platform::PrintEnd::Printed) outcome.end = platform::PrintEnd::Failed;
    }
    outcome.readError = log.error;
    return outcome;
}

// The widest line of a box.
constexpr std::size_t BoxLineWidth = 63;

// What the spooler said of a refused print, for the box's second line: its first complaint, read
// in the locale's character set and cut to one line of the box; why it could not be started.
std::string RefusalReason(const platform::PrinterAnswer& answer) {
    std::string reason;
    if (answer.startError == ENOENT) return reason += "lp não encontrado (instale o cups-client)"_cp850;
    if (answer.startError != 0) {
        reason += "lp não pôde ser iniciado: "_cp850;
        return reason += FileFailureReason("lp", answer.startError);
    }
    std::string said = platform::TextFromLocale(answer.complaint);
    // A control character would break or colour the box's line.
    std::replace_if(
        said.begin(), said.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
    if (said.size() > BoxLineWidth) said.resize(BoxLineWidth);
    return said;
}

// Says in a box what became of the printout: the spooler's request id of one it took, why one
// did not go out.
void ReportPrintEnd(const PrintOutcome& outcome) {
    switch (outcome.end) {
        case platform::PrintEnd::Printed: {
            std::string notice;
            notice += "Enviado à impressora"_cp850;
            if (!outcome.answer.requestId.empty())
                notice += ": pedido " + platform::TextFromLocale(outcome.answer.requestId);
            ShowNotice(notice);
            break;
        }
        case platform::PrintEnd::Cancelled: ShowWarning("Impressão cancelada: nada foi impresso"_cp850); break;
        case platform::PrintEnd::TimedOut: ShowWarning("A impressora não responde: nada foi impresso"_cp850); break;
        case platform::PrintEnd::Failed: {
            if (!outcome.read) {
                ShowFileFailure(UnreadableLog, LogName, outcome.readError, FileAccess::Reading);
                break;
            }
            std::string message;
            message += "Falha na impressão: nada foi impresso"_cp850;
            const std::string reason = RefusalReason(outcome.answer);
            if (!reason.empty()) message += '\r' + reason;
            ShowWarning(message);
            break;
        }
    }
}
}  // namespace

void WriteRunHeader(PackedDate today) {
    platform::AssignFile(programState.logFile, LogName);
    Record("---------- " + FormatDate(today) + " --------------------" + std::string(LineEnd),
           "Linha de abertura não registrada em VORT.OUT"_cp850);
}

void AppendLogEntry(const Observation& observation, const ObservationResults& results, const ModelChoice& model) {
    // The whole entry is gathered first and reaches the file in one write.
    std::string entry;
    entry += "Observação : "_cp850;
    entry += std::to_string(programState.observationNumber);
    entry += LineEnd;
    entry += "Latirude   : "_cp850;
    entry += AngleText(observation.latitude, 4);
    entry += LineEnd;
    entry += "Longitude  : "_cp850;
    entry += AngleText(observation.longitude, 4);
    entry += LineEnd;
    entry += "Data       : "_cp850;
    entry += FormatDate(observation.date);
    entry += LineEnd;
    if (model.kind == ModelChoice::Igrf) {
        entry += "Modelo     : IGRF-14";
        entry += LineEnd;
    }
    entry += "Declinação : "_cp850;
    entry += AngleText(results.declination, 4);
    entry += "  Variação Anual : "_cp850;
    entry += AngleText(results.annualVariation, 4);
    entry += LineEnd;
    entry += LineEnd;
    Record(entry, "Observação não registrada em VORT.OUT"_cp850);
}

void PrintPageHeader(PrintJob& printer) {
    PrintLine(printer, PageTitleLine);
    PrintLine(printer, PagePublisherLine);
    PrintLine(printer, "");
}

void PrintLog() {
    platform::TextFile& log = programState.logFile;
    if (!OpenLogToPrint(log)) return;
    PrintJob printer;
    const PrintOutcome outcome = SendPrintout(printer, log);
    // A printout that did not go out leaves the log whole and VORT.IMP as it was.
    std::optional<FileFailure> failure;
    if (outcome.end == platform::PrintEnd::Printed)
        failure = KeepCopyAndEmptyLog(printer, log, outcome.answer.requestId);
    platform::CloseFile(log);
    platform::CloseFile(printer.copy);
    // First what the spooler did, then what the files could not keep of it.
    ReportPrintEnd(outcome);
    if (failure) ShowFileFailure(failure->whatWasLost, failure->fileName, failure->error);
}
