#include "map/layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "map/capitals.h"
#include "map/geojson.h"

namespace {

// Lengths are given for an A4 page and grow with the paper (Page::k).
constexpr double Margin = 28.35;       // 10 mm, which every printer keeps
constexpr double TitleBand = 30;       // above the map
constexpr double LeftBand = 30;        // the latitudes' labels, left of the map
constexpr double RightBand = 6;        // right of the map
constexpr double BelowMap = 170;       // the longitudes' labels, the legend and the notes
constexpr double LabelSpacing = 150;   // between two labels of one line, along it
constexpr double GraticuleStep = 5;    // degrees
constexpr double FaintOpacity = 0.28;  // a line where its model does not hold

constexpr ChartColour White{1, 1, 1};
constexpr ChartColour Ocean{0.92, 0.95, 0.98};
constexpr ChartColour Land{0.95, 0.94, 0.90};
constexpr ChartColour BrazilLand{0.99, 0.97, 0.91};
constexpr ChartColour Border{0.55, 0.55, 0.55};
constexpr ChartColour StateBorder{0.62, 0.60, 0.56};
constexpr ChartColour BrazilBorder{0.25, 0.25, 0.25};
constexpr ChartColour Graticule{0.72, 0.74, 0.78};
constexpr ChartColour Text{0.1, 0.1, 0.1};
constexpr ChartColour IsogonicColour{0.12, 0.31, 0.61};
constexpr ChartColour AgonicColour{0.82, 0.05, 0.10};
constexpr ChartColour IsoporicColour{0.69, 0.27, 0.11};

// Plate carrée with the scale of the rectangle's middle parallel, so that shapes keep their
// proportions over Brazil, as large as the room given lets it be.
struct Projection {
    MapArea area;
    double left = 0, top = 0, width = 0, height = 0;
    double scaleX = 1;  // points per degree of longitude
    double scaleY = 1;  // points per degree of latitude

    Projection(const MapArea& a, double roomLeft, double roomTop, double roomWidth, double roomHeight) : area(a) {
        const double shrink = std::cos((a.north + a.south) / 2 * std::numbers::pi / 180);
        scaleX = std::min(roomWidth / (a.east - a.west), roomHeight * shrink / (a.north - a.south));
        scaleY = scaleX / shrink;
        width = (a.east - a.west) * scaleX;
        height = (a.north - a.south) * scaleY;
        left = roomLeft + (roomWidth - width) / 2;
        top = roomTop;
    }
    double X(double longitude) const { return left + (longitude - area.west) * scaleX; }
    double Y(double latitude) const { return top + (area.north - latitude) * scaleY; }
    ChartPoint At(const ContourPoint& point) const { return {X(point.x), Y(point.y)}; }
};

// The map's projection on a page of that size, with k the page's scale against A4.
Projection ProjectionOn(const MapArea& area, double width, double height, double k) {
    return {area, (Margin + LeftBand) * k, (Margin + TitleBand) * k, width - (2 * Margin + LeftBand + RightBand) * k,
            height - (2 * Margin + TitleBand + BelowMap) * k};
}

// A text's width, estimated from the usual widths of a sans-serif font's letters, for keeping
// labels apart and lines of notes within the page; the renderers measure the real font.
double EstimatedWidth(std::string_view text, double size, bool bold) {
    double ems = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // inside a character of several bytes
        if (c == ' ') {
            ems += 0.32;
        } else if (std::string_view(".,;:'!|il").find(static_cast<char>(c)) != std::string_view::npos) {
            ems += 0.30;
        } else if (c == 'm' || c == 'w' || c == 'M' || c == 'W') {
            ems += 0.90;
        } else if (c >= 'A' && c <= 'Z') {
            ems += 0.72;
        } else {
            ems += 0.62;
        }
    }
    return ems * size * (bold ? 1.08 : 1);
}

// A label's place on the page: its centre, its direction, and its half width and height (with its
// halo).
struct LabelBox {
    double x = 0, y = 0, angle = 0, halfWidth = 0, halfHeight = 0;
};

// Whether two turned boxes overlap: by the separating axes of both (the sides' directions).
bool Overlap(const LabelBox& a, const LabelBox& b) {
    for (const double axis : {a.angle, a.angle + std::numbers::pi / 2, b.angle, b.angle + std::numbers::pi / 2}) {
        const double ux = std::cos(axis);
        const double uy = std::sin(axis);
        const auto reach = [&](const LabelBox& box) {
            return box.halfWidth * std::abs(std::cos(box.angle - axis)) +
                   box.halfHeight * std::abs(std::sin(box.angle - axis));
        };
        if (std::abs((b.x - a.x) * ux + (b.y - a.y) * uy) > reach(a) + reach(b)) return false;
    }
    return true;
}

// Whether a point lies inside a set of rings (even-odd).
bool Inside(const std::vector<ChartRing>& rings, double x, double y) {
    bool inside = false;
    for (const ChartRing& ring : rings) {
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const ChartPoint& a = ring[i];
            const ChartPoint& b = ring[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
    }
    return inside;
}

struct Page {
    Chart chart;
    double k = 1;  // lengths against an A4 page
    Projection p;
    std::vector<LabelBox> placed;   // the texts on the map so far, that others keep clear of
    std::vector<ChartRing> brazil;  // Brazil's rings on the page

    // Whether a box lies wholly inside the map's frame, with a margin, clear of every text placed.
    bool Fits(const LabelBox& box) const {
        const double reachX =
            box.halfWidth * std::abs(std::cos(box.angle)) + box.halfHeight * std::abs(std::sin(box.angle));
        const double reachY =
            box.halfWidth * std::abs(std::sin(box.angle)) + box.halfHeight * std::abs(std::cos(box.angle));
        const double edge = 3 * k;
        if (box.x - reachX < p.left + edge || box.x + reachX > p.left + p.width - edge ||
            box.y - reachY < p.top + edge || box.y + reachY > p.top + p.height - edge)
            return false;
        return std::none_of(placed.begin(), placed.end(), [&](const LabelBox& other) { return Overlap(box, other); });
    }
    void Add(ChartItem item) { chart.items.push_back(std::move(item)); }
    void AddText(std::string text, ChartPoint at, double size, bool bold = false, TextAnchor anchor = TextAnchor::Start,
                 ChartColour colour = Text, double rotation = 0, double halo = 0) {
        Add(ChartText{std::move(text), at, size * k, bold, anchor, rotation, colour, halo * k});
    }
};

ChartPath Stroke(std::vector<ChartRing> pieces, ChartColour colour, double width, int clip = -1) {
    ChartPath path;
    path.pieces = std::move(pieces);
    path.stroke = colour;
    path.width = width;
    path.clip = clip;
    return path;
}

ChartRing Rectangle(double left, double top, double width, double height) {
    return {{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}};
}

std::vector<ChartRing> RingsOn(const Projection& p, const Region& region) {
    std::vector<ChartRing> rings;
    for (const auto& ring : region.rings) {
        ChartRing& out = rings.emplace_back();
        for (const ContourPoint& point : ring) out.push_back(p.At(point));
    }
    return rings;
}

constexpr int MapClip = 0;     // the map's frame
constexpr int BrazilClip = 1;  // Brazil's land

void DrawRegions(Page& page, const Outline& outline) {
    const double k = page.k;
    ChartPath ocean;
    ocean.pieces = {Rectangle(page.p.left, page.p.top, page.p.width, page.p.height)};
    ocean.closed = ocean.filled = true;
    ocean.fill = Ocean;
    ocean.stroked = false;
    ocean.clip = MapClip;
    page.Add(ocean);
    // The neighbours first, Brazil over them, so that its border stays whole; its states' borders
    // inside it under its own.
    for (const bool brazil : {false, true}) {
        for (const Region& country : outline.countries) {
            if ((country.name == "Brazil") != brazil) continue;
            ChartPath land = Stroke(RingsOn(page.p, country), Border, 0.4 * k, MapClip);
            land.closed = land.filled = true;
            land.fill = brazil ? BrazilLand : Land;
            land.stroked = !brazil;
            page.Add(land);
        }
    }
    for (const Region& state : outline.states) {
        ChartPath border = Stroke(RingsOn(page.p, state), StateBorder, 0.35 * k, MapClip);
        border.closed = true;
        page.Add(border);
    }
    ChartPath brazilBorder = Stroke(page.brazil, BrazilBorder, 0.8 * k, MapClip);
    brazilBorder.closed = true;
    page.Add(brazilBorder);
}

std::string DegreeText(double value, bool latitude) {
    const double size = std::abs(value);
    std::string text = PictureNumber(size) + "°";
    if (size != 0) text += latitude ? (value < 0 ? "S" : "N") : (value < 0 ? "O" : "L");
    return text;
}

void DrawGraticule(Page& page) {
    const Projection& p = page.p;
    const MapArea& a = p.area;
    const double k = page.k;
    std::vector<ChartRing> lines;
    for (double lat = std::ceil(a.south / GraticuleStep) * GraticuleStep; lat <= a.north; lat += GraticuleStep)
        lines.push_back({{p.X(a.west), p.Y(lat)}, {p.X(a.east), p.Y(lat)}});
    for (double lon = std::ceil(a.west / GraticuleStep) * GraticuleStep; lon <= a.east; lon += GraticuleStep)
        lines.push_back({{p.X(lon), p.Y(a.north)}, {p.X(lon), p.Y(a.south)}});
    page.Add(Stroke(std::move(lines), Graticule, 0.4 * k, MapClip));
}

void LabelGraticule(Page& page) {
    const Projection& p = page.p;
    const MapArea& a = p.area;
    const double k = page.k;
    for (double lat = std::ceil(a.south / GraticuleStep) * GraticuleStep; lat <= a.north; lat += GraticuleStep)
        page.AddText(DegreeText(lat, true), {p.left - 4 * k, p.Y(lat) + 2.5 * k}, 7, false, TextAnchor::End);
    for (double lon = std::ceil(a.west / GraticuleStep) * GraticuleStep; lon <= a.east; lon += GraticuleStep)
        page.AddText(DegreeText(lon, false), {p.X(lon), p.top + p.height + 10 * k}, 7, false, TextAnchor::Middle);
}

ChartColour ColourOf(LineKind kind) {
    switch (kind) {
        case LineKind::Isogonic: return IsogonicColour;
        case LineKind::Agonic: return AgonicColour;
        case LineKind::Isoporic: return IsoporicColour;
    }
    return Text;
}

// A line's stroke: its colour, width and dashes.
ChartPath LineStyle(LineKind kind, double k, std::vector<ChartRing> pieces, int clip) {
    ChartPath path = Stroke(std::move(pieces), ColourOf(kind),
                            (kind == LineKind::Agonic     ? 1.2
                             : kind == LineKind::Isogonic ? 0.6
                                                          : 0.55) *
                                k,
                            clip);
    if (kind == LineKind::Isoporic) path.dashes = {3.5 * k, 2.5 * k};
    return path;
}

std::string LineLabel(const MapLine& line) {
    switch (line.kind) {
        case LineKind::Isogonic: return PictureNumber(line.value) + "°";
        case LineKind::Agonic: return "0° agônica";
        case LineKind::Isoporic: return PictureNumber(line.value) + "'/ano";
    }
    return {};
}

// The lines: where the model holds in Brazil alone, faint over the whole map and whole inside
// Brazil, so that outside it they show, lighter. The lines clipped to Brazil go as one path for
// each kind (and closed or open), so that a PDF holds Brazil's outline as a clip a few times, not
// once a line.
void DrawLines(Page& page, const std::vector<MapLine>& lines, bool onlyInBrazil) {
    const auto ringOf = [&](const MapLine& line) {
        ChartRing ring;
        for (const ContourPoint& point : line.points) ring.push_back(page.p.At(point));
        return ring;
    };
    // The isoporic lines under the isogonic ones, the agonic line over all.
    constexpr LineKind Order[] = {LineKind::Isoporic, LineKind::Isogonic, LineKind::Agonic};
    for (const LineKind kind : Order) {
        for (const MapLine& line : lines) {
            if (line.kind != kind) continue;
            ChartPath path = LineStyle(kind, page.k, {ringOf(line)}, MapClip);
            path.closed = line.closed;
            if (onlyInBrazil) path.opacity = FaintOpacity;
            page.Add(std::move(path));
        }
    }
    if (!onlyInBrazil) return;
    for (const LineKind kind : Order) {
        for (const bool closed : {false, true}) {
            ChartPath path = LineStyle(kind, page.k, {}, BrazilClip);
            path.closed = closed;
            for (const MapLine& line : lines)
                if (line.kind == kind && line.closed == closed) path.pieces.push_back(ringOf(line));
            if (!path.pieces.empty()) page.Add(std::move(path));
        }
    }
}

// The labels of a line: one every LabelSpacing along it, the first half a spacing from its start,
// none too near the map's frame (nor, where the model holds in Brazil alone, outside Brazil); a
// line shorter than a spacing gets one in its middle when it is long enough to hold it. A label
// that would cover a text already placed moves along the line, up to a fifth of a spacing either
// way, or is left out.
void LabelLine(Page& page, const MapLine& line, bool onlyInBrazil) {
    const double k = page.k;
    std::vector<ChartPoint> points;
    for (const ContourPoint& point : line.points) points.push_back(page.p.At(point));
    std::vector<double> along{0};
    for (std::size_t i = 1; i < points.size(); ++i)
        along.push_back(along.back() + std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y));
    const double length = along.back();
    if (length < 35 * k) return;
    const std::string text = LineLabel(line);
    constexpr double Size = 7;
    const double halfWidth = EstimatedWidth(text, Size * k, true) / 2 + 2 * k;
    const double halfHeight = 0.36 * Size * k + 2 * k;
    const double spacing = LabelSpacing * k;
    // The point at a distance along the line.
    const auto pointAt = [&](double distance) {
        const auto segment = std::upper_bound(along.begin(), along.end(), distance) - along.begin();
        const auto i = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(segment, 1, std::ssize(along) - 1));
        const double t = (distance - along[i - 1]) / std::max(along[i] - along[i - 1], 1e-9);
        return ChartPoint{points[i - 1].x + t * (points[i].x - points[i - 1].x),
                          points[i - 1].y + t * (points[i].y - points[i - 1].y)};
    };
    const auto boxAt = [&](double at) {
        const ChartPoint centre = pointAt(at);
        // The direction over a stretch of the line around the label, kept upright.
        const ChartPoint before = pointAt(std::max(at - 9 * k, 0.0));
        const ChartPoint after = pointAt(std::min(at + 9 * k, length));
        double angle = std::atan2(after.y - before.y, after.x - before.x);
        if (angle > std::numbers::pi / 2) angle -= std::numbers::pi;
        if (angle < -std::numbers::pi / 2) angle += std::numbers::pi;
        return LabelBox{centre.x, centre.y, angle, halfWidth, halfHeight};
    };
    const double first = length < spacing ? length / 2 : spacing / 2;
    for (double at = first; at < length; at += spacing) {
        for (const double shift : {0.0, 1.0, -1.0, 2.0, -2.0, 3.0, -3.0, 4.0, -4.0}) {
            const double where = at + shift * spacing / 20;
            if (where < 0 || where > length) continue;
            const LabelBox box = boxAt(where);
            if (!page.Fits(box) || (onlyInBrazil && !Inside(page.brazil, box.x, box.y))) continue;
            page.placed.push_back(box);
            // The baseline a little below the centre, so that the letters sit on the line.
            const double drop = 0.36 * Size * k;
            page.AddText(text, {box.x - std::sin(box.angle) * drop, box.y + std::cos(box.angle) * drop}, Size, true,
                         TextAnchor::Middle, ColourOf(line.kind), box.angle * 180 / std::numbers::pi, 2);
            break;
        }
    }
}

// The capitals: a dot, and the name beside it where it covers no other name nor dot, tried to
// the right, the left, above and below; every dot is placed before any name.
void DrawCapitals(Page& page) {
    const double k = page.k;
    constexpr double Size = 6.5;
    const double radius = 1.6 * k;
    std::vector<ChartPoint> dots;
    std::vector<std::string> names;
    for (const Capital& capital : StateCapitals()) {
        const ChartPoint at = page.p.At({capital.longitude, capital.latitude});
        // Only those well inside the map's frame.
        if (at.x < page.p.left + 4 * k || at.x > page.p.left + page.p.width - 4 * k || at.y < page.p.top + 4 * k ||
            at.y > page.p.top + page.p.height - 4 * k)
            continue;
        dots.push_back(at);
        names.emplace_back(capital.name);
        page.placed.push_back({at.x, at.y, 0, radius + k, radius + k});
        ChartRing circle;
        for (int i = 0; i < 16; ++i) {
            const double angle = i * std::numbers::pi / 8;
            circle.push_back({at.x + radius * std::cos(angle), at.y + radius * std::sin(angle)});
        }
        ChartPath dot = Stroke({std::move(circle)}, White, 0.6 * k);
        dot.closed = dot.filled = true;
        dot.fill = Text;
        page.Add(std::move(dot));
    }
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const std::string& name = names[i];
        const double width = EstimatedWidth(name, Size * k, false);
        const double halfHeight = 0.36 * Size * k + k;
        const double gap = radius + 1.5 * k;
        const ChartPoint at = dots[i];
        struct Place {
            double dx, dy;  // the box's centre from the dot, in half widths and half heights
            TextAnchor anchor;
        };
        // Beside the dot, then a little above or below its side, then over or under it.
        constexpr Place Places[] = {{1, 0, TextAnchor::Start},   {-1, 0, TextAnchor::End},  {1, -1, TextAnchor::Start},
                                    {1, 1, TextAnchor::Start},   {-1, -1, TextAnchor::End}, {-1, 1, TextAnchor::End},
                                    {0, -1, TextAnchor::Middle}, {0, 1, TextAnchor::Middle}};
        const auto boxOf = [&](const Place& place) {
            const double x = at.x + place.dx * (gap + width / 2);
            const double y = at.y + place.dy * (halfHeight + (place.dx == 0 ? gap : 0));
            return LabelBox{x, y, 0, width / 2 + k, halfHeight};
        };
        const Place* chosen = &Places[0];
        for (const Place& place : Places) {
            if (page.Fits(boxOf(place))) {
                chosen = &place;
                break;
            }
        }
        const LabelBox box = boxOf(*chosen);
        page.placed.push_back(box);
        const double x = chosen->anchor == TextAnchor::Start ? box.x - width / 2
                         : chosen->anchor == TextAnchor::End ? box.x + width / 2
                                                             : box.x;
        page.AddText(name, {x, box.y + 0.36 * Size * k}, Size, false, chosen->anchor, Text, 0, 1.5);
    }
}

// The text cut into lines of at most `width` points, between words.
std::vector<std::string> Wrapped(std::string_view text, double size, double width) {
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const auto space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        const std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (!line.empty() && EstimatedWidth(longer, size, false) > width) {
            lines.push_back(line);
            line = std::string(word);
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The legend: a sample of each kind of line, of the borders and of a capital, with its words,
// and the notes under them: the accuracy, the model's source and epoch, the borders' source.
double DrawLegend(Page& page, const MapPicture& picture) {
    const double k = page.k;
    const Projection& p = page.p;
    double y = p.top + p.height + 30 * k;
    const double x = p.left;
    enum class Sample : std::uint8_t { Line, FaintLine, Frontier, Division, Capital };
    struct Entry {
        Sample sample;
        LineKind kind;
        std::string text;
    };
    std::vector<Entry> entries{
        {Sample::Line, LineKind::Isogonic,
         "Isogônicas: declinação em graus, de " + PictureNumber(picture.declinationStep) + "° em " +
             PictureNumber(picture.declinationStep) + "° (negativa a oeste)"},
        {Sample::Line, LineKind::Agonic, "Agônica: declinação nula"},
        {Sample::Line, LineKind::Isoporic,
         "Isopóricas: variação anual em minutos por ano, de " + PictureNumber(picture.variationStep) + "' em " +
             PictureNumber(picture.variationStep) + "'"},
    };
    if (picture.onlyInBrazil)
        entries.push_back(
            {Sample::FaintLine, LineKind::Isogonic, "Traço claro: fora do Brasil, onde o modelo regional não vale"});
    entries.push_back({Sample::Frontier, LineKind::Isogonic, "Fronteira do Brasil e dos países vizinhos"});
    entries.push_back({Sample::Division, LineKind::Isogonic, "Divisa entre estados"});
    entries.push_back({Sample::Capital, LineKind::Isogonic, "Capital de estado"});
    for (const Entry& entry : entries) {
        const std::vector<ChartRing> sample{{{x, y - 2.5 * k}, {x + 24 * k, y - 2.5 * k}}};
        switch (entry.sample) {
            case Sample::Line: page.Add(LineStyle(entry.kind, k, sample, -1)); break;
            case Sample::FaintLine: {
                ChartPath faint = LineStyle(entry.kind, k, sample, -1);
                faint.opacity = FaintOpacity;
                page.Add(std::move(faint));
                break;
            }
            case Sample::Frontier: page.Add(Stroke(sample, BrazilBorder, 0.8 * k)); break;
            case Sample::Division: page.Add(Stroke(sample, StateBorder, 0.35 * k)); break;
            case Sample::Capital: {
                ChartRing circle;
                for (int i = 0; i < 16; ++i) {
                    const double angle = i * std::numbers::pi / 8;
                    circle.push_back({x + 12 * k + 1.6 * k * std::cos(angle), y - 2.5 * k + 1.6 * k * std::sin(angle)});
                }
                ChartPath dot = Stroke({std::move(circle)}, White, 0.6 * k);
                dot.closed = dot.filled = true;
                dot.fill = Text;
                page.Add(std::move(dot));
                break;
            }
        }
        page.AddText(entry.text, {x + 30 * k, y}, 7.5);
        y += 11 * k;
    }
    y += 5 * k;
    for (const std::string& note : {picture.accuracy, picture.source,
                                    std::string("Fronteiras e divisas: Digital Chart of the World (DCW-GMT, LGPL-3+)."),
                                    std::string("Projeção: plate carrée na escala do paralelo médio.")}) {
        for (const std::string& line : Wrapped(note, 7 * k, p.width)) {
            page.AddText(line, {x, y}, 7);
            y += 9 * k;
        }
    }
    return y;
}

// Moves everything down the page by dy.
void ShiftDown(Chart& chart, double dy) {
    const auto shift = [dy](std::vector<ChartRing>& rings) {
        for (ChartRing& ring : rings)
            for (ChartPoint& point : ring) point.y += dy;
    };
    for (std::vector<ChartRing>& clip : chart.clips) shift(clip);
    for (ChartItem& item : chart.items) {
        if (auto* path = std::get_if<ChartPath>(&item)) {
            shift(path->pieces);
        } else {
            std::get<ChartText>(item).at.y += dy;
        }
    }
}

}  // namespace

PaperSize PaperSizeOf(Paper paper) {
    return paper == Paper::A3 ? PaperSize{841.89, 1190.55} : PaperSize{595.276, 841.89};
}

std::string WithDecimalComma(std::string_view text) {
    std::string out(text);
    std::ranges::replace(out, '.', ',');
    return out;
}

std::string PictureNumber(double value, int decimals) { return WithDecimalComma(MapNumber(value, decimals)); }

Chart LayOutMap(const MapPicture& picture) {
    const PaperSize upright = PaperSizeOf(picture.paper);
    const double k = upright.width / PaperSizeOf(Paper::A4).width;
    // Upright or on its side, whichever gives the map the larger scale.
    const Projection tall = ProjectionOn(picture.area, upright.width, upright.height, k);
    const Projection wide = ProjectionOn(picture.area, upright.height, upright.width, k);
    const bool lying = wide.scaleX > tall.scaleX;
    Page page{{}, k, lying ? wide : tall, {}, {}};
    page.chart.width = lying ? upright.height : upright.width;
    page.chart.height = lying ? upright.width : upright.height;
    page.chart.title = picture.title;
    const Projection& p = page.p;
    for (const Region& country : picture.outline.countries)
        if (country.name == "Brazil") page.brazil = RingsOn(p, country);
    page.chart.clips = {{Rectangle(p.left, p.top, p.width, p.height)}, page.brazil};

    DrawRegions(page, picture.outline);
    DrawGraticule(page);
    DrawLines(page, picture.lines, picture.onlyInBrazil);
    ChartPath frame = Stroke({Rectangle(p.left, p.top, p.width, p.height)}, Text, 0.8 * k);
    frame.closed = true;
    page.Add(frame);
    LabelGraticule(page);
    page.AddText(picture.title, {page.chart.width / 2, Margin * k + 14 * k}, 15, true, TextAnchor::Middle);
    DrawCapitals(page);
    // The agonic line's labels first, then the isogonic lines', then the isoporic lines': where two
    // would cover each other, the first keeps its place.
    for (const LineKind kind : {LineKind::Agonic, LineKind::Isogonic, LineKind::Isoporic})
        for (const MapLine& line : picture.lines)
            if (line.kind == kind) LabelLine(page, line, picture.onlyInBrazil);
    const double bottom = DrawLegend(page, picture);
    // The room the page has left, shared above and below, so that the map sits in its middle.
    ShiftDown(page.chart, std::max(0.0, (page.chart.height - Margin * k - bottom) / 2));
    // The paper under everything.
    ChartPath paper;
    paper.pieces = {Rectangle(0, 0, page.chart.width, page.chart.height)};
    paper.closed = paper.filled = true;
    paper.fill = White;
    paper.stroked = false;
    page.chart.items.insert(page.chart.items.begin(), paper);
    return std::move(page.chart);
}
