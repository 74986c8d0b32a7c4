/*
 * Writes a chart as one SVG document, built up in a single string. The header and title come
 * first, then the clip shapes as numbered definitions, then the items in the chart's order, which
 * is also the order of painting: later items cover earlier ones. Paths and texts each have their
 * own writer, and both pass through the shared helpers for numbers and colours. Clip numbers are
 * indexes into the chart's clips, and the same index makes the id that a group refers to.
 */
#include "map/svg.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

// A coordinate or length, to a hundredth of a point, a full stop whatever the locale.
std::string Number(double value) {
    // 12.3456 becomes 1234.56, then 1235, then 12.35.
    double rounded = std::round(value * 100) / 100;
    // A value such as -0.004 rounds to negative zero, which compares equal to 0 and is replaced by
    // the positive one.
    if (rounded == 0) rounded = 0;  // no "-0"
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), rounded);
    return {text.data(), result.ptr};
}

std::string Colour(const ChartColour& c) {
    const auto byte = [](double v) {
        return std::to_string(static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
    };
    return "rgb(" + byte(c.r) + "," + byte(c.g) + "," + byte(c.b) + ")";
}

// Text as XML character data or an attribute's value.
std::string Escaped(std::string_view text) {
    // Working byte by byte is sound for UTF-8, as the bytes of a multibyte character are all above
    // 0x7F and never match these four.
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Each ring starts its own subpath with M, so several fit in one path; the letters separate the
// points. A closed triangle reads "M0 0L10 0L10 5Z".
void AppendPieces(std::string& out, const std::vector<ChartRing>& pieces, bool closed) {
    for (const ChartRing& ring : pieces) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            out += i == 0 ? "M" : "L";
            out += Number(ring[i].x) + " " + Number(ring[i].y);
        }
        if (closed && !ring.empty()) out += "Z";
    }
}

void AppendPath(std::string& out, const ChartPath& path) {
    out += "<path d=\"";
    AppendPieces(out, path.pieces, path.closed);
    out += "\"";
    if (path.filled) {
        // With the even-odd rule a ring inside another cuts a hole, whichever way the two run.
        out += " fill=\"" + Colour(path.fill) + "\" fill-rule=\"evenodd\"";
    } else {
        // SVG fills a path with black by default, so an unfilled one must say so.
        out += " fill=\"none\"";
    }
    if (path.stroked) {
        out += " stroke=\"" + Colour(path.stroke) + "\" stroke-width=\"" + Number(path.width) +
               "\" stroke-linejoin=\"round\"";
        if (!path.dashes.empty()) {
            out += " stroke-dasharray=\"";
            // Commas go between the lengths: 4 and 2 give "4,2".
            for (std::size_t i = 0; i < path.dashes.size(); ++i) out += (i == 0 ? "" : ",") + Number(path.dashes[i]);
            out += "\"";
        }
    }
    if (path.opacity < 1) out += " opacity=\"" + Number(path.opacity) + "\"";
    out += "/>\n";
}

void AppendText(std::string& out, const ChartText& text) {
    out +=
        "<text x=\"" + Number(text.at.x) + "\" y=\"" + Number(text.at.y) + "\" font-size=\"" + Number(text.size) + "\"";
    if (text.bold) out += " font-weight=\"bold\"";
    if (text.anchor != TextAnchor::Start)
        out += std::string(" text-anchor=\"") + (text.anchor == TextAnchor::Middle ? "middle" : "end") + "\"";
    // The turn is about the text's own anchor point, so the text stays at its place; about the
    // page's origin it would swing away.
    if (text.rotation != 0)
        out +=
            " transform=\"rotate(" + Number(text.rotation) + " " + Number(text.at.x) + " " + Number(text.at.y) + ")\"";
    out += " fill=\"" + Colour(text.colour) + "\"";
    // The white stroke is painted before the fill and so lies behind the letters. It is centred on
    // their edges, so a halo of 2 shows about 1 outside them.
    if (text.halo > 0)
        out += " stroke=\"#fff\" stroke-width=\"" + Number(text.halo) +
               "\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
    out += ">" + Escaped(text.text) + "</text>\n";
}

}  // namespace

std::string ChartSvg(const Chart& chart) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(chart.width) + "pt\" height=\"" +
           Number(chart.height) + "pt\" viewBox=\"0 0 " + Number(chart.width) + " " + Number(chart.height) +
           "\" font-family=\"" + ChartFontFamily + "\">\n";
    out += "<title>" + Escaped(chart.title) + "</title>\n";
    if (!chart.clips.empty()) {
        out += "<defs>\n";
        for (std::size_t i = 0; i < chart.clips.size(); ++i) {
            out += "<clipPath id=\"clip" + std::to_string(i) + "\"><path clip-rule=\"evenodd\" d=\"";
            AppendPieces(out, chart.clips[i], true);
            out += "\"/></clipPath>\n";
        }
        out += "</defs>\n";
    }
    // A run of paths with the same clip goes into one group.
    int open = -1;
    // A text counts as clip -1 and therefore closes an open group: clips 0, 0, text, 0 give two
    // groups, which keeps the painting order.
    for (const ChartItem& item : chart.items) {
        const int clip = std::holds_alternative<ChartPath>(item) ? std::get<ChartPath>(item).clip : -1;
        if (clip != open) {
            if (open >= 0) out += "</g>\n";
            if (clip >= 0) out += "<g clip-path=\"url(#clip" + std::to_string(clip) + ")\">\n";
            open = clip;
        }
        if (const auto* path = std::get_if<ChartPath>(&item)) {
            AppendPath(out, *path);
        } else {
            AppendText(out, std::get<ChartText>(item));
        }
    }
    // The loop closes a group only when the clip changes, so the last one may still be open here.
    if (open >= 0) out += "</g>\n";
    out += "</svg>\n";
    return out;
}
