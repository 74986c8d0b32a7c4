// The entry of the module that draws the map's PNG and PDF.
#include "map/cairo/cairochart.h"
#include "platform/platform.h"

namespace {

const ChartRenderer table{&DrawChartFile};

}  // namespace

VORT_MODULE_ENTRY(vort_map_cairo_entry) { return &table; }
