// The program's application state: one record for the run, holding what lives from one menu
// choice to the next: the main screen's objects, the last observation and the log's binding. The
// form, the computation and the log are handed the observation by the menu loop.
#pragma once

#include <cstdint>

#include "core/observation.h"
#include "platform/platform.h"

struct MenuBar;
struct Window;

struct ProgramState {
    MenuBar* menuBar = nullptr;  // owned from BuildMainScreen to CloseMainScreen
    Window* mainWindow = nullptr;
    // The last observation entered; its date is today's once the menu loop begins, and its
    // longitude west (negative) once entered.
    Observation observation;
    std::uint16_t linesPerPage = 57;
    std::uint16_t observationNumber = 1;
    platform::TextFile logFile;  // "VORT.OUT", bound when the menu loop begins
};

extern ProgramState programState;

// The values the state takes between the announcement and the banner; the screen objects and
// the log's binding are left alone.
void SetStartUpValues();
