// VORT: the magnetic declination in Brazil, on the terminal.
#include <string_view>
#include <vector>

#include "app/commands/commandline.h"
#include "app/flow.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ModelChoice form;
    if (const auto status = RunCommandLine(arguments, form)) return *status;
    platform::Start();
    RunVort(form);
    platform::Finish();
    return 0;
}
