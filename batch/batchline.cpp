#include "batch/batchline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "batch/batchoutput.h"
#include "core/bearing.h"
#include "core/dateforms.h"
#include "core/deeddate.h"
#include "core/observation.h"
#include "platform/cp850.h"

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
// The output line's style before it is written in the output's character set.
constexpr OutputStyle Cp850Style{"°"_cp850, false, "fora do período"_cp850};

BatchLine Refusal(std::string reason) { return {BatchLine::Refused, std::move(reason)}; }

// Bytes of text: anything but the control characters (the tab, and the LF of a line end inside
// quotes, aside) and DEL.
bool IsText(std::string_view line) {
    return std::ranges::all_of(line, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 || c == '\t' || c == '\n') && byte != 0x7F;
    });
}

// The output's columns after the carried ones: the point (east and north as given, when they
// are), the results and the grid's.
std::string PointAndResultsHeader(const BatchSettings& settings) {
    std::string header = settings.eastNorth ? ";e;n" : "";
    header += ";latitude;longitude;data";
    header += ResultHeader(settings.model);
    if (settings.grid.Given()) header += GridHeader(settings.model);
    return header;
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
    std::string result = header + PointAndResultsHeader(state.settings);
    if (state.columns.bearing != NoColumn) result += BearingHeader(state.settings.to.date);
    return result;
}

// A first line that names the columns (with a date, or with one date for all lines), or that
// has no digit, is the header; a header of one field with commas in it is that of a file split
// at commas. Nothing for a line that is no header.
std::optional<BatchLine> ReadHeader(std::string_view content, BatchState& state) {
    std::vector<std::string>& fields = state.fields;
    const bool dated = state.settings.date != 0;
    const bool eastNorth = state.settings.eastNorth;
    auto named = FindColumns(fields, eastNorth);
    std::vector<std::string> commaFields;
    if (!named && fields.size() == 1 && SplitFields(content, commaFields, ',')) {
        named = FindColumns(commaFields, eastNorth);
        if (named && (named->date != NoColumn || dated)) {
            fields.swap(commaFields);
            state.separator = ',';
        }
    }
    if (named && (named->date != NoColumn || dated)) state.columns = *named;
    if (state.columns.bearing != NoColumn && !state.settings.modelChosen) state.settings.model.kind = ModelChoice::Igrf;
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

// The position of a line's two position fields on SIRGAS 2000 (radians): east and north through
// the positions' system; latitude and longitude read as the form reads them, through the
// positions' system when one is given. Empty, with each fault added, when it cannot be read.
std::optional<SirgasPosition> ReadPosition(BatchState& state, const BatchColumns& columns,
                                           std::vector<std::string>& faults) {
    BatchSettings& settings = state.settings;
    const std::string_view first = FieldAt(state.fields, columns.latitude);
    const std::string_view second = FieldAt(state.fields, columns.longitude);
    std::string fault;
    if (settings.eastNorth) {
        auto position = PositionFromEastNorth(settings.positions, first, second, fault);
        if (!position) faults.push_back(std::move(fault));
        return position;
    }
    const auto latitude = settings.decimal ? LatitudeFromDecimalText(first) : LatitudeFromText(first);
    if (!latitude) faults.push_back(PositionTextFault(FaultLatitudeText, first, settings.decimal));
    const auto longitude = settings.decimal ? LongitudeFromDecimalText(second) : LongitudeFromText(second);
    if (!longitude) faults.push_back(PositionTextFault(FaultLongitudeText, second, settings.decimal));
    if (!latitude || !longitude) return std::nullopt;
    if (!settings.positions.Given()) return SirgasPosition{*latitude, *longitude};
    auto position = PositionFromLatitudeLongitude(settings.positions, *latitude, *longitude, fault);
    if (!position) faults.push_back(std::move(fault));
    return position;
}

// The point of a line's fields, checked as the form checks it: the texts as their fields are
// left, then the date against the period, then the position against its limits. A refusal's
// reason joins the faults with "; ".
std::optional<Observation> ReadPoint(BatchState& state, const BatchColumns& columns, std::string& reason) {
    const BatchSettings& settings = state.settings;
    const std::string_view dateText = FieldAt(state.fields, columns.date);
    std::vector<std::string> faults;
    const auto position = ReadPosition(state, columns, faults);
    // A deed's date may be a month or a year.
    const auto deedDate = [&]() -> std::optional<PackedDate> {
        const auto deed = DeedDateFromText(dateText);
        return deed ? std::optional<PackedDate>(deed->date) : std::nullopt;
    };
    const auto date = dateText.empty()              ? std::optional<PackedDate>(settings.date)
                      : columns.bearing != NoColumn ? deedDate()
                                                    : DateFromForms(dateText);
    if (!date) {
        std::string fault(EntryFaultText(FaultDateText));
        if (!HasDateForm(dateText)) (fault += ": use ") += DateForms;
        faults.push_back(std::move(fault));
    } else if (!DateWithinModel(*date, settings.model)) {
        faults.emplace_back(EntryFaultText(FaultDateOutside));
    }
    if (position && !LatitudeWithin(position->latitude)) faults.emplace_back(EntryFaultText(FaultLatitudeOutside));
    if (position && !LongitudeWithin(position->longitude)) faults.emplace_back(EntryFaultText(FaultLongitudeOutside));
    for (const std::string& fault : faults) {
        if (!reason.empty()) reason += "; ";
        reason += fault;
    }
    if (!faults.empty()) return std::nullopt;
    return Observation{position->latitude, position->longitude, *date};
}

// The refusal of a line without its three values, or nothing when it has them (its date may
// come from --date).
std::optional<BatchLine> CountRefusal(const BatchState& state, const BatchColumns& columns) {
    const std::size_t count = state.fields.size();
    const bool positionGiven =
        columns.named || state.settings.eastNorth ? std::max(columns.latitude, columns.longitude) < count : count >= 2;
    const bool dated = !FieldAt(state.fields, columns.date).empty() || state.settings.date != 0;
    if (state.settings.eastNorth) {
        if (!positionGiven || !dated) return Refusal(std::string("esperados E, N e data"_cp850));
        return std::nullopt;
    }
    if (!dated && positionGiven && count == 2 && !columns.named)
        return Refusal(std::string("esperados latitude, longitude e data (só a posição? use --date)"_cp850));
    if (!positionGiven || !dated) return Refusal("esperados latitude, longitude e data");
    return std::nullopt;
}

// The refusals of a line's bearing, bound here: clang 14 may crash on such a literal written
// straight into an expression inside a function.
constexpr std::string_view BadBearing = "rumo inválido: "_cp850;
constexpr std::string_view BearingNotBrought = "o rumo não pode ser trazido a "_cp850;
constexpr std::string_view OutsidePeriod = ", fora do período "_cp850;

// The model a line's bearing is brought by: one model for both dates, the reference field when
// the results are both models'.
ModelChoice BearingModel(const ModelChoice& model) {
    ModelChoice bearing = model;
    if (bearing.kind == ModelChoice::Both) bearing.kind = ModelChoice::Igrf;
    return bearing;
}

double DeclinationBy(const ModelResults& results, const ModelChoice& model) {
    return model.kind == ModelChoice::Regional ? results.regional->declination : results.igrf->declination;
}

// The bearing of a line with a bearing column, when it has one; a refusal for a bearing that
// cannot be read or a date it cannot be brought to.
std::optional<BatchLine> ReadLineBearing(const BatchState& state, std::optional<Bearing>& bearing) {
    const std::string_view text = FieldAt(state.fields, state.columns.bearing);
    if (state.columns.bearing == NoColumn || text.empty()) return std::nullopt;
    const BearingReading reading = ReadBearing(InputTextToCp850(PlainBearingMarks(text)), state.settings.decimal);
    if (reading.fault != BearingFault::None)
        return Refusal(std::string(BadBearing) + std::string(BearingFaultText(reading.fault)));
    const ModelChoice model = BearingModel(state.settings.model);
    if (!DateWithinModel(state.settings.to.date, model))
        return Refusal(std::string(BearingNotBrought) + FormatDate(state.settings.to.date) +
                       std::string(OutsidePeriod) + std::string(ModelPeriodText(model)));
    bearing = reading.bearing;
    return std::nullopt;
}

// The line number, the carried columns of a header, the point as it was read (east and north
// as given, then the latitude and longitude they are), the results, the grid's columns and a
// bearing brought to its date; without a header, the other fields are carried at the end.
BatchLine ComputedLine(std::size_t number, const Observation& point, std::optional<double> convergence,
                       const std::optional<Bearing>& bearing, const BatchState& state, const BatchColumns& columns) {
    const ModelResults results = ComputeForModel(point, state.settings.model);
    if (!ResultsFinite(results)) return Refusal(std::string("o modelo não dá um resultado finito neste ponto"_cp850));
    const OutputStyle style{Cp850Style.degreeSign, state.settings.decimalComma, Cp850Style.outsidePeriod};
    BatchLine computed{BatchLine::Computed, {}};
    std::string& out = computed.text;
    AppendNumber(out, number);
    const auto carry = [&](std::size_t k) {
        out += ';';
        AppendField(out, InputTextToCp850(FieldAt(state.fields, k)));
    };
    const auto carried = [&](std::size_t k) {
        return k != columns.latitude && k != columns.longitude && k != columns.date;
    };
    if (columns.named) {
        for (std::size_t k = 0; k < std::max(columns.count, state.fields.size()); ++k)
            if (carried(k)) carry(k);
    }
    if (state.settings.eastNorth) {
        carry(columns.latitude);
        carry(columns.longitude);
    }
    AppendPoint(out, point, style);
    AppendModelColumns(out, results, state.settings.model.kind, style);
    if (convergence) AppendGridColumns(out, *convergence, results, state.settings.model.kind, style);
    if (columns.bearing != NoColumn) {
        BroughtBearing brought;
        double declination = 0;
        if (bearing) {
            const ModelChoice model = BearingModel(state.settings.model);
            Observation then = point;
            then.date = state.settings.to.date;
            declination = DeclinationBy(ComputeForModel(then, model), model);
            brought = BringBearing(bearing->azimuth, DeclinationBy(results, model), declination);
        }
        AppendBearingColumns(out, bearing ? &*bearing : nullptr, brought, declination, style);
    }
    if (!columns.named)
        for (std::size_t k = 0; k < state.fields.size(); ++k)
            if (carried(k)) carry(k);
    return computed;
}

}  // namespace

std::string BatchHeader(const BatchSettings& settings) { return "linha" + PointAndResultsHeader(settings); }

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
    // Without a header, east and north are the first two numbers of each line.
    const BatchColumns columns =
        state.settings.eastNorth && !state.columns.named ? EastNorthColumns(state.fields) : state.columns;
    if (auto refusal = CountRefusal(state, columns)) return std::move(*refusal);
    std::string reason;
    const auto point = ReadPoint(state, columns, reason);
    if (!point) return Refusal(std::move(reason));
    std::optional<double> convergence;
    if (state.settings.grid.Given()) {
        convergence = GridConvergence(state.settings.grid, {point->latitude, point->longitude}, reason);
        if (!convergence) return Refusal(std::move(reason));
    }
    std::optional<Bearing> bearing;
    if (auto refusal = ReadLineBearing(state, bearing)) return std::move(*refusal);
    return ComputedLine(number, *point, convergence, bearing, state, columns);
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
