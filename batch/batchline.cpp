#include "batch/batchline.h"

#include <algorithm>
#include <optional>

#include "batch/batchoutput.h"
#include "core/dateforms.h"
#include "core/observation.h"
#include "platform/cp850.h"

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
// The output line's style before it is written in the output's character set.
constexpr OutputStyle Cp850Style{"°"_cp850, false};

BatchLine Refusal(std::string reason) { return {BatchLine::Refused, std::move(reason)}; }

// Bytes of text: anything but the control characters (the tab, and the LF of a line end inside
// quotes, aside) and DEL.
bool IsText(std::string_view line) {
    return std::ranges::all_of(line, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 || c == '\t' || c == '\n') && byte != 0x7F;
    });
}

// The header of the output: the line number, the carried columns' names, the point and the
// results.
std::string OutputHeader(const BatchState& state) {
    std::string header = "linha";
    if (state.columns.named) {
        for (std::size_t k = 0; k < state.fields.size(); ++k) {
            if (k == state.columns.latitude || k == state.columns.longitude || k == state.columns.date) continue;
            header += ';';
            AppendField(header, InputTextToCp850(state.fields[k]));
        }
    }
    header += ";latitude;longitude;data";
    header += ResultHeader(state.settings.model);
    return header;
}

// A first line that names the columns (with a date, or with one date for all lines), or that
// has no digit, is the header; a header of one field with commas in it is that of a file split
// at commas. Nothing for a line that is no header.
std::optional<BatchLine> ReadHeader(std::string_view content, BatchState& state) {
    std::vector<std::string>& fields = state.fields;
    const bool dated = state.settings.date != 0;
    auto named = FindColumns(fields);
    std::vector<std::string> commaFields;
    if (!named && fields.size() == 1 && SplitFields(content, commaFields, ',')) {
        named = FindColumns(commaFields);
        if (named && (named->date != NoColumn || dated)) {
            fields.swap(commaFields);
            state.separator = ',';
        }
    }
    if (named && (named->date != NoColumn || dated)) state.columns = *named;
    if (state.columns.named || content.find_first_of("0123456789") == std::string_view::npos)
        return BatchLine{BatchLine::Header, OutputHeader(state)};
    return std::nullopt;
}

// The reason a position text is refused: the form's words, and for a number whose minutes or
// seconds are 60 or more, which of them, with the hint of decimal degrees.
std::string PositionTextFault(EntryFault fault, std::string_view text, bool decimal) {
    std::string reason(EntryFaultText(fault));
    if (decimal) return reason;
    const auto parts = ReadPackedParts(text);
    if (!parts || (parts->minutes < 60 && parts->seconds < 60)) return reason;
    const bool minutes = parts->minutes >= 60;
    reason += minutes ? ": minutos " : ": segundos ";
    AppendNumber(reason, static_cast<std::size_t>(minutes ? parts->minutes : parts->seconds));
    reason += " (graus decimais? use --decimal)";
    return reason;
}

// The line's field k, empty past its last.
std::string_view FieldAt(const std::vector<std::string>& fields, std::size_t k) {
    return k < fields.size() ? std::string_view(fields[k]) : std::string_view();
}

// The point of a line's fields, checked as the form checks it: the texts as their fields are
// left, then the date against the period, then the position against its limits. A refusal's
// reason joins the faults with "; ".
std::optional<Observation> ReadPoint(const BatchState& state, std::string& reason) {
    const BatchSettings& settings = state.settings;
    const BatchColumns& columns = state.columns;
    const std::string_view latitudeText = FieldAt(state.fields, columns.latitude);
    const std::string_view longitudeText = FieldAt(state.fields, columns.longitude);
    const std::string_view dateText = FieldAt(state.fields, columns.date);
    std::vector<std::string> faults;
    const auto latitude = settings.decimal ? LatitudeFromDecimalText(latitudeText) : LatitudeFromText(latitudeText);
    if (!latitude) faults.push_back(PositionTextFault(FaultLatitudeText, latitudeText, settings.decimal));
    const auto longitude =
        settings.decimal ? LongitudeFromDecimalText(longitudeText) : LongitudeFromText(longitudeText);
    if (!longitude) faults.push_back(PositionTextFault(FaultLongitudeText, longitudeText, settings.decimal));
    const auto date = dateText.empty() ? std::optional<PackedDate>(settings.date) : DateFromForms(dateText);
    if (!date) {
        std::string fault(EntryFaultText(FaultDateText));
        if (!HasDateForm(dateText)) (fault += ": use ") += DateForms;
        faults.push_back(std::move(fault));
    } else if (!DateWithinModel(*date, settings.model)) {
        faults.emplace_back(EntryFaultText(FaultDateOutside));
    }
    if (latitude && !LatitudeWithin(*latitude)) faults.emplace_back(EntryFaultText(FaultLatitudeOutside));
    if (longitude && !LongitudeWithin(*longitude)) faults.emplace_back(EntryFaultText(FaultLongitudeOutside));
    for (const std::string& fault : faults) {
        if (!reason.empty()) reason += "; ";
        reason += fault;
    }
    if (!faults.empty()) return std::nullopt;
    return Observation{*latitude, *longitude, *date};
}

// The refusal of a line without its three values, or nothing when it has them (its date may
// come from --date).
std::optional<BatchLine> CountRefusal(const BatchState& state) {
    const BatchColumns& columns = state.columns;
    const std::size_t count = state.fields.size();
    const bool positionGiven = columns.named ? std::max(columns.latitude, columns.longitude) < count : count >= 2;
    const bool dated = !FieldAt(state.fields, columns.date).empty() || state.settings.date != 0;
    if (!dated && positionGiven && count == 2 && !columns.named)
        return Refusal(std::string("esperados latitude, longitude e data (só a posição? use --date)"_cp850));
    if (!positionGiven || !dated) return Refusal("esperados latitude, longitude e data");
    return std::nullopt;
}

// The line number, the carried columns of a header, the point as it was read, the results;
// without a header, the fields after the date are carried at the end.
BatchLine ComputedLine(std::size_t number, const Observation& point, const BatchState& state) {
    const ModelResults results = ComputeForModel(point, state.settings.model);
    const BatchColumns& columns = state.columns;
    const OutputStyle style{Cp850Style.degreeSign, state.settings.decimalComma};
    BatchLine computed{BatchLine::Computed, {}};
    std::string& out = computed.text;
    AppendNumber(out, number);
    const auto carry = [&](std::size_t k) {
        out += ';';
        AppendField(out, InputTextToCp850(FieldAt(state.fields, k)));
    };
    if (columns.named) {
        for (std::size_t k = 0; k < std::max(columns.count, state.fields.size()); ++k)
            if (k != columns.latitude && k != columns.longitude && k != columns.date) carry(k);
    }
    AppendPoint(out, point, style);
    AppendModelColumns(out, results, state.settings.model.kind, style);
    if (!columns.named)
        for (std::size_t k = 3; k < state.fields.size(); ++k) carry(k);
    return computed;
}

}  // namespace

std::string BatchHeader(const ModelChoice& model) { return "linha;latitude;longitude;data" + ResultHeader(model); }

BatchLine ReadBatchLine(std::string_view line, std::size_t number, BatchState& state) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1 && line.starts_with(Utf8Mark)) line.remove_prefix(Utf8Mark.size());
    if (!IsText(line)) {
        state.headerPossible = false;
        return Refusal(std::string("a linha não é texto"_cp850));
    }
    const std::string_view content = Trim(line);
    if (content.empty() || content.front() == '#') return {};
    const bool headerPossible = state.headerPossible;
    state.headerPossible = false;
    if (!SplitFields(content, state.fields, state.separator)) return Refusal(std::string("aspas não fechadas"_cp850));
    if (headerPossible)
        if (auto header = ReadHeader(content, state)) return std::move(*header);
    if (auto refusal = CountRefusal(state)) return std::move(*refusal);
    std::string reason;
    const auto point = ReadPoint(state, reason);
    if (!point) return Refusal(std::move(reason));
    return ComputedLine(number, *point, state);
}

std::string RefusalMessage(std::size_t number, std::string_view reason) {
    std::string message = "linha ";
    AppendNumber(message, number);
    message += ": ";
    message += reason;
    message += '\n';
    return message;
}

BatchLine ReadBatchRecord(std::string_view record, std::size_t number, bool overlong, BatchState& state) {
    if (!overlong) return ReadBatchLine(record, number, state);
    state.headerPossible = false;
    return Refusal("linha longa demais (mais de 4096 bytes)");
}
