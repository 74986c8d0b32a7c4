// The declination model: a polynomial of total degree 4 in the latitude variable x, the
// longitude variable y and the time variable t (t at most squared), in degrees, and its exact
// derivative in t, in degrees per year. Both results are returned in radians.
#include "core/model.h"

#include <numbers>

namespace {

constexpr double ModelDegreesToRadians = std::numbers::pi / 180.0;

}  // namespace

// The monomial of each coefficient is given beside it; the table order is the summing order.
const std::array<double, 31> ModelCoefficients = {
    -13.990855321,  // 1
    -0.178276825,   // x
    -0.737983503,   // y
    -0.16017241,    // t
    0.009037327,    // y^2
    0.012042122,    // y x
    0.003918684,    // y t
    0.00552272,     // x^2
    0.000274259,    // x t
    0.00031575,     // t^2
    0.000251143,    // y^3
    0.000150791,    // y^2 x
    0.0001843,      // y^2 t
    0.000099212,    // y x^2
    0.000162457,    // y x t
    0.000047993,    // y t^2
    -0.000059871,   // x^3
    0.000100456,    // x^2 t
    0.000002292,    // x t^2
    -0.000002239,   // y^4
    -0.000005053,   // y^3 x
    -0.000003229,   // y^3 t
    0.000000395,    // y^2 x^2
    -0.000000564,   // y^2 x t
    0.000001007,    // y^2 t^2
    -0.000002915,   // y x^3
    -0.00000063,    // y x^2 t
    -0.000000021,   // x^3 t
    0.000000906,    // y x t^2
    0.000000163,    // x^4
    0.000001464,    // x^2 t^2
};

double EvaluateDeclination(double y, double x, double t) {
    const auto& c = ModelCoefficients;
    const double y2 = y * y, x2 = x * x, t2 = t * t;
    const double degrees =
        c[0] + c[1] * x + c[2] * y + c[3] * t + c[4] * y2 + c[5] * y * x + c[6] * y * t + c[7] * x2 + c[8] * x * t +
        c[9] * t2 + c[10] * y2 * y + c[11] * y2 * x + c[12] * y2 * t + c[13] * y * x2 + c[14] * y * x * t +
        c[15] * y * t2 + c[16] * x2 * x + c[17] * x2 * t + c[18] * x * t2 + c[19] * y2 * y2 + c[20] * y2 * y * x +
        c[21] * y2 * y * t + c[22] * y2 * x2 + c[23] * y2 * x * t + c[24] * y2 * t2 + c[25] * y * x2 * x +
        c[26] * y * x2 * t + c[27] * x2 * x * t + c[28] * y * x * t2 + c[29] * x2 * x2 + c[30] * x2 * t2;
    return degrees * ModelDegreesToRadians;
}

// Only the terms that hold t survive the derivative: each gives its coefficient times the power
// of t times the monomial with that power lowered by one.
double EvaluateAnnualVariation(double y, double x, double t) {
    const auto& c = ModelCoefficients;
    const double y2 = y * y, x2 = x * x;
    const double degreesPerYear = c[3] + c[6] * y + c[8] * x + 2 * c[9] * t + c[12] * y2 + c[14] * y * x +
                                  2 * c[15] * y * t + c[17] * x2 + 2 * c[18] * x * t + c[21] * y2 * y + c[23] * y2 * x +
                                  2 * c[24] * y2 * t + c[26] * y * x2 + c[27] * x2 * x + 2 * c[28] * y * x * t +
                                  2 * c[30] * x2 * t;
    return degreesPerYear * ModelDegreesToRadians;
}
