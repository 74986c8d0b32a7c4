// The program's title line with its edition: the banner's first row and the printed page's first
// line.
#pragma once

#include <string_view>

#include "platform/cp850.h"

constexpr std::string_view TitleLine = "VORT - Cálculo da Declinação Magnética no Brasil - Edição 1.0"_cp850;
