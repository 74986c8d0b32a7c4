#include "map/drawing.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "map/geojson.h"

namespace {

// The page's layout, in points: the title above the map, the graticule's labels around it, the
// legend and the accuracy line below.
constexpr double MarginLeft = 64;
constexpr double MarginRight = 24;
constexpr double MapTop = 72;
constexpr double BelowMap = 150;
constexpr double LabelSpacing = 260;  // between two labels of one line, along it
constexpr double GraticuleStep = 5;   // degrees

struct Colour {
    double r, g, b;
};
constexpr Colour Ocean{0.92, 0.95, 0.98};
constexpr Colour Land{0.95, 0.94, 0.90};
constexpr Colour BrazilLand{0.99, 0.97, 0.91};
constexpr Colour Border{0.55, 0.55, 0.55};
constexpr Colour BrazilBorder{0.25, 0.25, 0.25};
constexpr Colour Graticule{0.72, 0.74, 0.78};
constexpr Colour Text{0.1, 0.1, 0.1};
constexpr Colour IsogonicColour{0.12, 0.31, 0.61};
constexpr Colour AgonicColour{0.82, 0.05, 0.10};
constexpr Colour IsoporicColour{0.69, 0.27, 0.11};
constexpr std::array<double, 2> IsoporicDashes{6, 4};

void SetColour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Plate carrée with the scale of the rectangle's middle parallel, so that shapes keep their
// proportions over Brazil.
struct Projection {
    MapArea area;
    double left = MarginLeft;
    double top = MapTop;
    double scaleX = 1;  // points per degree of longitude
    double scaleY = 1;  // points per degree of latitude
    double width = 0;
    double height = 0;

    explicit Projection(const MapArea& a) : area(a) {
        const double middle = (a.north + a.south) / 2 * std::numbers::pi / 180;
        width = PageWidth - MarginLeft - MarginRight;
        scaleX = width / (a.east - a.west);
        scaleY = scaleX / std::cos(middle);
        height = (a.north - a.south) * scaleY;
    }
    double X(double longitude) const { return left + (longitude - area.west) * scaleX; }
    double Y(double latitude) const { return top + (area.north - latitude) * scaleY; }
};

double PageHeight(const Projection& projection) { return MapTop + projection.height + BelowMap; }

void PathOf(cairo_t* cr, const Projection& p, const std::vector<ContourPoint>& points, bool closed) {
    cairo_new_path(cr);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = p.X(points[i].x);
        const double y = p.Y(points[i].y);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    if (closed) cairo_close_path(cr);
}

void ClipToMap(cairo_t* cr, const Projection& p) {
    cairo_rectangle(cr, p.left, p.top, p.width, p.height);
    cairo_clip(cr);
}

void DrawCountries(cairo_t* cr, const Projection& p, const std::vector<Country>& countries) {
    cairo_save(cr);
    ClipToMap(cr, p);
    SetColour(cr, Ocean);
    cairo_paint(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The neighbours first, Brazil over them, so that its border stays whole.
    for (const bool brazil : {false, true}) {
        for (const Country& country : countries) {
            if ((country.name == "Brazil") != brazil) continue;
            for (const auto& ring : country.rings) {
                PathOf(cr, p, ring, true);
                SetColour(cr, brazil ? BrazilLand : Land);
                cairo_fill_preserve(cr);
                SetColour(cr, brazil ? BrazilBorder : Border);
                cairo_set_line_width(cr, brazil ? 1.1 : 0.6);
                cairo_stroke(cr);
            }
        }
    }
    cairo_restore(cr);
}

std::string DegreeText(double value, bool latitude) {
    const double size = std::abs(value);
    std::string text = MapNumber(size) + "°";
    if (size != 0) text += latitude ? (value < 0 ? "S" : "N") : (value < 0 ? "O" : "L");
    return text;
}

void ShowCentred(cairo_t* cr, const std::string& text, double x, double y) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - extents.width / 2 - extents.x_bearing, y);
    cairo_show_text(cr, text.c_str());
}

void DrawGraticule(cairo_t* cr, const Projection& p) {
    const MapArea& a = p.area;
    cairo_save(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (double lat = std::ceil(a.south / GraticuleStep) * GraticuleStep; lat <= a.north; lat += GraticuleStep) {
        SetColour(cr, Graticule);
        cairo_set_line_width(cr, 0.5);
        cairo_move_to(cr, p.X(a.west), p.Y(lat));
        cairo_line_to(cr, p.X(a.east), p.Y(lat));
        cairo_stroke(cr);
        SetColour(cr, Text);
        const std::string text = DegreeText(lat, true);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        cairo_move_to(cr, p.left - 6 - extents.x_advance, p.Y(lat) + 4);
        cairo_show_text(cr, text.c_str());
    }
    for (double lon = std::ceil(a.west / GraticuleStep) * GraticuleStep; lon <= a.east; lon += GraticuleStep) {
        SetColour(cr, Graticule);
        cairo_set_line_width(cr, 0.5);
        cairo_move_to(cr, p.X(lon), p.Y(a.north));
        cairo_line_to(cr, p.X(lon), p.Y(a.south));
        cairo_stroke(cr);
        SetColour(cr, Text);
        ShowCentred(cr, DegreeText(lon, false), p.X(lon), p.top + p.height + 16);
    }
    cairo_restore(cr);
}

Colour ColourOf(LineKind kind) {
    switch (kind) {
        case LineKind::Isogonic: return IsogonicColour;
        case LineKind::Agonic: return AgonicColour;
        case LineKind::Isoporic: return IsoporicColour;
    }
    return Text;
}

// How a line is stroked: its colour, width and dashes.
void SetLineStyle(cairo_t* cr, LineKind kind) {
    SetColour(cr, ColourOf(kind));
    cairo_set_line_width(cr, kind == LineKind::Agonic ? 2.0 : kind == LineKind::Isogonic ? 1.0 : 0.9);
    if (kind == LineKind::Isoporic) {
        cairo_set_dash(cr, IsoporicDashes.data(), static_cast<int>(IsoporicDashes.size()), 0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

std::string LineLabel(const MapLine& line) {
    switch (line.kind) {
        case LineKind::Isogonic: return MapNumber(line.value) + "°";
        case LineKind::Agonic: return "0° agônica";
        case LineKind::Isoporic: return MapNumber(line.value) + "'/ano";
    }
    return {};
}

// One label written along the line at (x, y) turned by angle, over a halo of the map's colour so
// that the line does not cross it.
void DrawLabel(cairo_t* cr, const std::string& text, Colour colour, double x, double y, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    const double x0 = -extents.width / 2 - extents.x_bearing;
    const double y0 = -extents.height / 2 - extents.y_bearing;
    cairo_move_to(cr, x0, y0);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The letters themselves as text, so that a PDF reader finds the values.
    SetColour(cr, colour);
    cairo_move_to(cr, x0, y0);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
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

// The labels of a line: one every LabelSpacing points along it, the first half a spacing from
// its start, none too near the map's frame; a line shorter than a spacing gets one in its middle
// when it is long enough to hold it. A label that would cover one already placed moves along the
// line, up to a fifth of a spacing either way, or is left out.
void LabelLine(cairo_t* cr, const Projection& p, const MapLine& line, std::vector<LabelBox>& placed) {
    std::vector<std::pair<double, double>> page;
    for (const ContourPoint& point : line.points) page.emplace_back(p.X(point.x), p.Y(point.y));
    std::vector<double> along{0};
    for (std::size_t i = 1; i < page.size(); ++i)
        along.push_back(along.back() +
                        std::hypot(page[i].first - page[i - 1].first, page[i].second - page[i - 1].second));
    const double length = along.back();
    if (length < 60) return;
    const std::string text = LineLabel(line);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The point at a distance along the line.
    const auto pointAt = [&](double distance) {
        const auto segment = std::upper_bound(along.begin(), along.end(), distance) - along.begin();
        const auto i = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(segment, 1, std::ssize(along) - 1));
        const double t = (distance - along[i - 1]) / std::max(along[i] - along[i - 1], 1e-9);
        return std::pair{page[i - 1].first + t * (page[i].first - page[i - 1].first),
                         page[i - 1].second + t * (page[i].second - page[i - 1].second)};
    };
    const auto boxAt = [&](double at) {
        const auto [x, y] = pointAt(at);
        // The direction over a stretch of the line around the label, kept upright.
        const auto [x1, y1] = pointAt(std::max(at - 15, 0.0));
        const auto [x2, y2] = pointAt(std::min(at + 15, length));
        double angle = std::atan2(y2 - y1, x2 - x1);
        if (angle > std::numbers::pi / 2) angle -= std::numbers::pi;
        if (angle < -std::numbers::pi / 2) angle += std::numbers::pi;
        return LabelBox{x, y, angle, extents.width / 2 + 3, extents.height / 2 + 3};
    };
    const auto fits = [&](const LabelBox& box) {
        // Wholly inside the map's frame, with a margin.
        const double reachX =
            box.halfWidth * std::abs(std::cos(box.angle)) + box.halfHeight * std::abs(std::sin(box.angle));
        const double reachY =
            box.halfWidth * std::abs(std::sin(box.angle)) + box.halfHeight * std::abs(std::cos(box.angle));
        if (box.x - reachX < p.left + 4 || box.x + reachX > p.left + p.width - 4 || box.y - reachY < p.top + 4 ||
            box.y + reachY > p.top + p.height - 4)
            return false;
        return std::none_of(placed.begin(), placed.end(), [&](const LabelBox& other) { return Overlap(box, other); });
    };
    const double first = length < LabelSpacing ? length / 2 : LabelSpacing / 2;
    for (double at = first; at < length; at += LabelSpacing) {
        for (const double shift : {0.0, 1.0, -1.0, 2.0, -2.0, 3.0, -3.0, 4.0, -4.0}) {
            const double where = at + shift * LabelSpacing / 20;
            if (where < 0 || where > length) continue;
            const LabelBox box = boxAt(where);
            if (!fits(box)) continue;
            placed.push_back(box);
            DrawLabel(cr, text, ColourOf(line.kind), box.x, box.y, box.angle);
            break;
        }
    }
}

void DrawLines(cairo_t* cr, const Projection& p, const std::vector<MapLine>& lines) {
    cairo_save(cr);
    ClipToMap(cr, p);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The isoporic lines under the isogonic ones, the agonic line over all.
    for (const LineKind kind : {LineKind::Isoporic, LineKind::Isogonic, LineKind::Agonic}) {
        for (const MapLine& line : lines) {
            if (line.kind != kind) continue;
            SetLineStyle(cr, kind);
            PathOf(cr, p, line.points, line.closed);
            cairo_stroke(cr);
        }
    }
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 10);
    // The agonic line's labels first, then the isogonic lines', then the isoporic lines': where two
    // would cover each other, the first keeps its place.
    std::vector<LabelBox> placed;
    for (const LineKind kind : {LineKind::Agonic, LineKind::Isogonic, LineKind::Isoporic})
        for (const MapLine& line : lines)
            if (line.kind == kind) LabelLine(cr, p, line, placed);
    cairo_restore(cr);
}

void DrawFrame(cairo_t* cr, const Projection& p) {
    SetColour(cr, Text);
    cairo_set_line_width(cr, 1);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_rectangle(cr, p.left, p.top, p.width, p.height);
    cairo_stroke(cr);
}

void DrawTitle(cairo_t* cr, const std::string& title) {
    SetColour(cr, Text);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 22);
    ShowCentred(cr, title, PageWidth / 2, 42);
}

// The legend: a sample of each kind of line and of the borders, with its words, in two
// columns, and the accuracy line under them.
void DrawLegend(cairo_t* cr, const Projection& p, const MapPicture& picture) {
    const double top = p.top + p.height + 40;
    struct Entry {
        LineKind kind;
        bool border;
        std::string text;
    };
    const Entry entries[] = {
        {LineKind::Isogonic, false,
         "Isogônicas: declinação em graus, de " + MapNumber(picture.declinationStep) + "° em " +
             MapNumber(picture.declinationStep) + "° (negativa a oeste)"},
        {LineKind::Agonic, false, "Agônica: declinação nula"},
        {LineKind::Isoporic, false,
         "Isopóricas: variação anual em minutos por ano, de " + MapNumber(picture.variationStep) + "' em " +
             MapNumber(picture.variationStep) + "'"},
        {LineKind::Isogonic, true, "Fronteira do Brasil e dos países vizinhos"},
    };
    cairo_save(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        const double x = p.left + (i % 2 == 0 ? 0 : p.width / 2);
        const std::size_t row = i / 2;  // two entries a row
        const double y = top + static_cast<double>(row) * 24;
        if (entries[i].border) {
            SetColour(cr, BrazilBorder);
            cairo_set_dash(cr, nullptr, 0, 0);
            cairo_set_line_width(cr, 1.1);
        } else {
            SetLineStyle(cr, entries[i].kind);
        }
        cairo_move_to(cr, x, y - 4);
        cairo_line_to(cr, x + 36, y - 4);
        cairo_stroke(cr);
        SetColour(cr, Text);
        cairo_move_to(cr, x + 46, y);
        cairo_show_text(cr, entries[i].text.c_str());
    }
    cairo_set_font_size(cr, 11);
    cairo_move_to(cr, p.left, top + 60);
    cairo_show_text(cr, picture.accuracy.c_str());
    cairo_restore(cr);
}

void Draw(cairo_t* cr, const MapPicture& picture) {
    const Projection p(picture.area);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    DrawCountries(cr, p, picture.countries);
    DrawGraticule(cr, p);
    DrawLines(cr, p, picture.lines);
    DrawFrame(cr, p);
    DrawTitle(cr, picture.title);
    DrawLegend(cr, p, picture);
}

cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDone {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDone {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

void ReleaseDrawingResources() {
    cairo_debug_reset_static_data();
    FcFini();
}

std::optional<std::string> DrawMap(const MapPicture& picture, PictureFormat format) {
    const double height = PageHeight(Projection(picture.area));
    std::string bytes;
    std::unique_ptr<cairo_surface_t, SurfaceDone> surface;
    const double scale = format == PictureFormat::Png ? PngWidth / PageWidth : 1;
    switch (format) {
        case PictureFormat::Svg:
            surface.reset(cairo_svg_surface_create_for_stream(Collect, &bytes, PageWidth, height));
            break;
        case PictureFormat::Pdf:
            surface.reset(cairo_pdf_surface_create_for_stream(Collect, &bytes, PageWidth, height));
            cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, picture.title.c_str());
            break;
        case PictureFormat::Png:
            surface.reset(
                cairo_image_surface_create(CAIRO_FORMAT_RGB24, PngWidth, static_cast<int>(std::ceil(height * scale))));
            break;
    }
    {
        const std::unique_ptr<cairo_t, ContextDone> cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), scale, scale);
        Draw(cr.get(), picture);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    }
    if (format == PictureFormat::Png) {
        cairo_surface_flush(surface.get());
        if (cairo_surface_write_to_png_stream(surface.get(), Collect, &bytes) != CAIRO_STATUS_SUCCESS)
            return std::nullopt;
    }
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return bytes;
}
