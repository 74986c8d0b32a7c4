// The module "vort_crs": the coordinate systems' functions in a table, its one entry.
#include "core/crs/crs.h"
#include "platform/platform.h"

namespace {

const CrsFunctions table{&OpenCrs, &CloseCrs, &ProjectedToSirgas, &GeographicToSirgas, &MeridianConvergence};

}  // namespace

VORT_MODULE_ENTRY(vort_crs_entry) { return &table; }
