// The data files shipped with the program (the reference field's coefficients, the countries'
// outline): where a program looks for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The places a data file is looked for by a program at programPath, in order: the data folder of
// its installation beside its folder of programs (PREFIX/share/vort beside PREFIX/bin by
// default), then, for a program in the build tree, the share/vort the build puts beside it.
std::vector<std::string> DataFilePlaces(const std::string& programPath, std::string_view fileName);
