// The log VORT.OUT as a user relies on it: a sequence of run header lines and six-line entries,
// each line ended by CR LF, and every entry's results the model's for its position and date.
// Used by the whole-program tests and the whole-program fuzz target (no test framework here).
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "core/model.h"
#include "platform/cp850.h"

namespace testlog {

// The run header of a run on the memory machine's date, 05/03/1998.
inline const std::string RunHeader = "---------- 05/03/1998 --------------------\r\n";

// The entry of the complete run: latitude typed as -22.54, longitude as -43.12, date 15/03/1996.
inline constexpr std::string_view CompleteRunEntryText =
    "Observação : 1\r\n"
    "Latirude   :  -22°54'00\"\r\n"
    "Longitude  :  -43°12'00\"\r\n"
    "Data       : 15/03/1996\r\n"
    "Declinação :  -21°01'37\"  Variação Anual :   -0°05'31\"\r\n"
    "\r\n"_cp850;
inline const std::string CompleteRunEntry(CompleteRunEntryText);

// The printed page's header as the spooler gets it, in UTF-8: the title line with the edition,
// the publisher line, an empty line.
inline constexpr std::string_view PageHeaderText =
    "VORT - Cálculo da Declinação Magnética no Brasil - Edição 1.0\r\n"
    "Núcleo Agulha Sul - Registro das observações\r\n"
    "\r\n";
inline const std::string PageHeader(PageHeaderText);

// The printout of log lines (code page 850, without their line ends) as the spooler gets it, in
// UTF-8: a page header, then at most 56 lines on the first page and 57 on each further one, a
// form-feed line before every further header.
inline std::string Printout(const std::vector<std::string>& lines) {
    std::string out = PageHeader;
    std::size_t onPage = 0, pageSize = 56;
    for (const std::string& line : lines) {
        if (++onPage > pageSize) {
            out += "\f\r\n" + PageHeader;
            onPage = 1;
            pageSize = 57;
        }
        out += platform::Cp850ToUtf8(line) + "\r\n";
    }
    return out;
}

// The log's lines, each ended by CR LF; a single "(no line end)" when the text does not end so.
inline std::vector<std::string> LogLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) return {"(no line end)"};
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

inline constexpr std::string_view Degree = "°"_cp850;
inline constexpr std::string_view ObservationLabel = "Observação : "_cp850;
inline constexpr std::string_view DeclinationLabel = "Declinação : "_cp850;
inline constexpr std::string_view VariationLabel = "  Variação Anual : "_cp850;

// What breaks the rule that the log is a sequence of run header lines and six-line entries;
// empty when nothing does.
inline std::string LogFault(const std::string& text) {
    const std::string angle = " *-?[0-9]+" + std::string(Degree) + "[0-9]{2}'[0-9]{2}\"";
    const std::string date = "[0-9]{2}/[0-9]{2}/[0-9]{4}";
    const std::regex header("---------- " + date + " --------------------");
    const std::regex entry[6] = {
        std::regex(std::string(ObservationLabel) + "1"),
        std::regex("Latirude   : " + angle),
        std::regex("Longitude  : " + angle),
        std::regex("Data       : " + date),
        std::regex(std::string(DeclinationLabel) + angle + std::string(VariationLabel) + angle),
        std::regex(""),
    };
    const std::vector<std::string> lines = LogLines(text);
    for (std::size_t i = 0; i < lines.size();) {
        if (std::regex_match(lines[i], header)) {
            ++i;
            continue;
        }
        for (int k = 0; k < 6; ++k, ++i)
            if (i >= lines.size() || !std::regex_match(lines[i], entry[k]))
                return "log line " + std::to_string(i + 1) + " is not part of a header or an entry";
    }
    return "";
}

// Degrees of an angle text [blanks][-]D°MM'SS" as the log writes it.
inline std::optional<double> AngleTextDegrees(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t degree = text.find(Degree);
    if (degree == std::string_view::npos || text.size() != degree + Degree.size() + 6) return std::nullopt;
    const auto number = [](std::string_view digits) { return std::stod(std::string(digits)); };
    const std::string_view rest = text.substr(degree + Degree.size());
    const double value =
        number(text.substr(0, degree)) + number(rest.substr(0, 2)) / 60 + number(rest.substr(3, 2)) / 3600;
    return negative ? -value : value;
}

// What breaks the rule that every entry's declination and annual variation are the model's at
// its logged position and date; empty when nothing does. The log gives angles to the second, so
// a result may lie off by half a second of its own rounding plus what half a second in each
// coordinate moves the model.
inline std::string EntryResultsFault(const std::string& text) {
    constexpr double ArcSecond = 1.0 / 3600;
    const std::vector<std::string> lines = LogLines(text);
    const std::size_t labelEnd = 13;  // "Latirude   : " and its kin
    for (std::size_t i = 0; i + 4 < lines.size(); ++i) {
        if (lines[i].rfind(ObservationLabel, 0) != 0) continue;
        const auto latitude = AngleTextDegrees(std::string_view(lines[i + 1]).substr(labelEnd));
        const auto longitude = AngleTextDegrees(std::string_view(lines[i + 2]).substr(labelEnd));
        const PackedDate date = ParseDate(std::string_view(lines[i + 3]).substr(labelEnd));
        const std::string& results = lines[i + 4];
        const std::size_t split = results.find(VariationLabel);
        if (!latitude || !longitude || split == std::string::npos || results.size() < labelEnd)
            return "entry at log line " + std::to_string(i + 1) + " cannot be read";
        const auto declination = AngleTextDegrees(std::string_view(results).substr(labelEnd, split - labelEnd));
        const auto variation = AngleTextDegrees(std::string_view(results).substr(split + VariationLabel.size()));
        if (!declination || !variation) return "results at log line " + std::to_string(i + 5) + " cannot be read";

        const double x = *latitude + LatitudeShift;
        const double y = *longitude + LongitudeShift;
        const double t = DecimalYear(date) - ModelEpoch;
        constexpr double ToDegrees = 180 / std::numbers::pi;
        const auto within = [&](double (*model)(double, double, double), double logged) {
            const double h = 1e-4;
            const double slopeX = (model(y, x + h, t) - model(y, x - h, t)) / (2 * h) * ToDegrees;
            const double slopeY = (model(y + h, x, t) - model(y - h, x, t)) / (2 * h) * ToDegrees;
            const double allowed = ArcSecond / 2 * (1 + std::fabs(slopeX) + std::fabs(slopeY)) + 1e-9;
            return std::fabs(model(y, x, t) * ToDegrees - logged) <= allowed;
        };
        if (!within(EvaluateDeclination, *declination))
            return "declination at log line " + std::to_string(i + 5) + " is not the model's";
        if (!within(EvaluateAnnualVariation, *variation))
            return "annual variation at log line " + std::to_string(i + 5) + " is not the model's";
    }
    return "";
}

}  // namespace testlog
