#include "batch/batchline.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

#include "batch/batchoutput.h"
#include "core/dateforms.h"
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
    header.own += PointHeader;
    header.own += ResultHeader(state.settings.model);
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
    auto named = FindColumns(fields);
    std::vector<std::string> commaFields;
    if (!named && fields.size() == 1 && SplitFields(content, commaFields, ',')) {
        named = FindColumns(commaFields);
        if (named) {
            fields.swap(commaFields);
            state.separator = ',';
        }
    }
    // Names of latitude and longitude in their usual places, without a date's: the date is where
    // it always is, the third column.
    const bool usualPlaces =
        named && named->date == NoColumn && !dated && named->latitude == 0 && named->longitude == 1;
    if (named && !usualPlaces) state.columns = *named;
    if (!named && content.find_first_of("0123456789") != std::string_view::npos) return std::nullopt;
    BatchLine header{BatchLine::Header, OutputHeader(state), {}};
    if (!named)
        header.notice =
            "o cabeçalho não nomeia latitude e longitude (latitude, lat ou y; longitude, lon, long ou "
            "x): as linhas são lidas como latitude, longitude e data"_cp850;
    else if (!usualPlaces && named->date == NoColumn && !dated)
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

// The point's height in metres from the altitude column (a full stop or a comma before the
// decimals), the model's own where the line has none; empty for any other text or a height the
// reference field is not computed at. Under the regional model, which has no height, the model's.
std::optional<double> PointAltitude(const BatchState& state) {
    const double given = state.settings.model.altitudeMetres;
    const std::string_view field = FieldAt(state.fields, state.columns.altitude);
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
// reason joins the faults with "; ".
std::optional<Observation> ReadPoint(BatchState& state, std::string& reason, double& altitude) {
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
    if (date && HasTwoDigitYear(dateText))
        ++(DateYear(*date) < 2000 ? state.tally.shortYears1900 : state.tally.shortYears2000);
    if (!date) {
        std::string fault(EntryFaultText(FaultDateText));
        if (!HasDateForm(dateText)) (fault += ": use ") += DateForms;
        faults.push_back(std::move(fault));
    } else if (!DateWithinModel(*date, settings.model)) {
        std::string fault(EntryFaultText(FaultDateOutside));
        (fault += std::string(": período "_cp850)) += ModelPeriodText(settings.model);
        if (const std::string_view advice = OtherModelAdvice(settings.model); !advice.empty())
            (fault += ", ") += advice;
        faults.push_back(std::move(fault));
    }
    const auto height = PointAltitude(state);
    if (!height) faults.push_back(std::string("Altitude inválida ("_cp850) + std::string(AltitudeRange) + ")");
    if (latitude && !LatitudeWithin(*latitude)) faults.emplace_back(EntryFaultText(FaultLatitudeOutside));
    if (longitude && !LongitudeWithin(*longitude)) faults.emplace_back(EntryFaultText(FaultLongitudeOutside));
    for (const std::string& fault : faults) {
        if (!reason.empty()) reason += "; ";
        reason += fault;
    }
    if (!faults.empty()) {
        if (reason.find("use --decimal") != std::string::npos) ++state.tally.decimalHinted;
        return std::nullopt;
    }
    if (!settings.decimal) ++state.tally.packed;
    altitude = *height;
    return Observation{*latitude, *longitude, *date};
}

// The refusal of a line without its three values, or nothing when it has them (its date may
// come from --date).
std::optional<BatchLine> CountRefusal(const BatchState& state) {
    const BatchColumns& columns = state.columns;
    const std::size_t count = state.fields.size();
    const bool positionGiven = columns.named ? std::max(columns.latitude, columns.longitude) < count : count >= 2;
    const bool dated = !FieldAt(state.fields, columns.date).empty() || state.settings.date != 0;
    if (!dated && positionGiven && ((count == 2 && !columns.named) || (columns.named && columns.date == NoColumn)))
        return Refusal(std::string("esperados latitude, longitude e data (só a posição? use --date)"_cp850));
    if (!positionGiven || !dated) return Refusal("esperados latitude, longitude e data");
    return std::nullopt;
}

// The line number, the carried columns of a header, the point as it was read, the results;
// without a header, the fields after the date are carried at the end.
BatchLine ComputedLine(std::size_t number, const Observation& point, double altitude, BatchState& state) {
    ModelChoice model = state.settings.model;
    model.altitudeMetres = altitude;
    const ModelResults results = ComputeForModel(point, model);
    const BatchColumns& columns = state.columns;
    const OutputStyle style{Cp850Style.degreeSign, state.settings.decimalComma, Cp850Style.outsidePeriod};
    OutputLine out;
    AppendNumber(out.own, number);
    if (columns.named) {
        for (std::size_t k = 0; k < std::max(columns.count, state.fields.size()); ++k)
            if (k != columns.latitude && k != columns.longitude && k != columns.date)
                out.Carry(FieldAt(state.fields, k));
    }
    AppendPoint(out.own, point, style);
    AppendModelColumns(out.own, results, state.settings.model.kind, style);
    if (!columns.named)
        for (std::size_t k = 3; k < state.fields.size(); ++k) out.Carry(FieldAt(state.fields, k));
    state.tally.unplaced += out.unplaced;
    return {BatchLine::Computed, out.Done(), {}};
}

}  // namespace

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
    if (auto refusal = CountRefusal(state)) return std::move(*refusal);
    std::string reason;
    double altitude = 0;
    const auto point = ReadPoint(state, reason, altitude);
    if (!point) return Refusal(std::move(reason));
    return ComputedLine(number, *point, altitude, state);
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
