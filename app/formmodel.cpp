/*
 * Picks, by model kind, the date check and the computation of the reference field or the regional
 * model; only the former's computation takes the altitude.
 */
#include "app/formmodel.h"

#include "core/igrf.h"

bool DateWithinModel(PackedDate date, const FormModel& model) {
    return model.kind == FormModel::Igrf ? IgrfDateWithin(date) : DateWithin(date);
}

ObservationResults ComputeWithModel(const Observation& observation, const FormModel& model) {
    return model.kind == FormModel::Igrf ? ComputeIgrf(observation, model.altitudeMetres)
                                         : ComputeObservation(observation);
}
