// The world's reference field: the coefficient file read into one set of Schmidt
// semi-normalised coefficients per epoch, and the synthesis by the Legendre functions' recursion
// at the geocentric position of a geodetic one. The coefficients are linear in time between two
// epochs, so one pass over the functions makes two sums, the field at the interval's first
// epoch and its rate; the field at a date is the first plus the years since that epoch times the
// second, with no coefficients interpolated.
#include "core/igrf.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <type_traits>

#include "core/datafiles.h"
#include "platform/platform.h"

namespace {

constexpr double ReferenceRadius = 6371200;  // metres, the field's reference sphere
constexpr int FirstYear = 1900, LastYear = 2029;
constexpr int LinearOrder = 2;  // the SHC spline order of coefficients linear between epochs
constexpr int MaxDegree = 100;  // the highest degree a file may have
constexpr double RadiansPerDegree = std::numbers::pi / 180;

// The coefficients of one epoch, column by column of the order m: (n, m) of C at
// m N - m (m - 1) / 2 + n, S the same without its m = 0 column.
struct EpochCoefficients {
    std::vector<double> c, s;
};

// One term of an interval's sums: the coefficients of (n, m) at the interval's first epoch and
// their change a year (h is 0 where m is 0).
struct Term {
    double g = 0, h = 0, gRate = 0, hRate = 0;
};

// One interval between two epochs: its terms order by order m, each order's degrees n from
// max(m, 1) up to the highest degree the interval's two epochs use (the older epochs go to degree
// 10, their higher coefficients 0, which leaves the sums as they are and saves their terms).
struct Interval {
    int used = 0;
    std::vector<Term> terms;
};

// The loaded field: the epochs, the intervals between them, and the constants of the Schmidt
// semi-normalised Legendre functions' recursion up to the file's degree: the factor from
// P(n-1, n-1) to P(n, n), and for every n > m the factors a, b of
// P(n, m) = a cos P(n-1, m) - b P(n-2, m), order by order.
struct Field {
    int degree = 0;
    std::vector<double> epochs;
    std::vector<EpochCoefficients> atEpoch;  // one per epoch, while the file is read
    std::vector<Interval> intervals;
    std::vector<double> diagonal;
    std::vector<double> recursion;            // a, b for (n, m), n from m + 1
    std::vector<std::size_t> recursionStart;  // where each order's factors begin
};

std::unique_ptr<Field> loaded;

std::size_t CosineIndex(int degree, int n, int m) { return static_cast<std::size_t>(m * degree - m * (m - 1) / 2 + n); }

// The words of one line, split at blanks and tabs.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <typename Number>
std::optional<Number> Read(std::string_view word) {
    Number value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// The largest coefficient taken, in nT: the main field's dipole is about 30,000 nT, and a value
// beyond this is no coefficient of the Earth's field (a damaged file).
constexpr double MaxCoefficient = 1e5;

// Reads the SHC text into a field without its sums. Empty with `badLine` set to the first line
// that does not fit the form (one past the last line when rows are missing).
std::unique_ptr<Field> ReadCoefficients(std::string_view text, std::size_t& badLine) {
    auto field = std::make_unique<Field>();
    int lowest = 0, epochCount = 0;
    std::size_t rowsLeft = 0, lineNumber = 0;
    std::vector<bool> seen;
    enum { Header, EpochLine, Rows } part = Header;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto words = Words(line);
        if (words.empty() || words.front().starts_with('#')) continue;
        badLine = lineNumber;
        if (part == Header) {
            if (words.size() < 5) return nullptr;
            const auto nmin = Read<int>(words[0]), nmax = Read<int>(words[1]), count = Read<int>(words[2]),
                       order = Read<int>(words[3]);
            if (!nmin || !nmax || !count || !order || *nmin != 1 || *nmax < 1 || *nmax > MaxDegree || *count < 2 ||
                *count > 1000 || *order != LinearOrder)
                return nullptr;
            lowest = *nmin;
            field->degree = *nmax;
            epochCount = *count;
            rowsLeft = static_cast<std::size_t>(field->degree * (field->degree + 2));
            seen.assign(static_cast<std::size_t>((field->degree + 1) * (2 * field->degree + 1)), false);
            part = EpochLine;
        } else if (part == EpochLine) {
            if (words.size() != static_cast<std::size_t>(epochCount)) return nullptr;
            for (const std::string_view word : words) {
                const auto epoch = Read<double>(word);
                if (!epoch || (!field->epochs.empty() && *epoch <= field->epochs.back())) return nullptr;
                field->epochs.push_back(*epoch);
            }
            const std::size_t cosines = CosineIndex(field->degree, field->degree, field->degree) + 1;
            field->atEpoch.assign(field->epochs.size(),
                                  {std::vector<double>(cosines, 0.0),
                                   std::vector<double>(cosines - static_cast<std::size_t>(field->degree) - 1, 0.0)});
            part = Rows;
        } else {
            const auto n =
                words.size() == static_cast<std::size_t>(epochCount) + 2 ? Read<int>(words[0]) : std::nullopt;
            const auto m = n ? Read<int>(words[1]) : std::nullopt;
            if (!m || *n < lowest || *n > field->degree || std::abs(*m) > *n || rowsLeft == 0) return nullptr;
            const auto key = static_cast<std::size_t>(*n * (2 * field->degree + 1) + *m + field->degree);
            if (seen[key]) return nullptr;
            seen[key] = true;
            --rowsLeft;
            const std::size_t index = CosineIndex(field->degree, *n, std::abs(*m));
            for (std::size_t k = 0; k < field->epochs.size(); ++k) {
                const auto value = Read<double>(words[k + 2]);
                if (!value || std::fabs(*value) > MaxCoefficient) return nullptr;
                if (*m >= 0) field->atEpoch[k].c[index] = *value;
                else field->atEpoch[k].s[index - static_cast<std::size_t>(field->degree) - 1] = *value;
            }
        }
    }
    badLine = lineNumber + 1;
    if (part != Rows || rowsLeft != 0) return nullptr;
    badLine = 0;
    return field;
}

// The highest degree with a coefficient other than 0 in one epoch's coefficients.
int HighestDegree(int degree, const EpochCoefficients& epoch) {
    int highest = 0;
    for (int n = 1; n <= degree; ++n)
        for (int m = 0; m <= n; ++m) {
            const std::size_t index = CosineIndex(degree, n, m);
            if (epoch.c[index] != 0 || (m > 0 && epoch.s[index - static_cast<std::size_t>(degree) - 1] != 0))
                highest = n;
        }
    return highest;
}

// The intervals' terms and the recursion's constants.
void MakeIntervals(Field& field) {
    const int degree = field.degree;
    const auto sine = [&](const EpochCoefficients& epoch, int n, int m) {
        return m == 0 ? 0.0 : epoch.s[CosineIndex(degree, n, m) - static_cast<std::size_t>(degree) - 1];
    };
    for (std::size_t k = 0; k + 1 < field.epochs.size(); ++k) {
        const double years = field.epochs[k + 1] - field.epochs[k];
        const EpochCoefficients &from = field.atEpoch[k], &to = field.atEpoch[k + 1];
        Interval interval;
        interval.used = std::max(HighestDegree(degree, from), HighestDegree(degree, to));
        for (int m = 0; m <= interval.used; ++m)
            for (int n = std::max(m, 1); n <= interval.used; ++n) {
                const std::size_t i = CosineIndex(degree, n, m);
                interval.terms.push_back({from.c[i], sine(from, n, m), (to.c[i] - from.c[i]) / years,
                                          (sine(to, n, m) - sine(from, n, m)) / years});
            }
        field.intervals.push_back(std::move(interval));
    }
    field.atEpoch.clear();
    field.diagonal.assign(static_cast<std::size_t>(degree) + 1, 1.0);
    for (int n = 2; n <= degree; ++n)
        field.diagonal[static_cast<std::size_t>(n)] = std::sqrt((2.0 * n - 1) / (2.0 * n));
    for (int m = 0; m <= degree; ++m) {
        field.recursionStart.push_back(field.recursion.size());
        for (int n = m + 1; n <= degree; ++n) {
            const double root = std::sqrt(static_cast<double>(n * n - m * m));
            field.recursion.push_back((2.0 * n - 1) / root);
            field.recursion.push_back(std::sqrt(static_cast<double>((n - 1) * (n - 1) - m * m)) / root);
        }
    }
}

// The interval whose coefficients hold at a year: the one it lies in, the first before it and
// the last after it.
std::size_t IntervalOf(const Field& field, double year) {
    std::size_t k = 0;
    while (k + 2 < field.epochs.size() && year >= field.epochs[k + 1]) ++k;
    return k;
}

// The WGS84 ellipsoid: its equatorial radius (metres) and its flattening.
constexpr double EquatorialRadius = 6378137;
constexpr double Flattening = 1 / 298.257223563;
constexpr double Eccentricity2 = Flattening * (2 - Flattening);

// The field and its rate at a geodetic position. The potential is
// V = a sum over n of (a/r)^(n+1) sum over m of (g cos m lambda + h sin m lambda) P(n, m)(theta),
// with a the reference radius, r the distance from the centre and theta the colatitude; the field
// is minus its gradient, in the geocentric directions first (radial, along theta, east), then
// turned by the angle between the geocentric and the geodetic vertical.
IgrfField Synthesize(const Field& field, double latitudeDegrees, double longitudeDegrees, double heightMetres,
                     double year) {
    const double latitude = latitudeDegrees * RadiansPerDegree, longitude = longitudeDegrees * RadiansPerDegree;
    const double sinLatitude = std::sin(latitude), cosLatitude = std::cos(latitude);
    const double normal = EquatorialRadius / std::sqrt(1 - Eccentricity2 * sinLatitude * sinLatitude);
    const double axial = (normal + heightMetres) * cosLatitude;  // distance from the axis
    const double polar = (normal * (1 - Eccentricity2) + heightMetres) * sinLatitude;
    const double r = std::hypot(axial, polar);
    const double s = axial / r, c = polar / r;  // sine and cosine of the colatitude
    const double cosLongitude = std::cos(longitude), sinLongitude = std::sin(longitude);

    const std::size_t k = IntervalOf(field, year);
    const Interval& interval = field.intervals[k];
    const int used = interval.used;
    // (a/r)^(n+2) for every degree.
    std::array<double, MaxDegree + 1> ratio{};
    const double q = ReferenceRadius / r;
    ratio[0] = q * q;
    for (int n = 1; n <= used; ++n) ratio[static_cast<std::size_t>(n)] = ratio[static_cast<std::size_t>(n) - 1] * q;

    // The three sums (radial, along the colatitude, east before its division by sin theta), at the
    // first epoch and for the rate.
    double radial = 0, along = 0, east = 0, radialRate = 0, alongRate = 0, eastRate = 0;
    double cosM = 1, sinM = 0;           // cos m lambda, sin m lambda
    double diagonal = 1, dDiagonal = 0;  // P(m, m) and its derivative in theta
    const Term* term = interval.terms.data();
    for (int m = 0; m <= used; ++m) {
        if (m == 1) {
            diagonal = s;
            dDiagonal = c;
        } else if (m > 1) {
            const double d = field.diagonal[static_cast<std::size_t>(m)];
            dDiagonal = d * (c * diagonal + s * dDiagonal);
            diagonal *= d * s;
        }
        // Over the degrees of this order, each sum apart for g and for h.
        double rg = 0, rh = 0, tg = 0, th = 0, eg = 0, eh = 0;
        double rgRate = 0, rhRate = 0, tgRate = 0, thRate = 0, egRate = 0, ehRate = 0;
        double p = diagonal, dp = dDiagonal, pBefore = 0, dpBefore = 0;  // P(n, m), P(n-1, m)
        const double* factors = field.recursion.data() + field.recursionStart[static_cast<std::size_t>(m)];
        for (int n = m; n <= used; ++n) {
            if (n > m) {
                const double a = factors[0], b = factors[1];
                factors += 2;
                const double next = a * c * p - b * pBefore, dNext = a * (c * dp - s * p) - b * dpBefore;
                pBefore = p;
                dpBefore = dp;
                p = next;
                dp = dNext;
            }
            if (n == 0) continue;
            const double scaled = ratio[static_cast<std::size_t>(n)] * p;
            const double r1 = (n + 1) * scaled, t1 = ratio[static_cast<std::size_t>(n)] * dp;
            rg += term->g * r1;
            rh += term->h * r1;
            tg += term->g * t1;
            th += term->h * t1;
            eg += term->g * scaled;
            eh += term->h * scaled;
            rgRate += term->gRate * r1;
            rhRate += term->hRate * r1;
            tgRate += term->gRate * t1;
            thRate += term->hRate * t1;
            egRate += term->gRate * scaled;
            ehRate += term->hRate * scaled;
            ++term;
        }
        radial += cosM * rg + sinM * rh;
        along += cosM * tg + sinM * th;
        east += m * (sinM * eg - cosM * eh);
        radialRate += cosM * rgRate + sinM * rhRate;
        alongRate += cosM * tgRate + sinM * thRate;
        eastRate += m * (sinM * egRate - cosM * ehRate);
        const double nextCos = cosM * cosLongitude - sinM * sinLongitude;
        sinM = sinM * cosLongitude + cosM * sinLongitude;
        cosM = nextCos;
    }
    // Geocentric north is -B(theta) = the sum along theta, down is -B(r) = minus the radial sum;
    // the geodetic vertical lies psi = geodetic minus geocentric latitude further north.
    const double cosPsi = cosLatitude * s + sinLatitude * c, sinPsi = sinLatitude * s - cosLatitude * c;
    const double years = year - field.epochs[k];
    const auto turn = [&](double north, double down, double& geodeticNorth, double& geodeticDown) {
        geodeticNorth = cosPsi * north + sinPsi * down;
        geodeticDown = cosPsi * down - sinPsi * north;
    };
    IgrfField result;
    turn(along + years * alongRate, -(radial + years * radialRate), result.north, result.down);
    result.east = (east + years * eastRate) / s;
    turn(alongRate, -radialRate, result.northRate, result.downRate);
    result.eastRate = eastRate / s;
    return result;
}

}  // namespace

bool IgrfDateWithin(PackedDate date) {
    const unsigned year = DateYear(date), month = DateMonth(date);
    return year >= FirstYear && year <= LastYear && month >= 1 && month <= 12 && DateDay(date) >= 1;
}

double IgrfDecimalYear(PackedDate date) {
    const unsigned year = DateYear(date), month = DateMonth(date);
    unsigned before = DateDay(date) - 1;
    if (month >= 1 && month <= 12) before += DaysBeforeMonth(month, year);
    return year + before / (LeapYear(year) ? 366.0 : 365.0);
}

IgrfLoad LoadIgrf(const std::string& path) {
    IgrfLoad result;
    result.path = path;
    std::string text;
    if (!ReadDataFile(path, text, result)) return result;
    auto field = ReadCoefficients(text, result.line);
    if (!field) return result;
    MakeIntervals(*field);
    loaded = std::move(field);
    return result;
}

IgrfLoad LoadInstalledIgrf() {
    if (loaded) return {};
    const std::vector<std::string> places = DataFilePlaces(platform::ProgramPath(), IgrfFileName);
    std::optional<IgrfLoad> first;
    for (const std::string& place : places) {
        IgrfLoad result = LoadIgrf(place);
        if (result.Loaded() || result.error != ENOENT) return result;
        if (!first) first = std::move(result);
    }
    return *first;
}

IgrfField SynthesizeIgrf(double latitudeDegrees, double longitudeDegrees, double heightMetres, double year) {
    if (!loaded) {
        constexpr double None = std::numeric_limits<double>::quiet_NaN();
        return {None, None, None, None, None, None};
    }
    return Synthesize(*loaded, latitudeDegrees, longitudeDegrees, heightMetres, year);
}

namespace {

// D = atan2(Y, X) and D' = (X Y' - Y X') / H².
ObservationResults DeclinationOf(const IgrfField& field) {
    const double horizontal2 = field.north * field.north + field.east * field.east;
    return {std::atan2(field.east, field.north),
            (field.north * field.eastRate - field.east * field.northRate) / horizontal2};
}

}  // namespace

FieldElements ElementsOf(const IgrfField& field) {
    FieldElements e;
    e.north = field.north;
    e.east = field.east;
    e.down = field.down;
    e.northRate = field.northRate;
    e.eastRate = field.eastRate;
    e.downRate = field.downRate;
    const double horizontal2 = e.north * e.north + e.east * e.east;
    const double total2 = horizontal2 + e.down * e.down;
    e.horizontal = std::sqrt(horizontal2);
    e.total = std::sqrt(total2);
    const ObservationResults declination = DeclinationOf(field);
    e.declination = declination.declination;
    e.declinationRate = declination.annualVariation;
    e.inclination = std::atan2(e.down, e.horizontal);
    // H' = (X X' + Y Y') / H, F' = (H H' + Z Z') / F, I' = (H Z' - Z H') / F².
    const double horizontalChange = e.north * e.northRate + e.east * e.eastRate;  // H H'
    e.horizontalRate = horizontalChange / e.horizontal;
    e.totalRate = (horizontalChange + e.down * e.downRate) / e.total;
    e.inclinationRate = (e.horizontal * e.downRate - e.down * e.horizontalRate) / total2;
    return e;
}

namespace {

// The field at the observation's position and date.
IgrfField FieldAt(const Observation& observation, double altitudeMetres) {
    // The shipped file is looked for once: a program without it gets NaN at once thereafter.
    static bool lookedFor = false;
    if (!loaded && !lookedFor) {
        lookedFor = true;
        LoadInstalledIgrf();
    }
    return SynthesizeIgrf(observation.latitude / RadiansPerDegree, observation.longitude / RadiansPerDegree,
                          altitudeMetres, IgrfDecimalYear(observation.date));
}

}  // namespace

FieldElements ComputeIgrfElements(const Observation& observation, double altitudeMetres) {
    return ElementsOf(FieldAt(observation, altitudeMetres));
}

ObservationResults ComputeIgrf(const Observation& observation, double altitudeMetres) {
    return DeclinationOf(FieldAt(observation, altitudeMetres));
}
