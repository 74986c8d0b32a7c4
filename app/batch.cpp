#include "app/batch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <numbers>
#include <optional>
#include <vector>

#include "app/observation.h"
#include "core/angles.h"
#include "core/calendar.h"
#include "core/igrf.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t OutputChunk = 64 * 1024;
constexpr std::size_t InputChunk = 64 * 1024;
constexpr std::int16_t TextPrecision = 4;  // whole seconds, as the log and the screen
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Bytes of text: anything but the control characters (the tab aside) and DEL.
bool IsText(std::string_view line) {
    return std::ranges::all_of(line, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 || c == '\t') && byte != 0x7F;
    });
}

// The fields of a point line: split at ";" when it has one, else at tabs when it has one, else
// at runs of blanks. Empty fields at the end (a spreadsheet's empty columns) are dropped. Only
// the first three are kept; `count` tells how many there were.
struct PointFields {
    std::array<std::string_view, 3> field;
    std::size_t count = 0;
    void Add(std::string_view text) {
        if (count < field.size()) field[count] = text;
        ++count;
    }
};

PointFields SplitFields(std::string_view line) {
    PointFields fields;
    const char separator = line.find(';') != std::string_view::npos    ? ';'
                           : line.find('\t') != std::string_view::npos ? '\t'
                                                                       : ' ';
    if (separator == ' ') {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ') ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ') ++i;
            if (i > start) fields.Add(line.substr(start, i - start));
        }
        return fields;
    }
    std::size_t start = 0, trailingEmpty = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        const std::string_view text = Trim(line.substr(start, end == std::string_view::npos ? end : end - start));
        trailingEmpty = text.empty() ? trailingEmpty + 1 : 0;
        fields.Add(text);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    fields.count -= trailingEmpty;
    return fields;
}

// An angle as the log writes it, without the blanks that align it there.
std::string_view WithoutAlignment(const std::string& text) {
    std::string_view view(text);
    view.remove_prefix(std::min(view.find_first_not_of(' '), view.size()));
    return view;
}

// Degrees with the fewest digits that give the same double back.
void AppendDegrees(std::string& out, double radians) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, radians * 180 / std::numbers::pi);
    out.append(digits, written.ptr);
}

BatchLine Refusal(std::string reason) { return {BatchLine::Refused, std::move(reason)}; }

// The system's reason for a failed input or output, in a few words.
std::string SystemReason(int error) {
    switch (error) {
        case ENOENT: return "arquivo inexistente";
        case EACCES:
        case EPERM: return std::string("permissão negada"_cp850);
        case EISDIR: return std::string("é um diretório"_cp850);
        default: return platform::SystemErrorText(error);
    }
}

// Whether a date lies within the period of the batch's model.
bool ModelDateWithin(PackedDate date, const BatchModel& model) {
    return model.kind == BatchModel::Regional ? DateWithin(date) : IgrfDateWithin(date);
}

// An observation's results by the batch's model: by the regional model when it is asked for and
// the date lies in its period, by the reference field when it is asked for.
struct ModelResults {
    std::optional<ObservationResults> regional, igrf;
};
ModelResults ComputeForModel(const Observation& observation, const BatchModel& model) {
    ModelResults results;
    if (model.kind != BatchModel::Igrf && DateWithin(observation.date))
        results.regional = ComputeObservation(observation);
    if (model.kind != BatchModel::Regional) results.igrf = ComputeIgrf(observation, model.altitudeMetres);
    return results;
}

// The result columns of one model: the declination and the annual variation as the log writes
// them, then both in decimal degrees.
void AppendResults(std::string& out, const ObservationResults& results) {
    for (const double angle : {results.declination, results.annualVariation}) {
        out += ';';
        out += WithoutAlignment(AngleText(angle, TextPrecision));
    }
    for (const double angle : {results.declination, results.annualVariation}) {
        out += ';';
        AppendDegrees(out, angle);
    }
}

// The model's result columns of a point: one model's four, or with both the regional model's
// (each saying "fora do período" outside its period), the reference field's and their difference
// (empty outside the regional period).
void AppendModelColumns(std::string& out, const ModelResults& results, const BatchModel& model) {
    if (model.kind != BatchModel::Both) {
        AppendResults(out, results.regional ? *results.regional : *results.igrf);
        return;
    }
    if (results.regional) AppendResults(out, *results.regional);
    else
        for (int column = 0; column < 4; ++column) out += std::string(";") + std::string("fora do período"_cp850);
    AppendResults(out, *results.igrf);
    if (results.regional)
        AppendResults(out, {results.regional->declination - results.igrf->declination,
                            results.regional->annualVariation - results.igrf->annualVariation});
    else out += ";;;;";
}

}  // namespace

std::string BatchHeader(const BatchModel& model) {
    std::string header = "linha;latitude;longitude;data";
    // One model's four result columns: the declination, the annual variation and both in
    // degrees, each name between a prefix and a suffix.
    const auto columns = [&](std::string_view prefix, std::string_view suffix) {
        const std::string declination = std::string(prefix) + std::string("declinação"_cp850) + std::string(suffix);
        const std::string variation = std::string(prefix) + std::string("variação anual"_cp850) + std::string(suffix);
        header +=
            ";" + declination + ";" + variation + ";" + declination + " (graus);" + variation + " (graus por ano)";
    };
    if (model.kind != BatchModel::Both) {
        columns("", "");
    } else {
        columns("", " regional");
        columns("", " IGRF");
        columns("diferença da "_cp850, "");
    }
    return header;
}

BatchLine ReadBatchLine(std::string_view line, std::size_t number, bool headerPossible, const BatchModel& model) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1 && line.starts_with(Utf8Mark)) line.remove_prefix(Utf8Mark.size());
    if (!IsText(line)) return Refusal(std::string("a linha não é texto"_cp850));
    const std::string_view content = Trim(line);
    if (content.empty() || content.front() == '#') return {};
    if (headerPossible && content.find_first_of("0123456789") == std::string_view::npos) return {BatchLine::Header, {}};

    const PointFields fields = SplitFields(content);
    if (fields.count != 3) return Refusal("esperados latitude, longitude e data");

    // The form's checks in the form's order: the texts as their fields are left, then the date
    // against the period, then the position against its limits.
    std::vector<EntryFault> faults;
    const auto latitude = LatitudeFromText(fields.field[0]);
    if (!latitude) faults.push_back(FaultLatitudeText);
    const auto longitude = LongitudeFromText(fields.field[1]);
    if (!longitude) faults.push_back(FaultLongitudeText);
    const auto date = DateFromText(fields.field[2]);
    if (!date) faults.push_back(FaultDateText);
    else if (!ModelDateWithin(*date, model)) faults.push_back(FaultDateOutside);
    if (latitude && !LatitudeWithin(*latitude)) faults.push_back(FaultLatitudeOutside);
    if (longitude && !LongitudeWithin(*longitude)) faults.push_back(FaultLongitudeOutside);
    if (!faults.empty()) {
        std::string reason;
        for (const EntryFault fault : faults) {
            if (!reason.empty()) reason += "; ";
            reason += EntryFaultText(fault);
        }
        return Refusal(std::move(reason));
    }

    const ModelResults results = ComputeForModel({*latitude, *longitude, *date}, model);
    BatchLine computed{BatchLine::Computed, {}};
    std::string& out = computed.text;
    char count[24];
    out.append(count, std::to_chars(count, count + sizeof count, number).ptr);
    for (const double angle : {*latitude, *longitude}) {
        out += ';';
        out += WithoutAlignment(AngleText(angle, TextPrecision));
    }
    out += ';';
    out += FormatDate(*date);
    AppendModelColumns(out, results, model);
    return computed;
}

namespace {
// Ends the line `line`: the reader's own copy, or a whole line still in the bytes fed.
void EndLine(BatchReader& reader, std::string_view line, const BatchSink& sink) {
    ++reader.number;
    const BatchLine result = reader.overlong ? Refusal("linha longa demais (mais de 4096 bytes)")
                                             : ReadBatchLine(line, reader.number, reader.headerPossible, reader.model);
    // The first line that is neither blank nor a comment ends the chance of a header.
    if (result.kind != BatchLine::Skipped) reader.headerPossible = false;
    if (result.kind == BatchLine::Refused) ++reader.refused;
    sink(reader.number, result);
    reader.line.clear();
    reader.overlong = false;
}
}  // namespace

void FeedBatch(BatchReader& reader, std::string_view bytes, const BatchSink& sink) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // Room for a CR after the longest line.
        const bool fits = reader.line.size() + piece.size() <= BatchLineLimit + 1;
        if (end != std::string_view::npos && reader.line.empty() && !reader.overlong && fits) {
            EndLine(reader, piece, sink);  // a whole line in the bytes: read where it lies
        } else {
            if (!reader.overlong && !fits) {
                reader.overlong = true;
                reader.line.clear();
            }
            if (!reader.overlong) reader.line.append(piece);
            if (end == std::string_view::npos) return;
            EndLine(reader, reader.line, sink);
        }
        bytes.remove_prefix(end + 1);
    }
}

void FinishBatch(BatchReader& reader, const BatchSink& sink) {
    if (!reader.line.empty() || reader.overlong) EndLine(reader, reader.line, sink);
}

int RunBatch(std::string_view path, const BatchModel& model) {
    // The reference field's coefficients first: without them no point can be computed.
    if (model.kind != BatchModel::Regional) {
        const IgrfLoad field = LoadInstalledIgrf();
        if (!field.Loaded()) {
            platform::StderrWrite("vort: " + field.path + ": " +
                                  (field.error != 0 ? SystemReason(field.error)
                                                    : "linha " + std::to_string(field.line) +
                                                          std::string(": não é um arquivo de coeficientes"_cp850)) +
                                  "\n");
            return 2;
        }
    }
    const bool standardInput = path.empty() || path == "-";
    const std::string name(path);
    std::FILE* input = standardInput ? stdin : std::fopen(name.c_str(), "rb");
    const std::string shownName = standardInput ? std::string("entrada padrão"_cp850) : name;
    if (!input) {
        platform::StderrWrite("vort: " + shownName + ": " + SystemReason(errno) + "\n");
        return 2;
    }

    std::string out = BatchHeader(model);
    out += '\n';
    int outputError = 0;
    const auto flush = [&] {
        if (outputError == 0) outputError = platform::StdoutWrite(out);
        out.clear();
    };
    BatchReader reader;
    reader.model = model;
    const BatchSink sink = [&](std::size_t number, const BatchLine& result) {
        if (result.kind == BatchLine::Computed) {
            out += result.text;
            out += '\n';
            if (out.size() >= OutputChunk) flush();
        } else if (result.kind == BatchLine::Refused) {
            char digits[24];
            const std::string count(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
            flush();  // the refusal follows the results of the lines before it
            platform::StderrWrite("linha " + count + ": " + result.text + "\n");
        }
    };

    std::vector<char> chunk(InputChunk);
    int inputError = 0;
    for (;;) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), input);
        FeedBatch(reader, std::string_view(chunk.data(), n), sink);
        if (n < chunk.size()) {
            if (std::ferror(input)) inputError = errno != 0 ? errno : EIO;
            break;
        }
    }
    if (inputError == 0) FinishBatch(reader, sink);
    flush();
    if (!standardInput) std::fclose(input);

    if (inputError != 0) {
        platform::StderrWrite("vort: " + shownName + ": " + SystemReason(inputError) + "\n");
        return 2;
    }
    if (outputError != 0) {
        platform::StderrWrite(std::string("vort: saída padrão: "_cp850) + SystemReason(outputError) + "\n");
        return 2;
    }
    return reader.refused > 0 ? 1 : 0;
}
