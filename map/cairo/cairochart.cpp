/*
 * Renders a laid-out page through cairo into a PDF or PNG file. DrawChartFile owns the file,
 * DrawInto builds the surface and context over it, and Draw walks the items in order, switching
 * clips and passing each item to DrawPath or DrawText. Both formats send their bytes through
 * Write, so the Output must outlive the surface. File errors are kept in Output and cairo's own
 * come back as text; when both exist, the file's error wins.
 */
#include "map/cairo/cairochart.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace {

// The file the surfaces write to, and the first error of its writing.
struct Output {
    std::FILE* file = nullptr;
    int error = 0;
};

cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* output = static_cast<Output*>(closure);
    // After the first error nothing more is written, so the errno kept is that of the original
    // failure. EIO stands in when errno is 0, because an error of 0 would read as success.
    if (output->error == 0 && std::fwrite(data, 1, length, output->file) != length)
        output->error = errno != 0 ? errno : EIO;
    return output->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void SetColour(cairo_t* cr, const ChartColour& c, double opacity) { cairo_set_source_rgba(cr, c.r, c.g, c.b, opacity); }

// All rings go into one path as separate subpaths, so that the even-odd rule sees them together
// and an inner ring becomes a hole. The caller then fills, strokes or clips with it.
void PathOf(cairo_t* cr, const std::vector<ChartRing>& pieces, bool closed) {
    cairo_new_path(cr);
    for (const ChartRing& ring : pieces) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            if (i == 0) {
                cairo_move_to(cr, ring[i].x, ring[i].y);
            } else {
                cairo_line_to(cr, ring[i].x, ring[i].y);
            }
        }
        if (closed && !ring.empty()) cairo_close_path(cr);
    }
}

void DrawPath(cairo_t* cr, const ChartPath& path) {
    PathOf(cr, path.pieces, path.closed);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    if (path.filled) {
        SetColour(cr, path.fill, path.opacity);
        // Filling normally consumes the path, so it is preserved when a stroke still has to
        // follow.
        if (path.stroked) {
            cairo_fill_preserve(cr);
        } else {
            cairo_fill(cr);
        }
    }
    if (path.stroked) {
        SetColour(cr, path.stroke, path.opacity);
        cairo_set_line_width(cr, path.width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The dash setting stays in the context between items. An empty list passes a count of 0,
        // which turns dashing off again after a dashed path.
        cairo_set_dash(cr, path.dashes.data(), static_cast<int>(path.dashes.size()), 0);
        cairo_stroke(cr);
    }
}

void DrawText(cairo_t* cr, const ChartText& text) {
    cairo_save(cr);
    cairo_select_font_face(cr, ChartFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           text.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, text.size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.text.c_str(), &extents);
    // The offset lies along the text's own baseline, since it is applied after the rotation. An
    // advance of 40 gives 0 for Start, -20 for Middle and -40 for End.
    const double x = text.anchor == TextAnchor::Start    ? 0
                     : text.anchor == TextAnchor::Middle ? -extents.x_advance / 2
                                                         : -extents.x_advance;
    // Moving the origin before rotating makes the text turn about its anchor rather than the
    // page's corner.
    cairo_translate(cr, text.at.x, text.at.y);
    cairo_rotate(cr, text.rotation * std::numbers::pi / 180);
    // The stroke is centred on the letters' outline, so a halo of 3 shows 1.5 points around them;
    // the letters drawn next cover the inner half.
    if (text.halo > 0) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, 0);
        cairo_text_path(cr, text.text.c_str());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, text.halo);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_stroke(cr);
    }
    // The letters themselves as text, so that a PDF reader finds them.
    SetColour(cr, text.colour, 1);
    cairo_move_to(cr, x, 0);
    cairo_show_text(cr, text.text.c_str());
    cairo_restore(cr);
}

void Draw(cairo_t* cr, const Chart& chart) {
    int clipped = -1;  // the clip in force
    for (const ChartItem& item : chart.items) {
        const int clip = std::holds_alternative<ChartPath>(item) ? std::get<ChartPath>(item).clip : -1;
        // Neighbouring items with the same clip share one save and restore. The old clip must be
        // restored first, because cairo_clip can only narrow the clip in force. Clips 0, 0, -1, 1
        // give: set, keep, drop, set. A text counts as -1 and so ends any clip.
        if (clip != clipped) {
            if (clipped >= 0) cairo_restore(cr);
            if (clip >= 0) {
                cairo_save(cr);
                PathOf(cr, chart.clips.at(static_cast<std::size_t>(clip)), true);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_clip(cr);
            }
            clipped = clip;
        }
        if (const auto* path = std::get_if<ChartPath>(&item)) {
            DrawPath(cr, *path);
        } else {
            DrawText(cr, std::get<ChartText>(item));
        }
    }
    if (clipped >= 0) cairo_restore(cr);
}

struct SurfaceDone {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDone {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Draws into the open file; gives cairo's reason when it fails.
std::string DrawInto(const Chart& chart, ChartFormat format, Output& output) {
    std::unique_ptr<cairo_surface_t, SurfaceDone> surface;
    const double scale = format == ChartFormat::Png ? PngPixelsPerPoint : 1;
    if (format == ChartFormat::Pdf) {
        surface.reset(cairo_pdf_surface_create_for_stream(Write, &output, chart.width, chart.height));
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, chart.title.c_str());
    } else {
        // Rounded up so that a fraction of a pixel is not cut off: 595 points times 200/72 is
        // 1652.8, which gives 1653 pixels.
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(chart.width * scale)),
                                                 static_cast<int>(std::ceil(chart.height * scale))));
    }
    {
        const std::unique_ptr<cairo_t, ContextDone> cr(cairo_create(surface.get()));
        // White under the page, up to the image's last pixel.
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        cairo_scale(cr.get(), scale, scale);
        Draw(cr.get(), chart);
        // Cairo's errors stick to the context and turn later calls into no-ops, so one check after
        // all the drawing is enough.
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(cairo_status(cr.get()));
    }
    if (format == ChartFormat::Png) {
        cairo_surface_flush(surface.get());
        const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), Write, &output);
        if (status != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(status);
    }
    // Finishing makes a PDF surface write out what it still holds, so the status is read only
    // afterwards.
    cairo_surface_finish(surface.get());
    const cairo_status_t status = cairo_surface_status(surface.get());
    return status == CAIRO_STATUS_SUCCESS ? std::string() : cairo_status_to_string(status);
}

}  // namespace

ChartFileResult DrawChartFile(const Chart& chart, ChartFormat format, const std::string& path) {
    ChartFileResult result;
    Output output{std::fopen(path.c_str(), "wb"), 0};
    if (output.file == nullptr) {
        result.error = errno;
        return result;
    }
    result.failure = DrawInto(chart, format, output);
    // Closing flushes the last buffered bytes and can fail even if each fwrite succeeded. The
    // surface is already destroyed here, so Write cannot be called on the closed file.
    if (std::fclose(output.file) != 0 && output.error == 0) output.error = errno;
    if (output.error != 0) {
        result.error = output.error;
        result.failure.clear();
    }
    // Both resets need every cairo object gone, which DrawInto ensures before returning. Cairo
    // goes first, as its font caches hold fontconfig objects.
    cairo_debug_reset_static_data();
    FcFini();
    return result;
}
