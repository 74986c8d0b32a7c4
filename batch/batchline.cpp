#include "batch/batchline.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "batch/batchoutput.h"
#include "core/bearing.h"
#include "core/dateforms.h"
#include "core/deeddate.h"
#include "core/observation.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
// The output line's style before it is written in the output's character set.
constexpr OutputStyle Cp850Style{"°"_cp850, false, "fora do período"_cp850};

BatchLine Refusal(std::string reason) { return {BatchLine::Refused, std::move(reason), {}}; }

// Bytes of text: anything but the control characters (the tab, and the LF of a line end inside
// quotes, aside) and DEL.
bool IsText(std::string_view line) {
    return std::ranges::all_of(line, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 || c == '\t' || c == '\n') && byte != 0x7F;
    });
}

// The output's columns after the carried ones: the point (east and north as given, when they
// are), the results and the grid's; code page 850.
std::string PointAndResultsHeader(const BatchSettings& settings) {
    std::string header = settings.eastNorth ? ";e;n" : "";
    header += PointHeader;
    header += ResultHeader(settings.model);
    if (settings.grid.Given()) header += GridHeader(settings.model);
    return header;
}

// An output line being made in the output's character set: the batch's own text gathered in code
// page 850 and converted, a carried field passed on as it came (UTF-8), in the locale's character
// set, with a count of its characters that have no place there.
struct OutputLine {
    std::string bytes;
    std::string own;  // code page 850, not yet converted
    std::size_t unplaced = 0;

    void Carry(std::string_view field) {
        own += ';';
        bytes += platform::TextInLocale(own);
        own.clear();
        std::string quoted;
        AppendField(quoted, field);
        bytes += platform::Utf8InLocale(quoted, unplaced);
    }
    std::string Done() {
        bytes += platform::TextInLocale(own);
        own.clear();
        return std::move(bytes);
    }
};

// The header of the output: the line number, the carried columns' names, the point and the
// results.
std::string OutputHeader(BatchState& state) {
    OutputLine header;
    header.own = "linha";
    if (state.columns.named) {
        for (std::size_t k = 0; k < state.fields.size(); ++k) {
            if (k == state.columns.latitude || k == state.columns.longitude || k == state.columns.date) continue;
            header.Carry(state.fields[k]);
        }
    }
    header.own += PointAndResultsHeader(state.settings);
    if (state.columns.bearing != NoColumn) header.own += BearingHeader(state.settings.to.date);
    state.tally.unplaced += header.unplaced;
    return header.Done();
}

// A first line that names the columns, or that has no digit, is the header; a header of one
// field with commas in it is that of a file split at commas. Nothing for a line that is no
// header. A header that leaves the date unnamed, when no --date gives one, or that names no
// position, says so once.
std::optional<BatchLine> ReadHeader(std::string_view content, BatchState& state) {
    std::vector<std::string>& fields = state.fields;
    const bool dated = state.settings.date != 0;
    const bool eastNorth = state.settings.eastNorth;
    auto named = FindColumns(fields, eastNorth);
    std::vector<std::string> commaFields;
    if (!named && fields.size() == 1 && SplitFields(content, commaFields, ',')) {
        named = FindColumns(commaFields, eastNorth);
        if (named) {
            fields.swap(commaFields);
            state.separator = ',';
        }
    }
    // Names of the position in its usual places, without a date's: the date is where it always
    // is, the third column.
    const bool usualPlaces =
        named && named->date == NoColumn && !dated && named->latitude == 0 && named->longitude == 1;
    if (named && !usualPlaces) state.columns = *named;
    if (state.columns.bearing != NoColumn && !state.settings.modelChosen) state.settings.model.kind = ModelChoice::Igrf;
    if (!named && content.find_first_of("0123456789") != std::string_view::npos) return std::nullopt;
    BatchLine header{BatchLine::Header, OutputHeader(state), {}};
    if (!named && !eastNorth)
        header.notice =
            "o cabeçalho não nomeia latitude e longitude (latitude, lat ou y; longitude, lon, long ou "
            "x): as linhas são lidas como latitude, longitude e data"_cp850;
    else if (named && !usualPlaces && named->date == NoColumn && !dated)
        header.notice =
            "o cabeçalho não nomeia a data (data, date ou time): use --date DD/MM/AAAA para dar uma a "
            "todas as linhas"_cp850;
    return header;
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

// The words of a period and of a height refused, bound here: clang 14 may crash on such a
// literal written straight into an expression inside a function.
constexpr std::string_view PeriodWord = "período "_cp850;
constexpr std::string_view BadAltitude = "Altitude inválida ("_cp850;
constexpr std::string_view NoFiniteResult = "o modelo não dá um resultado finito neste ponto"_cp850;

// The point's height in metres from the altitude column (a full stop or a comma before the
// decimals), the model's own where the line has none; empty for any other text or a height the
// reference field is not computed at. Under the regional model, which has no height, the model's.
std::optional<double> PointAltitude(const BatchState& state, const BatchColumns& columns) {
    const double given = state.settings.model.altitudeMetres;
    const std::string_view field = FieldAt(state.fields, columns.altitude);
    if (state.settings.model.kind == ModelChoice::Regional || field.empty()) return given;
    std::string text(field);
    std::replace(text.begin(), text.end(), ',', '.');
    double metres = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), metres);
    if (error != std::errc{} || end != text.data() + text.size() || !(metres >= AltitudeMinMetres) ||
        !(metres <= AltitudeMaxMetres))
        return std::nullopt;
    return metres;
}

// The point of a line's fields, checked as the form checks it: the texts as their fields are
// left, then the date against the period, then the position against its limits. A refusal's
// reason joins the faults with "; ". The point's height comes with it.
std::optional<Observation> ReadPoint(BatchState& state, const BatchColumns& columns, std::string& reason,
                                     double& altitude) {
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
    if (date && HasTwoDigitYear(dateText))
        ++(DateYear(*date) < 2000 ? state.tally.shortYears1900 : state.tally.shortYears2000);
    if (!date) {
        std::string fault(EntryFaultText(FaultDateText));
        if (!HasDateForm(dateText)) (fault += ": use ") += DateForms;
        faults.push_back(std::move(fault));
    } else if (!DateWithinModel(*date, settings.model)) {
        std::string fault(EntryFaultText(FaultDateOutside));
        fault += ": ";
        fault += PeriodWord;
        fault += ModelPeriodText(settings.model);
        if (const std::string_view advice = OtherModelAdvice(settings.model); !advice.empty())
            (fault += ", ") += advice;
        faults.push_back(std::move(fault));
    }
    const auto height = PointAltitude(state, columns);
    if (!height) faults.push_back(std::string(BadAltitude) + std::string(AltitudeRange) + ")");
    if (position && !LatitudeWithin(position->latitude)) faults.emplace_back(EntryFaultText(FaultLatitudeOutside));
    if (position && !LongitudeWithin(position->longitude)) faults.emplace_back(EntryFaultText(FaultLongitudeOutside));
    for (const std::string& fault : faults) {
        if (!reason.empty()) reason += "; ";
        reason += fault;
    }
    if (!faults.empty()) {
        if (reason.find("use --decimal") != std::string::npos) ++state.tally.decimalHinted;
        return std::nullopt;
    }
    if (!settings.decimal && !settings.eastNorth) ++state.tally.packed;
    altitude = *height;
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
    if (!dated && positionGiven && ((count == 2 && !columns.named) || (columns.named && columns.date == NoColumn)))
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
BatchLine ComputedLine(std::size_t number, const Observation& point, double altitude, std::optional<double> convergence,
                       const std::optional<Bearing>& bearing, BatchState& state, const BatchColumns& columns) {
    ModelChoice atHeight = state.settings.model;
    atHeight.altitudeMetres = altitude;
    const ModelResults results = ComputeForModel(point, atHeight);
    if (!ResultsFinite(results)) return Refusal(std::string(NoFiniteResult));
    const OutputStyle style{Cp850Style.degreeSign, state.settings.decimalComma, Cp850Style.outsidePeriod};
    OutputLine line;
    std::string& out = line.own;
    AppendNumber(out, number);
    const auto carry = [&](std::size_t k) { line.Carry(FieldAt(state.fields, k)); };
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
            declination = OneModelResults(ComputeForModel(then, model), model.kind)->declination;
            brought = BringBearing(bearing->azimuth, OneModelResults(results, model.kind)->declination, declination);
        }
        AppendBearingColumns(out, bearing ? &*bearing : nullptr, brought, declination, style);
    }
    if (!columns.named)
        for (std::size_t k = 0; k < state.fields.size(); ++k)
            if (carried(k)) carry(k);
    state.tally.unplaced += line.unplaced;
    return {BatchLine::Computed, line.Done(), {}};
}

}  // namespace

std::string BatchHeader(const BatchSettings& settings) {
    return platform::TextInLocale("linha" + PointAndResultsHeader(settings));
}

std::string BatchHeader(const ModelChoice& model) {
    return platform::TextInLocale("linha" + std::string(PointHeader) + ResultHeader(model));
}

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
    double altitude = 0;
    const auto point = ReadPoint(state, columns, reason, altitude);
    if (!point) return Refusal(std::move(reason));
    std::optional<double> convergence;
    if (state.settings.grid.Given()) {
        convergence = GridConvergence(state.settings.grid, {point->latitude, point->longitude}, reason);
        if (!convergence) return Refusal(std::move(reason));
    }
    std::optional<Bearing> bearing;
    if (auto refusal = ReadLineBearing(state, bearing)) return std::move(*refusal);
    return ComputedLine(number, *point, altitude, convergence, bearing, state, columns);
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

BatchTally& BatchTally::operator+=(const BatchTally& other) {
    unplaced += other.unplaced;
    packed += other.packed;
    decimalHinted += other.decimalHinted;
    shortYears1900 += other.shortYears1900;
    shortYears2000 += other.shortYears2000;
    return *this;
}

BatchTally BatchTally::operator-(const BatchTally& other) const {
    return {packed - other.packed, decimalHinted - other.decimalHinted, shortYears1900 - other.shortYears1900,
            shortYears2000 - other.shortYears2000, unplaced - other.unplaced};
}

std::string ClosingNotes(const BatchTally& tally) {
    std::string notes;
    if (tally.unplaced > 0) {
        notes += "vort: ";
        AppendNumber(notes, tally.unplaced);
        notes += tally.unplaced == 1 ? " caractere" : " caracteres";
        notes += " das colunas copiadas sem lugar no conjunto de caracteres da localidade saíram como \"?\"; "_cp850;
        notes += "numa localidade UTF-8 (pt_BR.UTF-8) saem como vieram\n";
    }
    // Lines refused as DD.MMSS whose minutes or seconds reach 60 are most likely decimal degrees:
    // so may be the others, which happened to be valid DD.MMSS.
    if (tally.decimalHinted > 0 && tally.packed > 0) {
        notes += "vort: ";
        AppendNumber(notes, tally.packed);
        notes += tally.packed == 1 ? " linha lida" : " linhas lidas";
        notes += " como DD.MMSS (graus, minutos e segundos) num arquivo de linhas recusadas como tal: se as "_cp850;
        notes += "posições são graus decimais, use --decimal\n"_cp850;
    }
    const std::size_t shortYears = tally.shortYears1900 + tally.shortYears2000;
    if (shortYears > 0) {
        notes += "vort: ";
        AppendNumber(notes, shortYears);
        notes += shortYears == 1 ? " data" : " datas";
        notes += " com o ano em dois dígitos:"_cp850;
        if (tally.shortYears1900 > 0) {
            notes += ' ';
            AppendNumber(notes, tally.shortYears1900);
            notes += " lida(s) como 19xx (30 a 99 são 1930 a 1999)"_cp850;
        }
        if (tally.shortYears1900 > 0 && tally.shortYears2000 > 0) notes += ',';
        if (tally.shortYears2000 > 0) {
            notes += ' ';
            AppendNumber(notes, tally.shortYears2000);
            notes += " lida(s) como 20xx (00 a 29 são 2000 a 2029)"_cp850;
        }
        notes += '\n';
    }
    return notes;
}
