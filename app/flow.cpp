#include "app/flow.h"

#include "app/form.h"
#include "app/log.h"
#include "app/programstate.h"
#include "app/startup.h"
#include "core/calendar.h"
#include "menubar/menubar.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

namespace {
enum MenuChoice : std::int16_t {
    MenuNothing = 0,  // Esc
    MenuNew = 1,
    MenuChange = 2,
    MenuPrint = 3,
    MenuQuit = 4,
};

void ComputeAndLog() {
    CalculateDeclination();
    AppendLogEntry();
}
}  // namespace

void RunVort() {
    InitToolkit();
    ShowStartUpScreens();
    BuildMainScreen();
    RunMenuLoop();
    CloseMainScreen();
}

void RunMenuLoop() {
    programState.date = Today();
    WriteRunHeader();
    std::int16_t choice = MenuNothing;
    do {
        choice = programState.menuBar->Run();
        switch (choice) {
            case MenuNew:
                programState.latitude = 0;
                programState.longitude = 0;
                ClearForm();
                if (EditObservation()) ComputeAndLog();
                break;
            case MenuChange:
                ShowResults(0, 0);
                if (EditObservation()) ComputeAndLog();
                break;
            case MenuPrint: PrintLog(); break;
            default: break;
        }
    } while (choice != MenuQuit);
}

void CloseMainScreen() {
    delete programState.menuBar;
    programState.menuBar = nullptr;
    CloseWindow(programState.mainWindow);
    programState.mainWindow = nullptr;
}
