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

std::optional<std::vector<Country>> FindOutline() {
    for (const std::string& place : DataFilePlaces(platform::ProgramPath(), OutlineFileName))
        if (auto countries = ReadOutline(place)) return countries;
    return std::nullopt;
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

int RunMap(const MapRequest& request) {
    const bool igrf = request.model.kind == ModelChoice::Igrf;
    const std::string shownOutput = platform::TextFromLocale(request.output);  // as the messages name it
    const auto output = MapOutputOf(request.output);
    if (!output)
        return Fail(shownOutput + std::string(": extensão desconhecida; use .svg, .png, .pdf ou .geojson"_cp850));
    // The reference field's coefficients are read once, before the grid's threads use them.
    if (igrf) {
        const IgrfLoad field = LoadInstalledIgrf();
        if (!field.Loaded())
            return Fail(platform::TextFromLocale(field.path) + ": " +
                        (field.error == ENOENT ? std::string("arquivo inexistente")
                         : field.error != 0    ? platform::SystemErrorText(field.error)
                                               : "linha " + std::to_string(field.line) +
                                                  std::string(": não é um arquivo de coeficientes"_cp850)));
    }

    const MapArea area = ModelArea();
    const FieldGrid grid = ComputeFieldGrid(
        area, MapGridStep, igrf ? IgrfFieldAt(request.date) : RegionalField(request.date), request.jobs);
    std::vector<MapLine> lines = TraceMapLines(grid, request.step, MapVariationStep, request.jobs);
    std::string bytes;
    if (*output == MapOutput::GeoJson) {
        bytes = LinesGeoJson(lines, FormatDate(request.date), ModelName(request.model));
    } else {
        auto countries = FindOutline();
        if (!countries)
            return Fail(std::string("o contorno dos países ("_cp850) + OutlineFileName +
                        std::string(") não foi encontrado"_cp850));
        MapPicture picture;
        picture.area = area;
        picture.lines = std::move(lines);
        picture.countries = std::move(*countries);
        picture.declinationStep = request.step;
        picture.variationStep = MapVariationStep;
        picture.title =
            "Declinação magnética em " + FormatDate(request.date) + (igrf ? " — modelo IGRF-14" : " — modelo regional");
        picture.accuracy =
            igrf ? "Exatidão: a declinação do IGRF-14 é tipicamente boa a cerca de 30'."
                 : "Exatidão: no Brasil, o modelo regional difere do IGRF-14 em cerca de 10.6' (média quadrática) e "
                   "até cerca de 30'; fora do país, até cerca de 4°.";
        const PictureFormat format = *output == MapOutput::Svg   ? PictureFormat::Svg
                                     : *output == MapOutput::Png ? PictureFormat::Png
                                                                 : PictureFormat::Pdf;
        auto drawn = DrawMap(picture, format);
        ReleaseDrawingResources();
        if (!drawn) return Fail(shownOutput + ": o desenho falhou");
        bytes = std::move(*drawn);
    }
    platform::TextFile file;
    file.name = request.output;
    if (!platform::ReplaceFile(file) || !platform::WriteText(file, bytes) || !platform::CloseFile(file)) {
        const int reason = file.error;
        platform::CloseFile(file);
        return Fail(shownOutput + ": " + (reason == ENOENT ? "pasta inexistente" : platform::SystemErrorText(reason)));
    }
    return 0;
}
