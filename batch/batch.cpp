#include "batch/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/batchblocks.h"
#include "batch/batchstream.h"
#include "core/igrf.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t OutputChunk = 64 * 1024;
constexpr std::size_t InputChunk = 64 * 1024;

void Tell(const std::string& cp850) { platform::StderrWrite("vort: " + cp850 + "\n"); }

// Whether the input is the very file standard output writes to (vort --batch f >> f), which
// the batch would read back as it writes it, line after line, without end.
bool IsOutput(std::FILE* input) {
    struct stat in {};
    struct stat out {};
    return ::fstat(::fileno(input), &in) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(in.st_mode) &&
           in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

// What the batch writes and how its writes went. The output's header waits for the first line
// read, so that an input that cannot be read gives nothing on standard output.
struct BatchOutput {
    std::string headerless;  // the header of an input that has none
    std::string out;
    bool headerWritten = false;
    int outputError = 0;
    bool errorFailed = false;
    bool modelUnread = false;  // the coefficients a header's model needs could not be read

    bool Flush() {
        if (outputError == 0 && !out.empty()) outputError = platform::StdoutWriteBytes(out);
        out.clear();
        return outputError == 0;
    }
    void Header(std::string_view header) {
        headerWritten = true;
        out += header;
        out += '\n';
    }
    // The sink of the record stream: a line's result written where it goes.
    bool Take(std::size_t number, const BatchLine& result) {
        if (!result.notice.empty()) {
            if (!Flush()) return false;
            errorFailed = platform::StderrWrite("vort: " + result.notice + "\n") != 0;
            if (errorFailed) return false;
        }
        if (result.kind == BatchLine::Skipped) return true;
        if (!headerWritten) Header(result.kind == BatchLine::Header ? result.text : headerless);
        if (result.kind == BatchLine::Computed) {
            out += result.text;
            out += '\n';
            return out.size() < OutputChunk || Flush();
        }
        if (result.kind == BatchLine::Refused) {
            if (!Flush()) return false;  // the refusal follows the results of the lines before it
            errorFailed = platform::StderrWrite(RefusalMessage(number, result.text)) != 0;
            return !errorFailed;
        }
        return true;
    }
};

// Feeds the whole input to the reader; false when the reading stopped (a write failed). An
// error of the input is kept in `inputError`.
bool FeedInput(std::FILE* input, BatchReader& reader, const BatchSink& sink, int& inputError) {
    std::vector<char> chunk(InputChunk);
    for (;;) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), input);
        if (!FeedBatch(reader, std::string_view(chunk.data(), n), sink)) return false;
        if (n < chunk.size()) break;
    }
    if (std::ferror(input)) {
        inputError = errno != 0 ? errno : EIO;
        return true;
    }
    return FinishBatch(reader, sink);
}

// Reads the input and writes what it gives; the reader's refusals count those of the blocks.
// With jobs, the records after the header are read in blocks by threads; what came before them
// is written first.
bool ReadInput(std::FILE* input, const BatchSettings& settings, BatchOutput& output, BatchReader& reader,
               int& inputError) {
    reader.state.settings = settings;
    reader.input = InputEncoding(settings.encoding);
    // How the input is read, said once it is settled, before the lines it concerns.
    const auto tellEncoding = [&] {
        const std::string note = reader.input.TakeNote();
        if (note.empty()) return true;
        if (!output.Flush()) return false;
        output.errorFailed = platform::StderrWrite("vort: " + note + "\n") != 0;
        return !output.errorFailed;
    };
    BatchBlocksPointer blocks;
    if (settings.jobs > 0)
        reader.records = [&](std::size_t number, std::string_view record, bool overlong) {
            if (!tellEncoding()) return false;
            if (!blocks) {
                if (!output.Flush()) return false;
                blocks = StartBatchBlocks(reader.state, settings.jobs);
            }
            return AddBatchRecord(*blocks, number, record, overlong);
        };
    const BatchSink sink = [&](std::size_t number, const BatchLine& result) {
        if (!tellEncoding()) return false;
        // A header that names a column of bearings may have chosen the reference field: its
        // coefficients are read here, before the blocks' threads compute any line with them.
        if (result.kind == BatchLine::Header && !LoadModel(reader.state.settings.model)) {
            output.modelUnread = true;
            return false;
        }
        return output.Take(number, result);
    };
    bool going = FeedInput(input, reader, sink, inputError);
    if (blocks) {
        const BatchBlocksEnd end = FinishBatchBlocks(*blocks);
        if (end.outputError != 0) output.outputError = end.outputError;
        output.errorFailed = output.errorFailed || end.errorFailed;
        reader.refused += end.refused;
        reader.state.tally += end.tally;
        going = going && output.outputError == 0 && !output.errorFailed;
    }
    if (going && inputError == 0 && !output.headerWritten) output.Header(output.headerless);
    output.Flush();
    return going;
}

}  // namespace

std::optional<std::string> SetBatchCrs(BatchSettings& settings, const CrsFunctions& crs, std::string_view positions,
                                       std::string_view grid) {
    // Opens a system's text once: whether it is projected, or the refusal.
    std::string refusal;
    const auto check = [&](std::string_view given, ReaderCrs& reader) -> std::optional<bool> {
        const std::string shown = platform::TextFromLocale(given);
        reader = ReaderCrs(&crs, platform::Cp850ToUtf8(shown));
        CoordinateSystem opened = crs.open(platform::Cp850ToUtf8(shown));
        const std::optional<bool> projected = opened.Opened() ? std::optional<bool>(opened.projected) : std::nullopt;
        if (!projected) refusal = CrsRefusalText(shown, opened);
        crs.close(opened);
        return projected;
    };
    if (!positions.empty()) {
        const auto projected = check(positions, settings.positions);
        if (!projected) return refusal;
        settings.eastNorth = *projected;
        if (*projected && grid.empty()) settings.grid = settings.positions;
    }
    if (!grid.empty()) {
        const auto projected = check(grid, settings.grid);
        if (!projected) return refusal;
        if (!*projected)
            return "sistema de coordenadas \"" + platform::TextFromLocale(grid) +
                   std::string(
                       "\" não é projetado: --grid pede a quadrícula de uma planta (EPSG:31983, utm 23S)"_cp850);
    }
    return std::nullopt;
}

bool LoadModel(const ModelChoice& model) {
    if (model.kind == ModelChoice::Regional) return true;
    const IgrfLoad field = LoadInstalledIgrf();
    if (field.Loaded()) return true;
    Tell(DataFileMessage(field, IgrfFileHolds));
    return false;
}

int RunBatch(std::string_view path, const BatchSettings& settings) {
    if (!LoadModel(settings.model)) return 2;
    const bool standardInput = path.empty() || path == "-";
    const std::string name(path);
    std::FILE* input = standardInput ? stdin : std::fopen(name.c_str(), "rb");
    const std::string shownName = standardInput ? std::string("entrada padrão"_cp850) : platform::TextFromLocale(name);
    if (!input) {
        Tell(shownName + ": " + platform::SystemErrorText(errno));
        return 2;
    }
    if (IsOutput(input)) {
        Tell(shownName + std::string(": o arquivo de entrada é também a saída"_cp850));
        if (!standardInput) std::fclose(input);
        return 2;
    }
    BatchOutput output;
    output.headerless = BatchHeader(settings);
    BatchReader reader;
    int inputError = 0;
    ReadInput(input, settings, output, reader, inputError);
    if (!standardInput) std::fclose(input);
    if (output.outputError != 0) {
        Tell(std::string("saída padrão: "_cp850) + platform::SystemErrorText(output.outputError));
        return 2;
    }
    if (output.errorFailed || output.modelUnread) return 2;
    std::string notes = ClosingNotes(reader.state.tally);
    // A date to bring bearings to, in a file that has none to bring, would go unused in silence.
    if (settings.toGiven && reader.state.columns.bearing == NoColumn)
        notes += "vort: --to não foi usada: o arquivo não tem coluna rumo ou azimute\n"_cp850;
    if (inputError == 0 && platform::StderrWrite(notes) != 0) return 2;
    if (inputError != 0) {
        Tell(shownName + ": " + platform::ReadErrorText(inputError));
        return 2;
    }
    return reader.refused > 0 ? 1 : 0;
}
