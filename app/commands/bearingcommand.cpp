#include "app/commands/bearingcommand.h"

#include <algorithm>
#include <string_view>

#include "batch/batchcrs.h"
#include "batch/batchoutput.h"
#include "core/datafiles.h"
#include "core/igrf.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

// The labels of the report are this wide; the values start after ": ".
constexpr std::size_t LabelWidth = 18;
constexpr OutputStyle Style{"°"_cp850, false, "fora do período"_cp850};
// The texts of the report and its refusals, bound here: clang 14 may crash on such a literal
// written straight into an expression inside a function.
constexpr std::string_view BadBearing = "rumo inválido \""_cp850;
constexpr std::string_view DateOutside = "data fora do período "_cp850;
constexpr std::string_view OneModel = " (as duas datas são calculadas pelo mesmo modelo; sem --model, o IGRF-14)"_cp850;
constexpr std::string_view DegreesClose = "°)"_cp850;
constexpr std::string_view DeclinationLabel = "Declinação"_cp850;
constexpr std::string_view BearingLabel = "Rumo magnético"_cp850;
constexpr std::string_view PositionLabel = "Posição"_cp850;
constexpr std::string_view ChangeLabel = "Variação"_cp850;
constexpr std::string_view GridBearingLabel = "Rumo de quadrícula"_cp850;
constexpr std::string_view ConvergenceLabel = "Convergência"_cp850;
constexpr std::string_view EastNorthNeeded = "com um sistema projetado, a posição é --east E --north N"_cp850;
constexpr std::string_view ModuleNeeded = "--crs pede o módulo dos sistemas de coordenadas"_cp850;
constexpr std::string_view LatitudeLongitudeNeeded = "com um sistema geográfico, a posição é --lat e --lon"_cp850;

double DeclinationOn(PackedDate date, const BearingTask& task) {
    Observation observation = task.position;
    observation.date = date;
    return OneModelResults(ComputeForModel(observation, task.model), task.model.kind)->declination;
}

// The last day of a month or a year that the model still covers: the regional period ends on
// 30/12/2000, inside the last month and year it touches.
PackedDate LastWithin(PackedDate last, const ModelChoice& model) {
    while (!DateWithinModel(last, model) && DateDay(last) > 1)
        last = PackDate(DateDay(last) - 1, DateMonth(last), DateYear(last));
    return last;
}

std::string Angle(double radians) {
    std::string text;
    AppendAngle(text, radians, Style);
    return text;
}

// A declination in degrees, minutes and seconds, and with --decimal its decimal degrees beside.
std::string Declination(double radians, bool decimal) {
    std::string text = Angle(radians);
    if (!decimal) return text;
    text += " (";
    AppendDegrees(text, radians, Style);
    return text + std::string(DegreesClose);
}

void AppendLine(std::string& out, std::string_view label, std::string_view value) {
    out += label;
    // Code page 850: a character a byte.
    out.append(LabelWidth - std::min(label.size(), LabelWidth), ' ');
    out += ": ";
    out += value;
    out += '\n';
}

// A deed date as it was given: the day, or the month or the year it stands for.
std::string GivenDate(const DeedDate& date) {
    std::string text = FormatDate(date.date);
    switch (date.span) {
        case DeedDateSpan::Day: return text;
        case DeedDateSpan::Month: return text.substr(3);
        case DeedDateSpan::Year: return text.substr(6);
    }
    return text;
}

// A declination's line: for a month or a year, which day stands for it, and on a line of its
// own how much the declination moves across it.
void AppendDeclination(std::string& out, const DeedDate& date, double declination, double first, double last,
                       const BearingTask& task) {
    std::string value = Declination(declination, task.decimal) + " em " + FormatDate(date.date);
    if (date.span == DeedDateSpan::Month) value += ", o meio de " + GivenDate(date);
    if (date.span == DeedDateSpan::Year) value += ", o meio do ano de " + GivenDate(date);
    AppendLine(out, DeclinationLabel, value);
    if (date.span == DeedDateSpan::Day) return;
    out.append(LabelWidth + 2, ' ');
    out += "(varia " + Declination(last - first, task.decimal) + " de " + FormatDate(date.first) + " a " +
           FormatDate(LastWithin(date.last, task.model)) + ")\n";
}

// A text the user gave, quoted after a refusal's words.
std::string Quoted(std::string_view text) { return " \"" + platform::TextFromLocale(text) + "\""; }

// A position's latitude and longitude as the request gives them, or the refusal.
std::optional<std::string> ReadLatitudeLongitude(const BearingRequest& request, double& latitude, double& longitude) {
    const auto readLatitude =
        request.decimal ? LatitudeFromDecimalText(request.latitude) : LatitudeFromText(request.latitude);
    const auto readLongitude =
        request.decimal ? LongitudeFromDecimalText(request.longitude) : LongitudeFromText(request.longitude);
    if (!readLatitude) return std::string(EntryFaultText(FaultLatitudeText)) + Quoted(request.latitude);
    if (!readLongitude) return std::string(EntryFaultText(FaultLongitudeText)) + Quoted(request.longitude);
    latitude = *readLatitude;
    longitude = *readLongitude;
    return std::nullopt;
}

// The position on SIRGAS 2000 through the request's system: east and north of a projected one,
// with its convergence there (the bearing is then a grid bearing), or latitude and longitude on
// a geographic one's datum. The refusal, or nothing.
std::optional<std::string> PlaceOnSystem(const BearingRequest& request, const CrsFunctions* crs, BearingTask& task,
                                         SirgasPosition& position) {
    if (crs == nullptr) return std::string(ModuleNeeded);
    const std::string shown = platform::TextFromLocale(request.crs);
    ReaderCrs system(crs, platform::Cp850ToUtf8(shown));
    if (!system.Crs().Opened()) return CrsRefusalText(shown, system.Crs());
    std::string fault;
    std::optional<SirgasPosition> placed;
    if (system.Crs().projected) {
        if (request.east.empty() || request.north.empty()) return std::string(EastNorthNeeded);
        placed = PositionFromEastNorth(system, request.east, request.north, fault);
        if (placed) task.convergence = GridConvergence(system, *placed, fault);
        if (placed && !task.convergence) placed.reset();
    } else {
        if (request.latitude.empty() || request.longitude.empty()) return std::string(LatitudeLongitudeNeeded);
        double latitude = 0, longitude = 0;
        if (auto refusal = ReadLatitudeLongitude(request, latitude, longitude)) return refusal;
        placed = PositionFromLatitudeLongitude(system, latitude, longitude, fault);
    }
    if (!placed) return fault;
    position = *placed;
    return std::nullopt;
}

// The task's position, from --lat and --lon or through --crs, checked against the limits of the
// position; the refusal, or nothing.
std::optional<std::string> PlaceBearing(const BearingRequest& request, const CrsFunctions* crs, BearingTask& task) {
    SirgasPosition position;
    if (request.crs.empty()) {
        if (auto refusal = ReadLatitudeLongitude(request, position.latitude, position.longitude)) return refusal;
    } else if (auto refusal = PlaceOnSystem(request, crs, task, position)) {
        return refusal;
    }
    const bool fromEastNorth = task.convergence.has_value();
    if (!LatitudeWithin(position.latitude))
        return std::string(EntryFaultText(FaultLatitudeOutside)) + (fromEastNorth ? "" : Quoted(request.latitude));
    if (!LongitudeWithin(position.longitude))
        return std::string(EntryFaultText(FaultLongitudeOutside)) + (fromEastNorth ? "" : Quoted(request.longitude));
    task.position = {position.latitude, position.longitude, 0};
    return std::nullopt;
}

std::string_view ModelTitle(const ModelChoice& model) {
    return model.kind == ModelChoice::Regional ? "regional" : "IGRF-14";
}

}  // namespace

std::variant<BearingTask, std::string> SettleBearing(const BearingRequest& request, const CrsFunctions* crs) {
    BearingTask task;
    task.decimal = request.decimal;
    task.model = request.model;
    task.from = request.from;
    task.to = request.to.date != 0 ? request.to : DeedDay(Today());
    const BearingReading reading = ReadBearing(request.bearing, request.decimal);
    if (reading.fault != BearingFault::None)
        return std::string(BadBearing) + request.bearing + "\": " + std::string(BearingFaultText(reading.fault));
    task.bearing = reading.bearing;
    const std::size_t start = request.bearing.find_first_not_of(" \t");
    const std::size_t end = request.bearing.find_last_not_of(" \t");
    task.given = request.bearing.substr(start, end - start + 1);

    if (auto refusal = PlaceBearing(request, crs, task)) return std::move(*refusal);

    // Both dates by one model: the change of declination between them would hold the models'
    // own difference otherwise.
    for (const DeedDate* date : {&task.from, &task.to}) {
        if (DateWithinModel(date->date, task.model)) continue;
        std::string reason =
            std::string(DateOutside) + std::string(ModelPeriodText(task.model)) + ": " + FormatDate(date->date);
        if (task.model.kind == ModelChoice::Regional) reason += OneModel;
        return reason;
    }
    return task;
}

BearingDeclinations ComputeBearingDeclinations(const BearingTask& task) {
    BearingDeclinations declinations;
    declinations.from = DeclinationOn(task.from.date, task);
    declinations.to = DeclinationOn(task.to.date, task);
    declinations.fromFirst = DeclinationOn(task.from.first, task);
    declinations.fromLast = DeclinationOn(LastWithin(task.from.last, task.model), task);
    declinations.toFirst = DeclinationOn(task.to.first, task);
    declinations.toLast = DeclinationOn(LastWithin(task.to.last, task.model), task);
    return declinations;
}

std::string BearingReport(const BearingTask& task, const BearingDeclinations& declinations) {
    // A grid bearing is true less the convergence, as a magnetic one is true less the
    // declination: it is brought as one whose declination then is the convergence.
    const double then = task.convergence ? *task.convergence : declinations.from;
    const BroughtBearing brought = BringBearing(task.bearing.azimuth, then, declinations.to);
    std::string out;
    AppendLine(out, task.convergence ? GridBearingLabel : BearingLabel, task.given + " em " + GivenDate(task.from));
    AppendLine(out, PositionLabel, Angle(task.position.latitude) + " " + Angle(task.position.longitude));
    AppendLine(out, "Modelo", ModelTitle(task.model));
    if (task.convergence) AppendLine(out, ConvergenceLabel, Declination(*task.convergence, task.decimal));
    AppendDeclination(out, task.from, declinations.from, declinations.fromFirst, declinations.fromLast, task);
    AppendDeclination(out, task.to, declinations.to, declinations.toFirst, declinations.toLast, task);
    AppendLine(out, ChangeLabel,
               Declination(BringBearing(0, declinations.from, declinations.to).change, task.decimal) + " de " +
                   FormatDate(task.from.date) + " a " + FormatDate(task.to.date));
    AppendLine(out, "Rumo verdadeiro", BearingText(task.bearing, brought.trueBearing));
    if (task.convergence) {
        const BroughtBearing atItsDate = BringBearing(task.bearing.azimuth, then, declinations.from);
        AppendLine(out, "Rumo em " + FormatDate(task.from.date), BearingText(task.bearing, atItsDate.magnetic));
    }
    AppendLine(out, "Rumo em " + FormatDate(task.to.date), BearingText(task.bearing, brought.magnetic));
    return out;
}

int RunBearing(const BearingRequest& request) {
    const CrsFunctions* crs = nullptr;
    if (!request.crs.empty()) {
        std::string message;
        crs = OpenCrsModule(message);
        if (crs == nullptr) {
            platform::StderrWrite(message);
            return 2;
        }
    }
    const auto settled = SettleBearing(request, crs);
    if (const auto* reason = std::get_if<std::string>(&settled)) {
        platform::StderrWrite("vort: " + *reason + "\n");
        return 2;
    }
    const BearingTask& task = std::get<BearingTask>(settled);
    if (task.model.kind != ModelChoice::Regional) {
        const IgrfLoad field = LoadInstalledIgrf();
        if (!field.Loaded()) {
            platform::StderrWrite("vort: " + DataFileMessage(field, IgrfFileHolds) + "\n");
            return 2;
        }
    }
    return platform::StdoutWrite(BearingReport(task, ComputeBearingDeclinations(task))) == 0 ? 0 : 2;
}
