// The start-up screens: the announcement of the event (the announcement program, or the
// built-in one when it cannot be started), the start-up values of the state, the banner.
#pragma once

#include <array>
#include <string_view>

#include "app/title.h"
#include "core/modelchoice.h"
#include "platform/cp850.h"

// The announcement program, looked for in the current folder only, and run only when the platform
// finds it safe to run.
constexpr std::string_view AnnouncementProgram = "./TORVEKIN.EXE";

// The built-in announcement, rows 1 to 19 of the cleared screen; the last row is the prompt,
// written without a line end.
extern const std::array<std::string_view, 19> AnnouncementRows;
// The banner, rows 1 to 5, for the model the form computes with; it stays above the main window
// for the whole run. Its last row gives the period of the dates the form takes, with the model's
// name when it is the reference field.
std::array<std::string_view, 5> BannerRows(const ModelChoice& model);

void ShowStartUpScreens(const ModelChoice& model = {});
