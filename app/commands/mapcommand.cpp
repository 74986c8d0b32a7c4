#include "app/commands/mapcommand.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "core/angles.h"
#include "core/datafiles.h"
#include "core/igrf.h"
#include "core/modelchoice.h"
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
// The most points the map's lines may have: a real field's map has some thousands (15,000 with
// an isogonic line every 0.1 degree); a field of damaged coefficients may have millions.
constexpr std::size_t MapPointLimit = 1000000;

bool IsFinite(double value) { return std::isfinite(value); }

int Fail(const std::string& cp850) {
    platform::StderrWrite("vort: " + cp850 + "\n");
    return 2;
}

std::string IsoDate(PackedDate date) {
    const auto two = [](unsigned n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(DateYear(date)) + "-" + two(DateMonth(date)) + "-" + two(DateDay(date));
}

// The line under the legend: the model, its source, and the date with its decimal year.
std::string SourceLine(bool igrf, const LinesDate& date) {
    const std::string epoch = "Época: " + date.text + " (" + WithDecimalComma(FixedText(date.decimalYear, 2)) + ").";
    if (!igrf)
        return "Modelo: o modelo regional do VORT, polinômio da declinação sobre o Brasil (31 coeficientes, "
               "de 31/12/1989 a 30/12/2000). " +
               epoch;
    return std::string(
               "Modelo: IGRF-14, o campo geomagnético internacional de referência da IAGA (Associação "
               "Internacional de Geomagnetismo e Aeronomia)") +
           (date.decimalYear > 2025 ? ", em previsão depois de 2025,0" : "") + ". " + epoch;
}

}  // namespace

MapArea ModelArea() {
    return {RadiansToDegrees(LatitudeMin), RadiansToDegrees(LatitudeMax), RadiansToDegrees(LongitudeMin),
            RadiansToDegrees(LongitudeMax)};
}

namespace {

FieldValue InMapUnits(const ObservationResults& results) {
    return {RadiansToDegrees(results.declination), RadiansToDegrees(results.annualVariation) * MinutesPerDegree};
}

// The field of one model on a date, each node computed as the batch computes a line's point.
FieldAt ModelField(PackedDate date, ModelChoice model) {
    return [date, model](double latitude, double longitude) {
        const ModelResults results =
            ComputeForModel({DegreesToRadians(latitude), DegreesToRadians(longitude), date}, model);
        return InMapUnits(OneModelResults(results, model.kind).value());
    };
}

}  // namespace

FieldAt RegionalField(PackedDate date) { return ModelField(date, {ModelChoice::Regional, 0}); }

FieldAt IgrfFieldAt(PackedDate date) { return ModelField(date, {ModelChoice::Igrf, 0}); }

std::optional<MapOutput> MapOutputOf(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    const auto slash = fileName.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    std::string extension(fileName.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    if (extension == "svg") return MapOutput::Svg;
    if (extension == "png") return MapOutput::Png;
    if (extension == "pdf") return MapOutput::Pdf;
    if (extension == "geojson") return MapOutput::GeoJson;
    return std::nullopt;
}

namespace {

// The page of the map's lines over the countries and states.
Chart MapPage(const MapRequest& request, std::vector<MapLine> lines, Outline outline, const LinesDate& date) {
    const bool igrf = request.model.kind == ModelChoice::Igrf;
    MapPicture picture;
    picture.area = ModelArea();
    picture.lines = std::move(lines);
    picture.outline = std::move(outline);
    picture.declinationStep = request.step;
    picture.variationStep = MapVariationStep;
    picture.onlyInBrazil = !igrf;
    picture.paper = request.paper;
    picture.title =
        "Declinação magnética em " + FormatDate(request.date) + (igrf ? " — modelo IGRF-14" : " — modelo regional");
    picture.accuracy =
        igrf ? "Exatidão: a declinação do IGRF-14 é tipicamente boa a cerca de 30'."
             : "Exatidão: no Brasil, o modelo regional difere do IGRF-14 em cerca de 10,6' (média quadrática) e "
               "até cerca de 30'; fora do país, até cerca de 4°.";
    picture.source = SourceLine(igrf, date);
    return LayOutMap(picture);
}

int FileFault(const MapRequest& request, int reason) {
    return Fail(platform::TextFromLocale(request.output) + ": " +
                (reason == ENOENT ? "pasta inexistente" : platform::SystemErrorText(reason)));
}

// The grid's lines, traced on as many threads as computed the grid (fewer when some of those
// cannot be started again).
std::vector<MapLine> TraceLines(const FieldGrid& grid, const MapRequest& request) {
    return TraceMapLines(grid, request.step, MapVariationStep, grid.threads);
}

// Writes the map's file in one piece: a new file that takes the name when it is whole.
int WriteMapFile(const MapRequest& request, const std::string& bytes) {
    platform::TextFile file;
    file.name = request.output;
    file.rewriteInPlace = false;  // a map that cannot be written whole leaves the old one as it was
    if (platform::ReplaceFile(file) && platform::WriteText(file, bytes) && platform::CloseFile(file)) return 0;
    const int reason = file.error;
    platform::CloseFile(file);
    return FileFault(request, reason);
}

// Has cairo draw the page into the map's file, in one piece as WriteMapFile writes it: cairo
// writes the new file, which then takes the name; a folder that takes no new file leaves the old
// map as it was.
int DrawMapFile(const MapRequest& request, const ChartRenderer& renderer, const Chart& chart, ChartFormat format) {
    platform::TextFile file;
    file.name = request.output;
    file.rewriteInPlace = false;
    if (!platform::ReplaceFile(file)) return FileFault(request, file.error);
    const ChartFileResult drawn = renderer.drawFile(chart, format, file.newName);
    if (drawn.error != 0) return FileFault(request, drawn.error);
    if (!drawn.failure.empty())
        return Fail(platform::TextFromLocale(request.output) + ": o desenho falhou (" + drawn.failure + ")");
    if (platform::CloseFile(file)) return 0;
    return FileFault(request, file.error);
}

}  // namespace

int RunMap(const MapRequest& request) {
    const bool igrf = request.model.kind == ModelChoice::Igrf;
    const auto output = MapOutputOf(request.output);
    if (!output)
        return Fail(platform::TextFromLocale(request.output) +
                    std::string(": extensão desconhecida; use .svg, .png, .pdf ou .geojson"_cp850));
    // The data files first: the reference field's coefficients are read once, before the grid's
    // threads use them, and the outline before the grid is computed for nothing.
    if (igrf) {
        const IgrfLoad field = LoadInstalledIgrf();
        if (!field.Loaded()) return Fail(DataFileMessage(field, IgrfFileHolds));
    }
    Outline outline;
    if (*output != MapOutput::GeoJson) {
        DataFileFault fault;
        auto installed = ReadInstalledOutline(fault);
        if (!installed) return Fail(DataFileMessage(fault, OutlineFileHolds));
        outline = std::move(*installed);
    }
    // PNG and PDF are drawn by cairo, in a module of its own opened only for them.
    const ChartRenderer* renderer = nullptr;
    if (*output == MapOutput::Png || *output == MapOutput::Pdf) {
        std::string why;
        const platform::ModuleEntry entry = platform::OpenModule(ChartRendererModule, why);
        if (entry == nullptr)
            return Fail(std::string("o módulo que desenha PNG e PDF ("_cp850) + ChartRendererModule +
                        std::string(".so) não pôde ser aberto: "_cp850) + why);
        renderer = static_cast<const ChartRenderer*>(entry());
    }
    const FieldGrid grid = ComputeFieldGrid(
        ModelArea(), MapGridStep, igrf ? IgrfFieldAt(request.date) : RegionalField(request.date), request.jobs);
    if (!std::ranges::all_of(grid.declination.values, IsFinite) ||
        !std::ranges::all_of(grid.annualVariation.values, IsFinite))
        return Fail(std::string("o campo do modelo não é finito em toda a área do mapa"_cp850));
    std::vector<MapLine> lines = TraceLines(grid, request);
    std::size_t points = 0;
    for (const MapLine& line : lines) points += line.points.size();
    if (points > MapPointLimit)
        return Fail("as linhas do mapa passam de " + std::to_string(MapPointLimit) +
                    std::string(" pontos: o campo do modelo não é o da Terra"_cp850));
    const LinesDate date{FormatDate(request.date), IsoDate(request.date),
                         igrf ? IgrfDecimalYear(request.date) : DecimalYear(request.date)};
    if (*output == MapOutput::GeoJson)
        return WriteMapFile(request, LinesGeoJson(lines, date, ModelName(request.model)));
    const Chart chart = MapPage(request, std::move(lines), std::move(outline), date);
    if (renderer == nullptr) return WriteMapFile(request, ChartSvg(chart));
    return DrawMapFile(request, *renderer, chart, *output == MapOutput::Png ? ChartFormat::Png : ChartFormat::Pdf);
}
