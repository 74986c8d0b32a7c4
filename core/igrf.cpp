// The world's reference field: the coefficient file read into one set of Schmidt
// semi-normalised coefficients per epoch, and the synthesis by GeographicLib's spherical
// harmonic sums at the geocentric position of a geodetic one.
#include "core/igrf.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/SphericalHarmonic.hpp>
#include <GeographicLib/SphericalHarmonic1.hpp>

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
constexpr double RadiansPerDegree = std::numbers::pi / 180;

// The coefficients of one epoch in GeographicLib's column-major layout: (n, m) of C at
// m N - m (m - 1) / 2 + n, S the same without its m = 0 column.
struct EpochCoefficients {
    std::vector<double> c, s;
};

// The loaded field: the coefficients at each epoch, the rates of each interval between two
// epochs, and the sums over them. The sums keep pointers into the vectors, so the vectors are
// complete before the sums are made and never change after.
struct Field {
    int degree = 0;
    std::vector<double> epochs;
    std::vector<EpochCoefficients> atEpoch;                // one per epoch
    std::vector<EpochCoefficients> rates;                  // one per interval, per year
    std::vector<GeographicLib::SphericalHarmonic1> value;  // at an epoch plus years times the rates
    std::vector<GeographicLib::SphericalHarmonic> change;  // of the rates alone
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
            if (!nmin || !nmax || !count || !order || *nmin != 1 || *nmax < 1 || *nmax > 100 || *count < 2 ||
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
                if (!value) return nullptr;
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

// The rates of every interval and the sums over them.
void MakeSums(Field& field) {
    const std::size_t intervals = field.epochs.size() - 1;
    field.rates.resize(intervals);
    for (std::size_t k = 0; k < intervals; ++k) {
        const double years = field.epochs[k + 1] - field.epochs[k];
        const EpochCoefficients &from = field.atEpoch[k], &to = field.atEpoch[k + 1];
        EpochCoefficients& rate = field.rates[k];
        for (std::size_t i = 0; i < from.c.size(); ++i) rate.c.push_back((to.c[i] - from.c[i]) / years);
        for (std::size_t i = 0; i < from.s.size(); ++i) rate.s.push_back((to.s[i] - from.s[i]) / years);
    }
    // Each interval's sums stop at the highest degree its two epochs use (the older epochs go
    // to degree 10, their higher coefficients 0), which leaves the sums as they are and saves
    // their terms.
    for (std::size_t k = 0; k < intervals; ++k) {
        const EpochCoefficients &at = field.atEpoch[k], &rate = field.rates[k];
        const int used = std::max(HighestDegree(field.degree, at), HighestDegree(field.degree, field.atEpoch[k + 1]));
        field.value.emplace_back(at.c, at.s, field.degree, used, used, rate.c, rate.s, field.degree, used, used,
                                 ReferenceRadius, GeographicLib::SphericalHarmonic1::SCHMIDT);
        field.change.emplace_back(rate.c, rate.s, field.degree, used, used, ReferenceRadius,
                                  GeographicLib::SphericalHarmonic::SCHMIDT);
    }
}

// The interval whose coefficients hold at a year: the one it lies in, the first before it and
// the last after it.
std::size_t IntervalOf(const Field& field, double year) {
    std::size_t k = 0;
    while (k + 2 < field.epochs.size() && year >= field.epochs[k + 1]) ++k;
    return k;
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
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        result.error = errno;
        return result;
    }
    std::string text;
    std::array<char, 16 * 1024> chunk{};
    std::size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) text.append(chunk.data(), n);
    if (std::ferror(file)) result.error = errno != 0 ? errno : EIO;
    std::fclose(file);
    if (result.error != 0) return result;
    auto field = ReadCoefficients(text, result.line);
    if (!field) return result;
    MakeSums(*field);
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
    // The geocentric position, and the rotation M that turns east, north, up at the point into
    // geocentric components (geocentric = M local, so local = M transposed geocentric).
    double x = 0, y = 0, z = 0;
    std::vector<double> m(9);
    GeographicLib::Geocentric::WGS84().Forward(latitudeDegrees, longitudeDegrees, heightMetres, x, y, z, m);
    const std::size_t k = IntervalOf(*loaded, year);
    // The sums give the potential over the reference radius; the field is minus its gradient.
    const auto local = [&](double gx, double gy, double gz, double& north, double& east, double& down) {
        east = -ReferenceRadius * (m[0] * gx + m[3] * gy + m[6] * gz);
        north = -ReferenceRadius * (m[1] * gx + m[4] * gy + m[7] * gz);
        down = ReferenceRadius * (m[2] * gx + m[5] * gy + m[8] * gz);
    };
    IgrfField field;
    double gx = 0, gy = 0, gz = 0;
    loaded->value[k](year - loaded->epochs[k], x, y, z, gx, gy, gz);
    local(gx, gy, gz, field.north, field.east, field.down);
    loaded->change[k](x, y, z, gx, gy, gz);
    local(gx, gy, gz, field.northRate, field.eastRate, field.downRate);
    return field;
}

ObservationResults ComputeIgrf(const Observation& observation, double altitudeMetres) {
    // The shipped file is looked for once: a program without it gets NaN at once thereafter.
    static bool lookedFor = false;
    if (!loaded && !lookedFor) {
        lookedFor = true;
        LoadInstalledIgrf();
    }
    const IgrfField field =
        SynthesizeIgrf(observation.latitude / RadiansPerDegree, observation.longitude / RadiansPerDegree,
                       altitudeMetres, IgrfDecimalYear(observation.date));
    // D = atan2(Y, X); dD/dt = (X dY - Y dX) / H².
    const double horizontal2 = field.north * field.north + field.east * field.east;
    return {std::atan2(field.east, field.north),
            (field.north * field.eastRate - field.east * field.northRate) / horizontal2};
}
