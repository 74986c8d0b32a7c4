// vort --bearing RUMO --from DATA [--to DATA] --lat LAT --lon LON: a deed's magnetic bearing
// brought from its date to another (today unless told), with the declination at both dates by
// one model.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/crs/crs.h"

#include "core/bearing.h"
#include "core/deeddate.h"
#include "core/modelchoice.h"
#include "core/observation.h"

// What the bearing's options give. The bearing and the position are kept as texts and read once
// every option is known, since --decimal says how the position and a bare number are read.
struct BearingRequest {
    std::string bearing;              // code page 850
    DeedDate from, to;                // to: today when its date is 0
    std::string latitude, longitude;  // as given
    bool decimal = false;             // the position, and a bearing that is a bare number, in decimal degrees
    ModelChoice model;                // the reference field, or the regional model
    // --crs as given (the locale's characters): the system the position is given in. A projected
    // one takes it as --east and --north, and makes the bearing a grid bearing of its plan; a
    // geographic one takes --lat and --lon on its datum.
    std::string crs;
    std::string east, north;
};

// The request read and checked: the bearing, the position, both dates within the model's period.
struct BearingTask {
    Bearing bearing;
    std::string given;  // the bearing as given, blanks around it dropped
    Observation position;
    DeedDate from, to;
    ModelChoice model;
    bool decimal = false;
    // A grid bearing (the request's system is projected): the meridian convergence at the position.
    std::optional<double> convergence;
};
// The task, or the reason it is refused (code page 850). A request with --crs opens its system
// through `crs` (the module's functions; none: refused).
std::variant<BearingTask, std::string> SettleBearing(const BearingRequest& request, const CrsFunctions* crs = nullptr);

// The declinations of a task by its model (radians): at each date, and at the first and last
// days of a date that is a month or a year.
struct BearingDeclinations {
    double from = 0, to = 0;
    double fromFirst = 0, fromLast = 0;
    double toFirst = 0, toLast = 0;
};
BearingDeclinations ComputeBearingDeclinations(const BearingTask& task);

// What the command writes: the bearing as given and its date, the position, the model, the
// declination at each date (and how much it moves across a month or a year), their change, the
// true bearing and the magnetic bearing at the new date; for a grid bearing, the convergence
// before the declinations and the magnetic bearing at its own date too. Code page 850, lines
// ended.
std::string BearingReport(const BearingTask& task, const BearingDeclinations& declinations);

// Settles, computes and writes the report on standard output. Gives 0, or 2 with the reason on
// standard error for a request refused, the coordinate systems' module missing, the reference
// field's coefficients unreadable or the output unwritable.
int RunBearing(const BearingRequest& request);
