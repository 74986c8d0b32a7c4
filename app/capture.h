// The screen capture: the whole text screen as it is shown, written to "VORT.SCR".
#pragma once

// 25 lines of 80 characters with CR LF; a blank in attribute 70h is written as the shade
// block 178. A file that cannot be created, written or closed ends the program with the
// run-time error report carrying the system's error number.
void CaptureScreen();
