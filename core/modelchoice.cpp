/*
 * Runs one observation through the regional polynomial, the world reference field or both, and
 * supplies the date test and wording that go with each choice. DateWithinModel has to be asked
 * first, since ComputeForModel makes no date test of its own for the reference field. Empty
 * optionals in its answer mark what was not computed, and the helpers after it read them that way.
 */
#include "core/modelchoice.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/igrf.h"
#include "platform/cp850.h"

bool DateWithinModel(PackedDate date, const ModelChoice& model) {
    return model.kind == ModelChoice::Regional ? DateWithin(date) : IgrfDateWithin(date);
}

std::string_view ModelPeriodText(const ModelChoice& model) {
    return model.kind == ModelChoice::Regional ? "do modelo regional (31/12/1989 a 30/12/2000)"_cp850
                                               : "do IGRF-14 (01/01/1900 a 31/12/2029)"_cp850;
}

std::string_view OtherModelAdvice(const ModelChoice& model) {
    return model.kind == ModelChoice::Regional ? "use --model igrf, do IGRF-14 (01/01/1900 a 31/12/2029)"_cp850
                                               : std::string_view();
}

std::string_view ModelName(const ModelChoice& model) {
    switch (model.kind) {
        case ModelChoice::Regional: return "regional";
        case ModelChoice::Igrf: return "igrf";
        case ModelChoice::Both: return "both";
    }
    return "regional";
}

ModelResults ComputeForModel(const Observation& observation, const ModelChoice& model) {
    ModelResults results;
    // With Both and a date in 2010, DateWithin fails, `regional` stays empty and the reference
    // field is still computed below.
    if (model.kind != ModelChoice::Igrf && DateWithin(observation.date))
        results.regional = ComputeObservation(observation);
    if (model.kind == ModelChoice::Regional) return results;
    if (!model.elements) {
        results.igrf = ComputeIgrf(observation, model.altitudeMetres);
        return results;
    }
    results.elements = ComputeIgrfElements(observation, model.altitudeMetres);
    results.igrf = {results.elements->declination, results.elements->declinationRate};
    return results;
}

// The reference points into `results`, which must outlive it.
const std::optional<ObservationResults>& OneModelResults(const ModelResults& results, ModelChoice::Kind kind) {
    return kind == ModelChoice::Regional ? results.regional : results.igrf;
}

bool ResultsFinite(const ModelResults& results) {
    // An empty optional passes, so results with nothing computed count as finite.
    return std::ranges::all_of(std::array{&results.regional, &results.igrf}, [](const auto* model) {
        return !*model || (std::isfinite((*model)->declination) && std::isfinite((*model)->annualVariation));
    });
}
