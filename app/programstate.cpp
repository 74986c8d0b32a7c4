#include "app/programstate.h"

ProgramState programState;

void SetStartUpValues() {
    programState.date = 0;
    programState.latitude = 0;
    programState.longitude = 0;
    programState.declination = 0;
    programState.annualVariation = 0;
    programState.linesPerPage = 57;
    programState.observationNumber = 1;
}
