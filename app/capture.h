// The screen capture: the whole text screen as it is shown, written to "VORT.SCR".
#pragma once

// 25 lines of 80 characters with CR LF; a blank in attribute 70h is written as the shade
// block 178. The file is replaced whole or not at all; when it cannot be written, a warning box
// says so and why, and the caller goes on.
void CaptureScreen();
