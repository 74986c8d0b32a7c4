/*
 * Holds the run's single state record and resets its start-up values.
 */
#include "app/programstate.h"

ProgramState programState;

void SetStartUpValues() {
    programState.observation = Observation{};
    programState.linesPerPage = 57;
    programState.observationNumber = 1;
}
