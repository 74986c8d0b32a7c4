// The top of the program: its run from start to end, the menu loop and the closing of the
// main screen.
#pragma once

#include "core/modelchoice.h"

// The program's run between the platform's start and finish: the toolkit, the start-up
// screens, the main screen, the menu loop, and the main screen closed again, the form computing
// with the model the command line chose: the regional model or the reference field, whose
// coefficients are loaded before.
void RunVort(const ModelChoice& model = {});
// Runs the menu until "Sair" is chosen.
void RunMenuLoop(const ModelChoice& model);
// Destroys the menu bar and closes the main window; the banner is what remains.
void CloseMainScreen();
