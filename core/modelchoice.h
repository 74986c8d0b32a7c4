// The choice of the model a command computes with, and its period: the regional model (the
// form's own), the world's reference field at a height above the WGS84 ellipsoid, or both side by
// side. The batch computes its lines through it and the map its grid.
#pragma once

#include <optional>
#include <string_view>

#include "core/calendar.h"
#include "core/igrf.h"
#include "core/observation.h"

// The model the results come from: the regional model, the reference field at `altitudeMetres`,
// or both with their difference (regional minus reference). A date is taken within the period
// of the model chosen; with both, within the reference field's, and a date outside the regional
// period gives only the reference field's results. With `elements`, the reference field gives
// every element of the field beside the declination.
struct ModelChoice {
    enum Kind { Regional, Igrf, Both } kind = Regional;
    double altitudeMetres = 0;
    bool elements = false;
};
// The heights above the ellipsoid the reference field is computed at, in metres: from below the
// lowest ground to well above the ionosphere, where it still describes the Earth's own field;
// and those heights as a refusal names them.
constexpr double AltitudeMinMetres = -1000, AltitudeMaxMetres = 1000000;
constexpr std::string_view AltitudeRange = "metros, de -1000 a 1000000";

// Whether a date lies within the period of the model chosen.
bool DateWithinModel(PackedDate date, const ModelChoice& model);
// The period of the model, as a message names it: "do modelo regional (31/12/1989 a
// 30/12/2000)" or the reference field's, which both takes; code page 850.
std::string_view ModelPeriodText(const ModelChoice& model);
// What a date outside the regional period is told to do: use the reference field, with its
// period ("use --model igrf, do IGRF-14 (01/01/1900 a 31/12/2029)"); empty under any other
// model, whose period is the reference field's. Code page 850.
std::string_view OtherModelAdvice(const ModelChoice& model);
// The model's name as --model takes it and the map's lines record it: regional, igrf or both.
std::string_view ModelName(const ModelChoice& model);

// An observation's results by the model chosen: by the regional model when it is asked for and
// the date lies in its period, by the reference field (at the model's height) when it is asked
// for, and the reference field's elements when they are asked for (from the same synthesis as
// its declination, which they hold too).
struct ModelResults {
    std::optional<ObservationResults> regional, igrf;
    std::optional<FieldElements> elements;
};
ModelResults ComputeForModel(const Observation& observation, const ModelChoice& model);
// The results of the one model a command computes with: the regional model's under the regional
// model, the reference field's under any other (under both, the reference field's).
const std::optional<ObservationResults>& OneModelResults(const ModelResults& results, ModelChoice::Kind kind);
// Whether every result computed is a number: a field that is not the Earth's (damaged
// coefficients) may give none, which a command refuses rather than writes.
bool ResultsFinite(const ModelResults& results);
