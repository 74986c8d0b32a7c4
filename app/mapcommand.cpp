/*
 * Turns the arguments of a map request into one output file. RunMap settles what can be refused
 * early (arguments, date, extension, coefficients) before it computes anything. The chosen model
 * then becomes a function of latitude and longitude, which is sampled on a grid and traced into
 * lines. From there the path splits: GeoJSON is written straight from the lines, while the
 * pictures need the country outline and a laid-out chart, which becomes SVG text or is handed to
 * the cairo module. The output file is opened last, so an earlier refusal leaves an existing file
 * as it was.
 */
#include "app/mapcommand.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "app/options.h"
#include "batch/batch.h"
#include "core/angles.h"
#include "core/datafiles.h"
#include "core/igrf.h"
#include "core/observation.h"
#include "map/cairo/cairochart.h"
#include "map/geojson.h"
#include "map/isolines.h"
#include "map/layout.h"
#include "map/outline.h"
#include "map/svg.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

constexpr double MinutesPerDegree = 60;

// Gives the exit status 2 itself, so that a caller can report and leave in one return statement.
int Fail(const std::string& cp850) {
    platform::StderrWrite("vort: " + cp850 + "\n");
    return 2;
}

// Tries the places in the order given and keeps the first outline that can be read; a place that
// gives none is passed over without a message.
std::optional<Outline> FindOutline() {
    for (const std::string& place : DataFilePlaces(platform::ProgramPath(), OutlineFileName))
        if (auto outline = ReadOutline(place)) return outline;
    return std::nullopt;
}

std::string IsoDate(PackedDate date) {
    // Pads to two digits, so 5 March 1998 becomes 1998-03-05.
    const auto two = [](unsigned n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(DateYear(date)) + "-" + two(DateMonth(date)) + "-" + two(DateDay(date));
}

// The line under the legend: the model, its source, and the date with its decimal year.
std::string SourceLine(bool igrf, const LinesDate& date) {
    // The decimal year is cut to two places and shown with a comma, as in 1998,50.
    const std::string epoch = "Época: " + date.text + " (" + WithDecimalComma(FixedText(date.decimalYear, 2)) + ").";
    if (!igrf)
        return "Modelo: o modelo regional do VORT, polinômio da declinação sobre o Brasil (31 coeficientes, "
               "de 31/12/1989 a 30/12/2000). " +
               epoch;
    // The note about prediction starts at 2025.0 itself, since the comparison includes it.
    return std::string(
               "Modelo: IGRF-14, o campo geomagnético internacional de referência da IAGA (Associação "
               "Internacional de Geomagnetismo e Aeronomia)") +
           (date.decimalYear >= 2025 ? ", em previsão depois de 2025,0" : "") + ". " + epoch;
}

}  // namespace

MapArea ModelArea() {
    // The limits are kept in radians, while the grid and the chart work in degrees.
    return {RadiansToDegrees(LatitudeMin), RadiansToDegrees(LatitudeMax), RadiansToDegrees(LongitudeMin),
            RadiansToDegrees(LongitudeMax)};
}

namespace {

FieldValue InMapUnits(const ObservationResults& results) {
    // The declination goes to degrees and its yearly change to minutes: a change of 0.1 degree a
    // year becomes 6.
    return {RadiansToDegrees(results.declination), RadiansToDegrees(results.annualVariation) * MinutesPerDegree};
}

// The field of one model on a date, each node computed as the batch computes a line's point.
FieldAt ModelField(PackedDate date, BatchModel model) {
    // Date and model are captured by value, because the function is called long after this one has
    // returned.
    return [date, model](double latitude, double longitude) {
        const ModelResults results =
            ComputeForModel({DegreesToRadians(latitude), DegreesToRadians(longitude), date}, model);
        // Takes for granted that the chosen model gave a result. The date must therefore be within
        // its period and, for the reference field, the coefficients loaded; RunMap sees to both
        // before building the field.
        return InMapUnits(model.kind == BatchModel::Igrf ? results.igrf.value() : results.regional.value());
    };
}

}  // namespace

FieldAt RegionalField(PackedDate date) { return ModelField(date, {BatchModel::Regional, 0}); }

FieldAt IgrfFieldAt(PackedDate date) { return ModelField(date, {BatchModel::Igrf, 0}); }

bool AsksForMap(std::span<const std::string_view> arguments) {
    return std::ranges::any_of(arguments, [](std::string_view a) { return IsOption(a, "--map"); });
}

// Stops at the first fault. An option given twice keeps its last value, and one left out keeps the
// default of MapRequest.
std::optional<MapRequest> ReadMapArguments(std::span<const std::string_view> arguments, std::string& error) {
    MapRequest request;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        std::string_view name;
        // At most one name can match, since IsOption wants the argument to end or go on with "="
        // right after it; "--mapa" matches none and is refused below.
        for (const std::string_view option : {"--map", "--output", "--model", "--step", "--jobs"})
            if (IsOption(argument, option)) name = option;
        if (name.empty()) {
            error = std::string("opção não reconhecida com --map "_cp850) + QuotedArgument(argument);
            return std::nullopt;
        }
        bool missing = false;
        // Moves i onto a value given as a separate argument, so the loop's own increment goes on
        // to the next option. The result can be dereferenced below because the name is already
        // known to match.
        const auto value = OptionValue(arguments, i, name, missing);
        if (missing) {
            error = std::string("falta o valor de ") + std::string(name);
            return std::nullopt;
        }
        if (name == "--map") {
            request.date = *value;
        } else if (name == "--output") {
            request.output = *value;
        } else if (name == "--model") {
            if (*value != "regional" && *value != "igrf") {
                error = std::string("modelo desconhecido "_cp850) + QuotedArgument(*value) + ": use regional ou igrf";
                return std::nullopt;
            }
            request.model = *value;
        } else if (name == "--jobs") {
            const auto jobs = JobsFromText(*value);
            if (!jobs) {
                error = JobsRefusal(*value);
                return std::nullopt;
            }
            request.jobs = *jobs;
        } else {
            const auto step = ReadNumber(*value);
            // The range is written as a negated "within", so a NaN, which fails every comparison,
            // would be refused too. Both ends, 0.1 and 10, are accepted.
            if (!step || !(*step >= 0.1 && *step <= 10)) {
                error = std::string("passo inválido "_cp850) + QuotedArgument(*value) +
                        std::string(": dê de 0.1 a 10 graus"_cp850);
                return std::nullopt;
            }
            request.step = *step;
        }
    }
    // Checked after the loop because the options may come in any order. This also catches "--map="
    // with nothing after it, which OptionValue does not count as missing; the same goes for the
    // output below.
    if (request.date.empty()) {
        error = "falta a data: --map DD/MM/AAAA";
        return std::nullopt;
    }
    if (request.output.empty()) {
        error = "falta o arquivo de saída: --output ARQUIVO"_cp850;
        return std::nullopt;
    }
    return request;
}

std::optional<MapOutput> MapOutputOf(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    const auto slash = fileName.rfind('/');
    // A dot before the last slash belongs to a folder: "mapas.v2/saida" has no extension, while
    // "mapas.v2/saida.PNG" gives png.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    std::string extension(fileName.substr(dot + 1));
    // Lowers only A to Z, whatever the locale, so "MAPA.SVG" is accepted as well.
    std::ranges::transform(extension, extension.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    if (extension == "svg") return MapOutput::Svg;
    if (extension == "png") return MapOutput::Png;
    if (extension == "pdf") return MapOutput::Pdf;
    if (extension == "geojson") return MapOutput::GeoJson;
    return std::nullopt;
}

int RunMap(std::span<const std::string_view> arguments) {
    std::string error;
    const auto request = ReadMapArguments(arguments, error);
    if (!request) return Fail(error + std::string("\nTente \"vort --help\" para mais informações."_cp850));
    const auto date = DateFromText(request->date);
    if (!date) return Fail(std::string("data inválida "_cp850) + QuotedArgument(request->date));
    const bool igrf = request->model == "igrf";
    // Each model has its own period, so the same date may be refused by one and taken by the
    // other.
    if (!igrf && !DateWithin(*date))
        return Fail(std::string("data fora do período do modelo regional (31/12/1989 a 30/12/2000): "_cp850) +
                    FormatDate(*date));
    if (igrf && !IgrfDateWithin(*date))
        return Fail(std::string("data fora do período do IGRF-14 (01/01/1900 a 31/12/2029): "_cp850) +
                    FormatDate(*date));
    // Only for messages: the file itself is opened with the bytes of request->output as they were
    // given.
    const std::string shownOutput = platform::TextFromLocale(request->output);  // as the messages name it
    const auto output = MapOutputOf(request->output);
    if (!output)
        return Fail(shownOutput + std::string(": extensão desconhecida; use .svg, .png, .pdf ou .geojson"_cp850));
    // The reference field's coefficients are read once, before the grid's threads use them.
    if (igrf) {
        const IgrfLoad field = LoadInstalledIgrf();
        // Three kinds of failure are told apart: a file that does not exist, another system error,
        // and error 0, where the file was read but the line reported does not hold coefficients.
        if (!field.Loaded())
            return Fail(platform::TextFromLocale(field.path) + ": " +
                        (field.error == ENOENT ? std::string("arquivo inexistente")
                         : field.error != 0    ? platform::SystemErrorText(field.error)
                                               : "linha " + std::to_string(field.line) +
                                                  std::string(": não é um arquivo de coeficientes"_cp850)));
    }

    const MapArea area = ModelArea();
    const FieldGrid grid =
        ComputeFieldGrid(area, MapGridStep, igrf ? IgrfFieldAt(*date) : RegionalField(*date), request->jobs);
    std::vector<MapLine> lines = TraceMapLines(grid, request->step, MapVariationStep, request->jobs);
    // The decimal year comes from the chosen model's own function, so the date shown agrees with
    // the one computed.
    const LinesDate linesDate{FormatDate(*date), IsoDate(*date), igrf ? IgrfDecimalYear(*date) : DecimalYear(*date)};
    const auto fileFault = [&](int reason) {
        // The output file need not exist beforehand, so ENOENT here points to its folder.
        return Fail(shownOutput + ": " + (reason == ENOENT ? "pasta inexistente" : platform::SystemErrorText(reason)));
    };
    std::string bytes;
    Chart chart;
    // GeoJSON carries the lines alone, so a missing outline does not stop it.
    if (*output == MapOutput::GeoJson) {
        bytes = LinesGeoJson(lines, linesDate, request->model);
    } else {
        auto outline = FindOutline();
        if (!outline)
            return Fail(std::string("o contorno dos países ("_cp850) + OutlineFileName +
                        std::string(") não foi encontrado"_cp850));
        MapPicture picture;
        picture.area = area;
        // The lines are moved, not copied; they must not be used after this point.
        picture.lines = std::move(lines);
        picture.outline = std::move(*outline);
        picture.declinationStep = request->step;
        picture.variationStep = MapVariationStep;
        picture.onlyInBrazil = !igrf;
        picture.paper = request->paper;
        picture.title =
            "Declinação magnética em " + FormatDate(*date) + (igrf ? " — modelo IGRF-14" : " — modelo regional");
        picture.accuracy =
            igrf ? "Exatidão: a declinação do IGRF-14 é tipicamente boa a cerca de 30'."
                 : "Exatidão: no Brasil, o modelo regional difere do IGRF-14 em cerca de 10,6' (média quadrática) e "
                   "até cerca de 30'; fora do país, até cerca de 4°.";
        picture.source = SourceLine(igrf, linesDate);
        chart = LayOutMap(picture);
        // For PNG and PDF bytes stays empty, and the chart is what goes on to the renderer.
        if (*output == MapOutput::Svg) bytes = ChartSvg(chart);
    }
    // PNG and PDF are drawn by cairo, in a module of its own opened only now.
    const ChartRenderer* renderer = nullptr;
    if (*output == MapOutput::Png || *output == MapOutput::Pdf) {
        std::string why;
        // Opened before the output file is touched, so a module that cannot be loaded leaves the
        // old map in place.
        const platform::ModuleEntry entry = platform::OpenModule(ChartRendererModule, why);
        if (entry == nullptr)
            return Fail(std::string("o módulo que desenha PNG e PDF ("_cp850) + ChartRendererModule +
                        std::string(".so) não pôde ser aberto: "_cp850) + why);
        // The cast is unchecked: the module must be built with the same ChartRenderer declaration
        // as the program.
        renderer = static_cast<const ChartRenderer*>(entry());
    }
    platform::TextFile file;
    file.name = request->output;
    if (!platform::ReplaceFile(file)) return fileFault(file.error);
    if (*output == MapOutput::Png || *output == MapOutput::Pdf) {
        // cairo writes the new file itself; where the folder takes no new file, the old one is
        // emptied first and written where it lies.
        const bool inPlace = file.newName.empty();
        // Our own handle is closed before cairo opens the same file by name.
        if (inPlace && !platform::CloseFile(file)) return fileFault(file.error);
        const ChartFileResult drawn = renderer->drawFile(
            chart, *output == MapOutput::Png ? ChartFormat::Png : ChartFormat::Pdf, inPlace ? file.name : file.newName);
        // A system error number and a failure told in words come in separate fields, so both are
        // looked at.
        if (drawn.error != 0) return fileFault(drawn.error);
        if (!drawn.failure.empty()) return Fail(shownOutput + ": o desenho falhou (" + drawn.failure + ")");
        // The file was already closed above, before the drawing, so the close below must be
        // skipped.
        if (inPlace) return 0;
    } else if (!platform::WriteText(file, bytes)) {
        return fileFault(file.error);
    }
    // Success is reported only after the close, which can itself fail even when the writing went
    // well.
    if (!platform::CloseFile(file)) return fileFault(file.error);
    return 0;
}
