// The map's page as SVG: paths and real text elements, so that its words can be searched,
// edited and read aloud.
#pragma once

#include <string>

#include "map/chart.h"

std::string ChartSvg(const Chart& chart);
