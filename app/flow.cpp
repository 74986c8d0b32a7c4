#include "app/flow.h"

#include "app/form.h"
#include "app/log.h"
#include "app/programstate.h"
#include "app/startup.h"
#include "core/calendar.h"
#include "core/observation.h"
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

// The form's results by its model, the regional model or the reference field, computed as the
// batch computes its lines; the form has taken only dates of the model's period.
ObservationResults ComputeForForm(const Observation& observation, const ModelChoice& model) {
    const ModelResults results = ComputeForModel(observation, model);
    return OneModelResults(results, model.kind).value_or(ObservationResults{});
}

// One observation edited, then, when the entry is accepted, computed, shown and logged.
void EnterObservation(Observation& observation, const ModelChoice& model) {
    if (!EditObservation(observation, model)) return;
    const ObservationResults results = ComputeForForm(observation, model);
    ShowResults(results);
    AppendLogEntry(observation, results, model);
}
}  // namespace

void RunVort(const ModelChoice& model) {
    InitToolkit();
    ShowStartUpScreens(model);
    BuildMainScreen();
    RunMenuLoop(model);
    CloseMainScreen();
}

void RunMenuLoop(const ModelChoice& model) {
    // The form starts from the last observation: today's date and, until one is entered, the
    // position the start-up values gave.
    Observation& observation = programState.observation;
    observation.date = Today();
    WriteRunHeader(observation.date);
    std::int16_t choice = MenuNothing;
    do {
        choice = programState.menuBar->Run();
        switch (choice) {
            case MenuNew:
                observation.latitude = 0;
                observation.longitude = 0;
                ClearForm(observation);
                EnterObservation(observation, model);
                break;
            case MenuChange:
                ShowResults({});
                EnterObservation(observation, model);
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
