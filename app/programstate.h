// The program's whole application state: one record for the run, shared by the form, the log,
// the start-up screens and the menu loop.
#pragma once

#include <cstdint>

#include "core/calendar.h"
#include "platform/platform.h"

struct MenuBar;
struct Window;

struct ProgramState {
    MenuBar* menuBar = nullptr;  // owned from BuildMainScreen to CloseMainScreen
    Window* mainWindow = nullptr;
    PackedDate date = 0;         // today's date once the menu loop begins
    double latitude = 0;         // radians, north positive
    double longitude = 0;        // radians, west (negative) once entered
    double declination = 0;      // radians
    double annualVariation = 0;  // radians per year
    std::uint16_t linesPerPage = 57;
    std::uint16_t observationNumber = 1;
    platform::TextFile logFile;  // "VORT.OUT", bound when the menu loop begins
};

extern ProgramState programState;

// The values the state takes between the announcement and the banner; the screen objects and
// the log's binding are left alone.
void SetStartUpValues();
