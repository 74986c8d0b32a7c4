#include "app/commands/mapcommand.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "core/angles.h"
#include "core/datafiles.h"
#include "core/igrf.h"
#include "core/modelchoice.h"
#include "core/observation.h"
#include "map/drawing.h"
#include "map/geojson.h"
#include "map/isolines.h"
#include "map/outline.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

constexpr double MinutesPerDegree = 60;

int Fail(const std::string& cp850) {
    platform::StderrWrite("vort: " + cp850 + "\n");
    return 2;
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
        return InMapUnits(model.kind == ModelChoice::Igrf ? results.igrf.value() : results.regional.value());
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

// The picture of the map's lines over the countries, in the format of the file's extension.
std::optional<std::string> DrawPicture(const MapRequest& request, std::vector<MapLine> lines,
                                       std::vector<Country> countries, MapOutput output) {
    const bool igrf = request.model.kind == ModelChoice::Igrf;
    MapPicture picture;
    picture.area = ModelArea();
    picture.lines = std::move(lines);
    picture.countries = std::move(countries);
    picture.declinationStep = request.step;
    picture.variationStep = MapVariationStep;
    picture.title =
        "Declinação magnética em " + FormatDate(request.date) + (igrf ? " — modelo IGRF-14" : " — modelo regional");
    picture.accuracy =
        igrf ? "Exatidão: a declinação do IGRF-14 é tipicamente boa a cerca de 30'."
             : "Exatidão: no Brasil, o modelo regional difere do IGRF-14 em cerca de 10.6' (média quadrática) e "
               "até cerca de 30'; fora do país, até cerca de 4°.";
    const PictureFormat format = output == MapOutput::Svg   ? PictureFormat::Svg
                                 : output == MapOutput::Png ? PictureFormat::Png
                                                            : PictureFormat::Pdf;
    auto drawn = DrawMap(picture, format);
    ReleaseDrawingResources();
    return drawn;
}

// Writes the map's file in one piece: a new file that takes the name when it is whole.
int WriteMapFile(const MapRequest& request, const std::string& bytes) {
    platform::TextFile file;
    file.name = request.output;
    if (platform::ReplaceFile(file) && platform::WriteText(file, bytes) && platform::CloseFile(file)) return 0;
    const int reason = file.error;
    platform::CloseFile(file);
    return Fail(platform::TextFromLocale(request.output) + ": " +
                (reason == ENOENT ? "pasta inexistente" : platform::SystemErrorText(reason)));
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
    std::vector<Country> countries;
    if (*output != MapOutput::GeoJson) {
        DataFileFault fault;
        auto outline = ReadInstalledOutline(fault);
        if (!outline) return Fail(DataFileMessage(fault, OutlineFileHolds));
        countries = std::move(*outline);
    }
    const FieldGrid grid = ComputeFieldGrid(
        ModelArea(), MapGridStep, igrf ? IgrfFieldAt(request.date) : RegionalField(request.date), request.jobs);
    std::vector<MapLine> lines = TraceMapLines(grid, request.step, MapVariationStep, request.jobs);
    if (*output == MapOutput::GeoJson)
        return WriteMapFile(request, LinesGeoJson(lines, FormatDate(request.date), ModelName(request.model)));
    const auto drawn = DrawPicture(request, std::move(lines), std::move(countries), *output);
    if (!drawn) return Fail(platform::TextFromLocale(request.output) + ": o desenho falhou");
    return WriteMapFile(request, *drawn);
}
