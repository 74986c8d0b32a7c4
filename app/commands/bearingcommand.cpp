#include "app/commands/bearingcommand.h"

#include <algorithm>
#include <string_view>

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

double DeclinationOn(PackedDate date, const BearingTask& task) {
    Observation observation = task.position;
    observation.date = date;
    const ModelResults results = ComputeForModel(observation, task.model);
    return task.model.kind == ModelChoice::Regional ? results.regional->declination : results.igrf->declination;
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

std::string_view ModelTitle(const ModelChoice& model) {
    return model.kind == ModelChoice::Regional ? "regional" : "IGRF-14";
}

}  // namespace

std::variant<BearingTask, std::string> SettleBearing(const BearingRequest& request) {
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

    const auto latitude =
        request.decimal ? LatitudeFromDecimalText(request.latitude) : LatitudeFromText(request.latitude);
    const auto longitude =
        request.decimal ? LongitudeFromDecimalText(request.longitude) : LongitudeFromText(request.longitude);
    const auto quoted = [](std::string_view text) { return " \"" + platform::TextFromLocale(text) + "\""; };
    if (!latitude) return std::string(EntryFaultText(FaultLatitudeText)) + quoted(request.latitude);
    if (!longitude) return std::string(EntryFaultText(FaultLongitudeText)) + quoted(request.longitude);
    if (!LatitudeWithin(*latitude)) return std::string(EntryFaultText(FaultLatitudeOutside)) + quoted(request.latitude);
    if (!LongitudeWithin(*longitude))
        return std::string(EntryFaultText(FaultLongitudeOutside)) + quoted(request.longitude);
    task.position = {*latitude, *longitude, 0};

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
    const BroughtBearing brought = BringBearing(task.bearing.azimuth, declinations.from, declinations.to);
    std::string out;
    AppendLine(out, BearingLabel, task.given + " em " + GivenDate(task.from));
    AppendLine(out, PositionLabel, Angle(task.position.latitude) + " " + Angle(task.position.longitude));
    AppendLine(out, "Modelo", ModelTitle(task.model));
    AppendDeclination(out, task.from, declinations.from, declinations.fromFirst, declinations.fromLast, task);
    AppendDeclination(out, task.to, declinations.to, declinations.toFirst, declinations.toLast, task);
    AppendLine(out, ChangeLabel,
               Declination(brought.change, task.decimal) + " de " + FormatDate(task.from.date) + " a " +
                   FormatDate(task.to.date));
    AppendLine(out, "Rumo verdadeiro", BearingText(task.bearing, brought.trueBearing));
    AppendLine(out, "Rumo em " + FormatDate(task.to.date), BearingText(task.bearing, brought.magnetic));
    return out;
}

int RunBearing(const BearingRequest& request) {
    const auto settled = SettleBearing(request);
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
