// VORT: the magnetic declination in Brazil, on the terminal.
#include "app/flow.h"
#include "platform/platform.h"

int main() {
    platform::Start();
    RunVort();
    platform::Finish();
    return 0;
}
