/*
 * Draws one ImageSpec with cairo and writes it as a PNG. renderImage finds the shape function by
 * name in a table, prepares a transparent surface with clip and transform, and hands the function
 * a Canvas. A shape builds a path on the cairo context and passes it to a paint helper, mostly
 * back to front, with its label or icon last. The current path is shared state: painting has to
 * use it up or clear it, or it would leak into the next piece. Scattered decorations take their
 * positions from a hash of the image name.
 */
#include "assetgen/Render.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A rectangle in pixels with x and y at its top left corner, used for the area a label or icon may
// fill.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

// What every shape function receives. It owns nothing: the context and the Look belong to the
// caller and must outlive the drawing call.
struct Canvas {
    cairo_t* cr;
    double w;
    double h;
    const Look& look;
    std::uint64_t seed;  // decorations are placed from the name, so a redraw gives the same picture

    [[nodiscard]] double side() const { return std::min(w, h); }
    // Without an explicit width the line is 1/28 of the shorter side, but at least 1.5 pixels: 280
    // pixels give 10, and anything under 42 gives 1.5.
    [[nodiscard]] double lineWidth() const { return look.line > 0 ? look.line : std::max(1.5, side() / 28.0); }
};

// Below 1 the colour is scaled towards black; from 1 up it is blended towards white by f - 1. A
// channel of 0.5 becomes 0.25 with f = 0.5 and 0.65 with f = 1.3. Factors of 2 and more give
// white, and alpha is kept.
Rgba shade(Rgba c, double f) {
    if (f < 1) return {c.r * f, c.g * f, c.b * f, c.a};
    double t = std::min(1.0, f - 1.0);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// Replaces the alpha rather than multiplying it, so a translucent colour can come out more opaque.
Rgba withAlpha(Rgba c, double a) { return {c.r, c.g, c.b, a}; }

void source(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Small deterministic generator for decoration placement.
struct Dice {
    std::uint64_t state;
    double next() {
        // Unsigned arithmetic wraps modulo 2^64, which the language defines, so the sequence is
        // the same on every platform.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the top 53 bits, as many as a double holds exactly, so the result lies in [0, 1)
        // and never rounds up to 1.
        return static_cast<double>((state >> 11) & ((1ull << 53) - 1)) / static_cast<double>(1ull << 53);
    }
    // Each call uses up one step of the sequence, so adding or reordering calls moves everything
    // placed after them.
    double range(double a, double b) { return a + (b - a) * next(); }
};

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Half the shorter side is the largest radius that fits; more would make the corner arcs
    // overlap. A negative radius becomes 0.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    // Starts apart from any current point, so cairo_arc draws no joining line and several
    // rectangles can share one path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale would give a matrix that cannot be inverted and put the context into its error
    // state, so an ellipse without area adds nothing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The path survives the restore, since it is not part of the saved state. Restoring before any
    // stroke keeps the line width even instead of stretching it with the ellipse.
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double r = (i % 2 == 0) ? outer : inner;
        // Starts at the top, as y grows downwards, and steps half a point at a time: 5 points give
        // 10 corners, 36 degrees apart, alternating outer and inner radius.
        double a = -kPi / 2 + turn + i * kPi / points;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Ignores noOutline, so a caller that must honour it has to test it before stroking.
Rgba outlineOf(const Canvas& c, Rgba base) { return c.look.outline ? *c.look.outline : shade(base, 0.55); }

// Fills the current path (a vertical gradient when fill2 is set), then strokes the outline.
void paintPath(const Canvas& c, Rgba fill, double top, double bottom, bool outline = true) {
    cairo_t* cr = c.cr;
    // An empty range such as 0, 0 is a way to ask for the flat fill even when fill2 is set.
    if (c.look.fill2 && bottom > top) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
        cairo_pattern_add_color_stop_rgba(p, 0, fill.r, fill.g, fill.b, fill.a);
        const Rgba& e = *c.look.fill2;
        cairo_pattern_add_color_stop_rgba(p, 1, e.r, e.g, e.b, e.a);
        cairo_set_source(cr, p);
        // The path is kept here because the outline below strokes the same path.
        cairo_fill_preserve(cr);
        // The context holds its own reference to the pattern, so ours can go as soon as the source
        // is set.
        cairo_pattern_destroy(p);
    } else {
        source(cr, fill);
        cairo_fill_preserve(cr);
    }
    if (outline && !c.look.noOutline) {
        source(cr, outlineOf(c, fill));
        cairo_set_line_width(cr, c.lineWidth());
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        // The fill above kept the path, so it is dropped here. Both branches leave an empty path
        // for the next piece.
        cairo_new_path(cr);
    }
}

// Compound shapes draw every piece's outline first and then every fill on top, so the pieces
// read as one silhouette with a single outer outline.
using Piece = std::function<void(cairo_t*)>;
void paintUnion(const Canvas& c, const std::vector<Piece>& pieces, Rgba fill) {
    // Each piece runs twice, so it may only add to the path and must restore any transform it
    // sets. Fills here are flat: fill2 is not used.
    cairo_t* cr = c.cr;
    if (!c.look.noOutline) {
        for (const auto& p : pieces) {
            p(cr);
            source(cr, outlineOf(c, fill));
            // A stroke lies half inside its path, and the fills cover that half. Doubling the
            // width leaves one full line width visible outside.
            cairo_set_line_width(cr, c.lineWidth() * 2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
    }
    for (const auto& p : pieces) {
        p(cr);
        source(cr, fill);
        cairo_fill(cr);
    }
}

// ---- labels ----------------------------------------------------------------------------

std::vector<std::string> splitLines(const std::string& s) {
    // Starts with one empty line, so the result is never empty and drawLabel can divide by the
    // line count. A trailing newline adds an empty last line.
    std::vector<std::string> out(1);
    for (char ch : s) {
        if (ch == '\n') out.emplace_back(); else out.back() += ch;
    }
    return out;
}

// Centres the lines in the box as outlined text. The outline is stroked first and the ink filled
// over it, so thick edges do not eat into the letters.
void drawLabel(const Canvas& c, const std::string& text, Box box, Rgba ink, Rgba edge) {
    if (text.empty() || box.w <= 1 || box.h <= 1) return;
    cairo_t* cr = c.cr;
    auto lines = splitLines(text);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // An explicit textSize is a fraction of the whole image's height, not of the box. Otherwise
    // the lines share the box: 100 pixels and two lines give a size of 39.
    double size = c.look.textSize > 0 ? c.look.textSize * c.h : box.h / static_cast<double>(lines.size()) * 0.78;
    cairo_set_font_size(cr, size);
    double widest = 0;
    for (const auto& l : lines) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, l.c_str(), &e);
        widest = std::max(widest, e.x_advance);
    }
    if (widest > box.w * 0.9) {
        // Text width grows about in step with font size, so one correction is enough. At size 40,
        // a widest line of 200 pixels in a box of 100 gives 40 * 90 / 200 = 18. An explicit
        // textSize is reduced in the same way.
        size *= box.w * 0.9 / widest;
        cairo_set_font_size(cr, size);
    }
    cairo_font_extents_t fe;
    // Measured after the last size change, because the baseline below needs the ascent and descent
    // of the final size.
    cairo_font_extents(cr, &fe);
    const double lineH = size * 1.1;
    const double total = lineH * static_cast<double>(lines.size());
    double y = box.y + (box.h - total) / 2;
    for (const auto& l : lines) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, l.c_str(), &e);
        double x = box.x + (box.w - e.x_advance) / 2;
        // Puts the middle of the ascent-to-descent span on the middle of the line: with ascent 30
        // and descent 10 the baseline lies 10 pixels below it.
        double baseline = y + lineH / 2 + (fe.ascent - fe.descent) / 2;
        cairo_new_path(cr);
        cairo_move_to(cr, x, baseline);
        cairo_text_path(cr, l.c_str());
        source(cr, edge);
        cairo_set_line_width(cr, std::max(1.5, size * 0.16));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        source(cr, ink);
        cairo_fill(cr);
        y += lineH;
    }
}

Rgba inkOf(const Canvas& c) { return c.look.ink ? *c.look.ink : Rgba{1, 1, 1, 1}; }

// Draws the Look's own label. With noOutline the edge is not dropped but becomes a translucent
// dark tone of the ink, which keeps the text readable on a similar fill.
void label(const Canvas& c, Box box) {
    Rgba ink = inkOf(c);
    Rgba edge = c.look.outline ? *c.look.outline : shade(c.look.fill, 0.45);
    if (c.look.noOutline) edge = withAlpha(shade(ink, 0.3), 0.6);
    drawLabel(c, c.look.label, box, ink, edge);
}

// ---- icons -----------------------------------------------------------------------------

void iconPath(cairo_t* cr, const std::string& icon, double x, double y, double s, int points) {
    // The icon fills a square of side s with its top left corner at x, y. This function only
    // builds the path; drawIcon colours it. A name that matches no branch leaves the path empty,
    // so nothing is drawn.
    const double cx = x + s / 2, cy = y + s / 2;
    if (icon == "gear") {
        // Four points or fewer fall back to eight teeth.
        int teeth = points > 4 ? points : 8;
        cairo_new_sub_path(cr);
        for (int i = 0; i < teeth * 4; ++i) {
            double a = i * 2 * kPi / (teeth * 4);
            // Four corners make one tooth: two on the outer radius and two on the inner. Eight
            // teeth take 32 corners, 11.25 degrees apart.
            double r = (i % 4 == 1 || i % 4 == 2) ? s * 0.48 : s * 0.36;
            double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
            if (i == 0) cairo_move_to(cr, px, py); else cairo_line_to(cr, px, py);
        }
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, cx, cy, s * 0.15, 2 * kPi, 0);
        cairo_close_path(cr);
    } else if (icon == "home") {
        cairo_move_to(cr, cx, y + s * 0.06);
        cairo_line_to(cr, x + s * 0.96, y + s * 0.5);
        cairo_line_to(cr, x + s * 0.82, y + s * 0.5);
        cairo_line_to(cr, x + s * 0.82, y + s * 0.92);
        cairo_line_to(cr, x + s * 0.6, y + s * 0.92);
        cairo_line_to(cr, x + s * 0.6, y + s * 0.66);
        cairo_line_to(cr, x + s * 0.4, y + s * 0.66);
        cairo_line_to(cr, x + s * 0.4, y + s * 0.92);
        cairo_line_to(cr, x + s * 0.18, y + s * 0.92);
        cairo_line_to(cr, x + s * 0.18, y + s * 0.5);
        cairo_line_to(cr, x + s * 0.04, y + s * 0.5);
        cairo_close_path(cr);
    } else if (icon == "music" || icon == "music-off") {
        // Heads, stems and beam overlap. They all run the same way round, so the winding rule
        // fills the overlaps instead of cutting them out.
        ellipsePath(cr, x + s * 0.28, y + s * 0.76, s * 0.16, s * 0.12);
        ellipsePath(cr, x + s * 0.74, y + s * 0.68, s * 0.16, s * 0.12);
        cairo_rectangle(cr, x + s * 0.36, y + s * 0.2, s * 0.08, s * 0.56);
        cairo_rectangle(cr, x + s * 0.82, y + s * 0.12, s * 0.08, s * 0.56);
        cairo_move_to(cr, x + s * 0.36, y + s * 0.2);
        cairo_line_to(cr, x + s * 0.9, y + s * 0.08);
        cairo_line_to(cr, x + s * 0.9, y + s * 0.24);
        cairo_line_to(cr, x + s * 0.36, y + s * 0.36);
        cairo_close_path(cr);
    } else if (icon == "arrow-right" || icon == "arrow-left") {
        bool right = icon == "arrow-right";
        // Mirrors the fraction for the left arrow, so one list of points serves both: the tip at
        // 0.94 moves to 0.06.
        auto X = [&](double f) { return right ? x + s * f : x + s * (1 - f); };
        cairo_move_to(cr, X(0.08), y + s * 0.36);
        cairo_line_to(cr, X(0.52), y + s * 0.36);
        cairo_line_to(cr, X(0.52), y + s * 0.12);
        cairo_line_to(cr, X(0.94), y + s * 0.5);
        cairo_line_to(cr, X(0.52), y + s * 0.88);
        cairo_line_to(cr, X(0.52), y + s * 0.64);
        cairo_line_to(cr, X(0.08), y + s * 0.64);
        cairo_close_path(cr);
    } else if (icon == "play") {
        cairo_move_to(cr, x + s * 0.22, y + s * 0.1);
        cairo_line_to(cr, x + s * 0.9, y + s * 0.5);
        cairo_line_to(cr, x + s * 0.22, y + s * 0.9);
        cairo_close_path(cr);
    } else if (icon == "star") {
        // A five-pointed star reaches less far below its centre than above it. Moved down by 0.04,
        // it spans about 0.04 to 0.94 of the square.
        starPath(cr, cx, cy + s * 0.04, s * 0.5, s * 0.22, 5, 0);
    } else if (icon == "heart") {
        cairo_move_to(cr, cx, y + s * 0.92);
        cairo_curve_to(cr, x - s * 0.1, y + s * 0.5, x + s * 0.1, y + s * 0.02, cx, y + s * 0.28);
        cairo_curve_to(cr, x + s * 0.9, y + s * 0.02, x + s * 1.1, y + s * 0.5, cx, y + s * 0.92);
        cairo_close_path(cr);
    } else if (icon == "share") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + s * 0.76, y + s * 0.2, s * 0.15, 0, 2 * kPi);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + s * 0.24, y + s * 0.5, s * 0.15, 0, 2 * kPi);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + s * 0.76, y + s * 0.8, s * 0.15, 0, 2 * kPi);
        // the two links, as thin quads so they fill like everything else
        auto link = [&](double x0, double y0, double x1, double y1) {
            double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy), t = s * 0.05;
            double nx = -dy / len * t, ny = dx / len * t;
            cairo_move_to(cr, x0 + nx, y0 + ny);
            cairo_line_to(cr, x1 + nx, y1 + ny);
            cairo_line_to(cr, x1 - nx, y1 - ny);
            cairo_line_to(cr, x0 - nx, y0 - ny);
            cairo_close_path(cr);
        };
        link(x + s * 0.24, y + s * 0.5, x + s * 0.76, y + s * 0.2);
        link(x + s * 0.24, y + s * 0.5, x + s * 0.76, y + s * 0.8);
    } else if (icon == "plus") {
        // Both bars run the same way round, so their crossing stays filled under the winding rule.
        cairo_rectangle(cr, x + s * 0.38, y + s * 0.1, s * 0.24, s * 0.8);
        cairo_rectangle(cr, x + s * 0.1, y + s * 0.38, s * 0.8, s * 0.24);
    } else if (icon == "check") {
        cairo_move_to(cr, x + s * 0.06, y + s * 0.52);
        cairo_line_to(cr, x + s * 0.2, y + s * 0.38);
        cairo_line_to(cr, x + s * 0.4, y + s * 0.58);
        cairo_line_to(cr, x + s * 0.8, y + s * 0.14);
        cairo_line_to(cr, x + s * 0.94, y + s * 0.28);
        cairo_line_to(cr, x + s * 0.4, y + s * 0.86);
        cairo_close_path(cr);
    } else if (icon == "games") {
        for (int i = 0; i < 4; ++i) {
            // i % 2 picks the column and i / 2 the row. Tile 3 starts at 0.54 both ways and ends
            // at 0.92, the same margin as the 0.08 at the start.
            roundedRect(cr, x + s * (0.08 + 0.46 * (i % 2)), y + s * (0.08 + 0.46 * (i / 2)), s * 0.38, s * 0.38, s * 0.08);
        }
    } else if (icon == "shield") {
        cairo_move_to(cr, cx, y + s * 0.04);
        cairo_line_to(cr, x + s * 0.88, y + s * 0.2);
        cairo_curve_to(cr, x + s * 0.88, y + s * 0.6, x + s * 0.7, y + s * 0.84, cx, y + s * 0.96);
        cairo_curve_to(cr, x + s * 0.3, y + s * 0.84, x + s * 0.12, y + s * 0.6, x + s * 0.12, y + s * 0.2);
        cairo_close_path(cr);
    }
}

// Strokes the edge, then fills the ink over its inner half. The save and restore keep the fill
// rule, line settings and round caps from reaching later drawing. Squares of 2 pixels or less are
// skipped.
void drawIcon(const Canvas& c, const std::string& icon, double x, double y, double s, Rgba ink, Rgba edge) {
    if (icon.empty() || s <= 2) return;
    cairo_t* cr = c.cr;
    cairo_save(cr);
    // the gear's hole is a second sub-path; every other icon is a union of pieces
    cairo_set_fill_rule(cr, icon == "gear" ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    iconPath(cr, icon, x, y, s, c.look.points);
    source(cr, edge);
    cairo_set_line_width(cr, std::max(1.5, s * 0.1));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    source(cr, ink);
    cairo_fill(cr);
    // The slash is one line stroked twice: a wide stroke in the edge colour, kept for a narrower
    // red one on top, which leaves a rim on both sides.
    if (icon == "music-off") {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, x + s * 0.08, y + s * 0.08);
        cairo_line_to(cr, x + s * 0.92, y + s * 0.92);
        source(cr, edge);
        cairo_set_line_width(cr, s * 0.2);
        cairo_stroke_preserve(cr);
        source(cr, {0.9, 0.12, 0.12, 1});
        cairo_set_line_width(cr, s * 0.11);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Icon and label share a face: side by side on wide faces, stacked on square ones.
void iconAndLabel(const Canvas& c, Box face) {
    Rgba ink = inkOf(c);
    Rgba edge = c.look.outline ? *c.look.outline : shade(c.look.fill, 0.45);
    const bool hasIcon = !c.look.icon.empty(), hasLabel = !c.look.label.empty();
    if (hasIcon && hasLabel) {
        // A face of 200 by 100 counts as wide, since 200 > 160: the icon takes 80 pixels starting
        // at 10, and the label runs from 100 to 195.
        if (face.w > face.h * 1.6) {
            double s = face.h * 0.8;
            drawIcon(c, c.look.icon, face.x + face.h * 0.1, face.y + (face.h - s) / 2, s, ink, edge);
            label(c, {face.x + face.h, face.y, face.w - face.h * 1.05, face.h});
        } else {
            // The icon takes the upper half and the label the band from 0.58 to 0.96 of the
            // height, so they do not overlap.
            double s = face.h * 0.5;
            drawIcon(c, c.look.icon, face.x + (face.w - s) / 2, face.y + face.h * 0.06, s, ink, edge);
            label(c, {face.x, face.y + face.h * 0.58, face.w, face.h * 0.38});
        }
    } else if (hasIcon) {
        // With no label to make room for, the icon grows to about two thirds of the shorter side
        // and sits in the middle.
        double s = std::min(face.w, face.h) * 0.66;
        drawIcon(c, c.look.icon, face.x + (face.w - s) / 2, face.y + (face.h - s) / 2, s, ink, edge);
    } else if (hasLabel) {
        label(c, face);
    }
}

// ---- shapes ----------------------------------------------------------------------------
// Each shape draws itself and its own label; a shape returns nothing and never fails.

void shapeNone(const Canvas&) {}

void shapeRect(const Canvas& c) {
    cairo_rectangle(c.cr, 0, 0, c.w, c.h);
    // The rectangle fills the image edge to edge. An outline appears only when one is given,
    // unlike other shapes, which fall back to a darker fill; its outer half falls outside the
    // image.
    paintPath(c, c.look.fill, 0, c.h, c.look.outline.has_value());
    iconAndLabel(c, {0, 0, c.w, c.h});
}

void shapeRoundrect(const Canvas& c) {
    // Half a line width plus half a pixel keeps the whole stroke inside the image: a 4 pixel line
    // gives an inset of 2.5, and the stroke starts at 0.5.
    double m = c.lineWidth() / 2 + 0.5;
    double r = c.look.radius >= 0 ? c.look.radius : c.side() / 5;
    roundedRect(c.cr, m, m, c.w - 2 * m, c.h - 2 * m, r);
    paintPath(c, c.look.fill, 0, c.h);
    iconAndLabel(c, {m, m, c.w - 2 * m, c.h - 2 * m});
}

void shapeEllipse(const Canvas& c, bool round) {
    double m = c.lineWidth() / 2 + 0.5;
    // The circle takes both radii from the shorter side, so it stays round and centred in an image
    // that is not square.
    double rx = (round ? c.side() : c.w) / 2 - m, ry = (round ? c.side() : c.h) / 2 - m;
    ellipsePath(c.cr, c.w / 2, c.h / 2, rx, ry);
    paintPath(c, c.look.fill, c.h / 2 - ry, c.h / 2 + ry);
    iconAndLabel(c, {c.w / 2 - rx * 0.75, c.h / 2 - ry * 0.75, rx * 1.5, ry * 1.5});
}

void shapeRing(const Canvas& c) {
    cairo_t* cr = c.cr;
    // Here the Look's line is the thickness of the ring itself, not of its outline.
    double t = c.look.line > 0 ? c.look.line : c.side() / 7;
    // The outline stroke is t + 2 wide and centred on r, so its outer edge lands exactly on side /
    // 2.
    double r = c.side() / 2 - t / 2 - 1;
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.w / 2, c.h / 2, r, 0, 2 * kPi);
    if (!c.look.noOutline) {
        source(cr, outlineOf(c, c.look.fill));
        cairo_set_line_width(cr, t + 2);
        cairo_stroke_preserve(cr);
    }
    source(cr, c.look.fill);
    // The coloured band lies inside the wider outline stroke. With t = 10 the outline is 12 wide
    // and the band 7, leaving a rim of 2.5 on each side; without an outline the band takes the
    // full 10.
    cairo_set_line_width(cr, t * (c.look.noOutline ? 1.0 : 0.7));
    cairo_stroke(cr);
    label(c, {c.w / 2 - r * 0.7, c.h / 2 - r * 0.7, r * 1.4, r * 1.4});
}

void shapeStar(const Canvas& c, double innerRatio) {
    double m = c.lineWidth() + 1;
    double r = c.side() / 2 - m;
    // A star with thick arms is moved down slightly, because its lower points reach less far from
    // the centre than the top one.
    starPath(c.cr, c.w / 2, c.h / 2 + (innerRatio > 0.3 ? r * 0.06 : 0), r, r * innerRatio, c.look.points, 0);
    paintPath(c, c.look.fill, c.h / 2 - r, c.h / 2 + r);
    label(c, {c.w / 2 - r * 0.45, c.h / 2 - r * 0.35, r * 0.9, r * 0.8});
}

// A soft round halo with a thin star over it, drawn without outline or label.
void shapeSparkle(const Canvas& c) {
    cairo_t* cr = c.cr;
    double r = c.side() / 2 - 1;
    cairo_pattern_t* p = cairo_pattern_create_radial(c.w / 2, c.h / 2, 0, c.w / 2, c.h / 2, r);
    const Rgba f = c.look.fill;
    cairo_pattern_add_color_stop_rgba(p, 0, f.r, f.g, f.b, f.a * 0.7);
    // Fully transparent at half the radius. The last stop also holds beyond it, so painting the
    // whole surface below leaves the rest clear.
    cairo_pattern_add_color_stop_rgba(p, 0.5, f.r, f.g, f.b, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // 5 is the Look's default and is read as "not set", which gives four rays.
    starPath(cr, c.w / 2, c.h / 2, r, r * 0.16, c.look.points == 5 ? 4 : c.look.points, 0);
    source(cr, f);
    cairo_fill(cr);
}

void shapeArrow(const Canvas& c, int dir) {  // 0 right, 1 left, 2 up, 3 down
    cairo_t* cr = c.cr;
    cairo_save(cr);
    double w = c.w, h = c.h;
    // Draw as a right arrow in a frame turned to the direction.
    cairo_translate(cr, c.w / 2, c.h / 2);
    if (dir == 1) cairo_scale(cr, -1, 1);
    // A quarter turn swaps the frame's sides: in a 40 by 100 image an up arrow is drawn as a right
    // arrow 100 long and 40 high.
    if (dir == 2) { cairo_rotate(cr, -kPi / 2); std::swap(w, h); }
    if (dir == 3) { cairo_rotate(cr, kPi / 2); std::swap(w, h); }
    cairo_translate(cr, -w / 2, -h / 2);
    double m = c.lineWidth() + 1;
    // Compared in the turned frame, so the test is about height across the arrow's direction, not
    // about the image's own proportions.
    if (h > w * 1.3) {
        // tall and narrow: a chevron reads better than a block arrow
        cairo_move_to(cr, m, m);
        cairo_line_to(cr, w - m, h / 2);
        cairo_line_to(cr, m, h - m);
        cairo_line_to(cr, w * 0.35, h / 2);
        cairo_close_path(cr);
    } else {
        cairo_move_to(cr, m, h * 0.32);
        cairo_line_to(cr, w * 0.55, h * 0.32);
        cairo_line_to(cr, w * 0.55, m);
        cairo_line_to(cr, w - m, h / 2);
        cairo_line_to(cr, w * 0.55, h - m);
        cairo_line_to(cr, w * 0.55, h * 0.68);
        cairo_line_to(cr, m, h * 0.68);
        cairo_close_path(cr);
    }
    paintPath(c, c.look.fill, 0, h);
    // The label comes after the restore, or it would be turned or mirrored with the arrow.
    cairo_restore(cr);
    label(c, {c.w * 0.08, c.h * 0.34, c.w * 0.55, c.h * 0.32});
}

void shapeButton(const Canvas& c, bool round) {
    cairo_t* cr = c.cr;
    const double m = c.lineWidth() / 2 + 0.5;
    const double w = c.w - 2 * m, h = c.h - 2 * m;
    // The body is drawn twice at height h - lip: once moved down by lip in a dark shade, then in
    // place. With h = 100 the face is 93 high and 7 pixels of the dark copy show below.
    const double lip = h * 0.07;  // the darker underside that makes it look pressable
    const double r = c.look.radius >= 0 ? c.look.radius : std::min(w, h) * 0.3;
    auto body = [&](double dy, double shrink) {
        if (round) ellipsePath(cr, c.w / 2, m + (h - lip) / 2 + dy, w / 2 - shrink, (h - lip) / 2 - shrink);
        else roundedRect(cr, m + shrink, m + dy + shrink, w - 2 * shrink, h - lip - 2 * shrink, r);
    };
    const Rgba f = c.look.fill;
    body(lip, 0);
    paintPath(c, shade(f, 0.68), 0, c.h);
    body(0, 0);
    {
        // Painted here instead of through paintPath because this gradient starts from a lightened
        // fill and is used even when fill2 is not set.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, m, 0, m + h - lip);
        Rgba top = shade(f, 1.3), bottom = c.look.fill2 ? *c.look.fill2 : f;
        cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
        cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        if (!c.look.noOutline) {
            source(cr, outlineOf(c, f));
            cairo_set_line_width(cr, c.lineWidth());
            cairo_stroke(cr);
        } else {
            cairo_new_path(cr);
        }
    }
    // gloss
    if (round) ellipsePath(cr, c.w / 2, m + (h - lip) * 0.3, w * 0.36, (h - lip) * 0.18);
    else roundedRect(cr, m + w * 0.08, m + (h - lip) * 0.08, w * 0.84, (h - lip) * 0.36, r * 0.6);
    // The translucent highlight goes on after the outline and before icon and label, so it
    // lightens the face but not the text.
    source(cr, {1, 1, 1, 0.3});
    cairo_fill(cr);
    // The area kept free for icon and label. The round button uses a smaller one, since a
    // full-width box would run past the curve.
    Box face = round ? Box{c.w / 2 - w * 0.36, m + (h - lip) * 0.14, w * 0.72, (h - lip) * 0.72}
                     : Box{m + w * 0.05, m + (h - lip) * 0.1, w * 0.9, (h - lip) * 0.8};
    iconAndLabel(c, face);
}

void shapeText(const Canvas& c) {
    // The fill colours the letters when no ink is given; other labels fall back to white instead.
    Rgba ink = c.look.ink ? *c.look.ink : c.look.fill;
    Rgba edge = c.look.outline ? *c.look.outline : shade(ink, 0.4);
    // Zero alpha makes the edge stroke invisible, so drawLabel needs no separate case for text
    // without an outline.
    if (c.look.noOutline) edge = withAlpha(ink, 0);
    drawLabel(c, c.look.label, {2, 2, c.w - 4, c.h - 4}, ink, edge);
}

void shapeBanner(const Canvas& c) {
    cairo_t* cr = c.cr;
    const Rgba f = c.look.fill;
    // The tails default to a darker fill, which makes them look as if they lie behind the band.
    const Rgba tail = c.look.accent ? *c.look.accent : shade(f, 0.72);
    const double m = c.lineWidth() + 1;
    const double bw = c.w * 0.86, bh = c.h * 0.62;
    const double bx = (c.w - bw) / 2, by = c.h * 0.12;
    // ribbon ends behind the main band
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the left tail and 1 the right. Each runs 10% of the width under the band,
        // which is drawn later and hides the inner end.
        double x0 = side == 0 ? m : c.w - m, xin = side == 0 ? bx + c.w * 0.1 : bx + bw - c.w * 0.1;
        cairo_move_to(cr, x0, by + bh * 0.3);
        cairo_line_to(cr, xin, by + bh * 0.3);
        cairo_line_to(cr, xin, c.h - m);
        cairo_line_to(cr, x0, c.h - m);
        // Pulls the middle of the outer edge inwards by 5% of the width, which cuts the V-shaped
        // notch of the ribbon.
        cairo_line_to(cr, x0 + (side == 0 ? 1 : -1) * c.w * 0.05, by + bh * 0.3 + (c.h - m - by - bh * 0.3) / 2);
        cairo_close_path(cr);
        paintPath(c, tail, 0, c.h);
    }
    roundedRect(cr, bx, by, bw, bh, bh * 0.2);
    paintPath(c, f, by, by + bh);
    roundedRect(cr, bx + bw * 0.03, by + bh * 0.08, bw * 0.94, bh * 0.3, bh * 0.12);
    source(cr, {1, 1, 1, 0.25});
    cairo_fill(cr);
    label(c, {bx + bw * 0.04, by + bh * 0.06, bw * 0.92, bh * 0.88});
}

void shapeHand(const Canvas& c) {
    const double w = c.w, h = c.h;
    // The lambdas capture w and h by reference, which works because paintUnion runs them before
    // this function returns.
    std::vector<Piece> pieces = {
        [&](cairo_t* cr) { roundedRect(cr, w * 0.18, h * 0.44, w * 0.66, h * 0.44, w * 0.2); },   // palm
        [&](cairo_t* cr) { roundedRect(cr, w * 0.26, h * 0.04, w * 0.2, h * 0.58, w * 0.1); },    // index finger
        [&](cairo_t* cr) { roundedRect(cr, w * 0.45, h * 0.38, w * 0.16, h * 0.2, w * 0.08); },   // folded fingers
        [&](cairo_t* cr) { roundedRect(cr, w * 0.58, h * 0.41, w * 0.15, h * 0.19, w * 0.075); },
        [&](cairo_t* cr) { roundedRect(cr, w * 0.7, h * 0.45, w * 0.14, h * 0.18, w * 0.07); },
        [&](cairo_t* cr) {  // thumb, tilted
            // Corners are transformed as they are added, so the tilt stays in the path after the
            // restore. Without the restore the turn would carry over to the next piece and to the
            // second pass.
            cairo_save(cr);
            cairo_translate(cr, w * 0.2, h * 0.62);
            cairo_rotate(cr, -0.6);
            roundedRect(cr, -w * 0.18, -h * 0.06, w * 0.32, h * 0.13, h * 0.06);
            cairo_restore(cr);
        },
    };
    const Rgba skin = c.look.fill;
    paintUnion(c, pieces, skin);
    cairo_t* cr = c.cr;
    // cuff and a nail make it read as a hand at a glance
    const Rgba cuff = c.look.accent ? *c.look.accent : Rgba{0.25, 0.55, 0.95, 1};
    // Drawn after the union, so the cuff covers the lower edge of the palm and its outline.
    roundedRect(cr, w * 0.22, h * 0.84, w * 0.58, h * 0.14, w * 0.04);
    paintPath(c, cuff, h * 0.84, h * 0.98);
    roundedRect(cr, w * 0.3, h * 0.06, w * 0.12, h * 0.08, w * 0.05);
    source(cr, shade(skin, 1.4));
    cairo_fill(cr);
    source(cr, outlineOf(c, skin));
    cairo_set_line_width(cr, c.lineWidth() * 0.7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Two short lines mark the gaps between the folded fingers, which the union has merged into
    // one area.
    for (double fx : {0.58, 0.71}) {
        cairo_move_to(cr, w * fx, h * 0.46);
        cairo_line_to(cr, w * fx, h * 0.55);
    }
    cairo_stroke(cr);
    label(c, {w * 0.2, h * 0.62, w * 0.62, h * 0.2});
}

// The box's hatch and awning, shared by the truck and its front so the two line up.
void awning(const Canvas& c, Rgba body) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h;
    const Rgba stripe = c.look.accent ? *c.look.accent : Rgba{1, 1, 1, 1};
    const int stripes = 7;
    // These fractions span 0.04 to 0.66 of the width. The truck and its front both call this
    // function, so images of equal size get the awning in the same place.
    const double ax = w * 0.04, aw = w * 0.62, ay = h * 0.16, ah = h * 0.12;
    for (int i = 0; i < stripes; ++i) {
        double sx = ax + aw * i / stripes, sw = aw / stripes;
        cairo_move_to(cr, sx, ay);
        cairo_line_to(cr, sx + sw, ay);
        cairo_line_to(cr, sx + sw, ay + ah);
        cairo_arc_negative(cr, sx + sw / 2, ay + ah, sw / 2, 0, kPi);
        cairo_close_path(cr);
        // Even stripes take the accent and odd ones a lighter body colour. With seven stripes both
        // ends have the accent.
        paintPath(c, i % 2 == 0 ? stripe : shade(body, 1.35), ay, ay + ah + sw / 2);
    }
}

void shapeTruck(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h, m = c.lineWidth() + 1;
    const Rgba body = c.look.fill;
    // driver's cab on the right (the strip drives them left to right)
    roundedRect(cr, w * 0.66, h * 0.36, w * 0.34 - m, h * 0.56 - m, w * 0.06);
    paintPath(c, shade(body, 0.85), h * 0.36, h * 0.92);
    roundedRect(cr, w * 0.72, h * 0.42, w * 0.22, h * 0.2, w * 0.03);
    paintPath(c, {0.7, 0.9, 1, 1}, h * 0.42, h * 0.62);
    // the box with its serving hatch
    roundedRect(cr, m, h * 0.1, w * 0.7, h * 0.82 - m, w * 0.05);
    paintPath(c, body, h * 0.1, h * 0.92);
    roundedRect(cr, w * 0.07, h * 0.3, w * 0.56, h * 0.3, w * 0.02);
    paintPath(c, {1, 0.96, 0.85, 1}, h * 0.3, h * 0.6);
    awning(c, body);
    // bumper
    roundedRect(cr, m, h * 0.86, w - 2 * m, h * 0.08, h * 0.03);
    paintPath(c, {0.35, 0.35, 0.4, 1}, h * 0.86, h * 0.94);
    label(c, {w * 0.06, h * 0.62, w * 0.58, h * 0.22});
}

// Drawn over the cargo: the hatch's counter and the awning, so the goods stand inside.
void shapeTruckFront(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h;
    const Rgba body = c.look.fill;
    // Spans 0.56 to 0.62 of the height, across the lower edge of the truck's hatch at 0.6. The
    // rest of this image stays transparent, so whatever lies behind shows through.
    roundedRect(cr, w * 0.05, h * 0.56, w * 0.6, h * 0.06, h * 0.02);
    paintPath(c, shade(body, 1.25), h * 0.56, h * 0.62);
    awning(c, body);
}

void shapeFrame(const Canvas& c) {
    cairo_t* cr = c.cr;
    // The Look's line means the width of the frame's bars here. The outline gets its own width
    // below, a sixth of it but at least 1.5.
    const double t = c.look.line > 0 ? c.look.line : c.side() / 9;
    const double r = c.look.radius >= 0 ? c.look.radius : c.side() / 8;
    cairo_save(cr);
    // Two nested rectangles under the even-odd rule leave the middle empty. The restore at the end
    // brings back the earlier rule for later shapes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, 1, 1, c.w - 2, c.h - 2, r);
    roundedRect(cr, t, t, c.w - 2 * t, c.h - 2 * t, std::max(0.0, r - t / 2));
    source(cr, c.look.fill);
    cairo_fill_preserve(cr);
    if (!c.look.noOutline) {
        source(cr, outlineOf(c, c.look.fill));
        cairo_set_line_width(cr, std::max(1.5, t / 6));
        cairo_stroke(cr);
    } else {
        cairo_new_path(cr);
    }
    cairo_restore(cr);
    // The label goes into the bottom bar, as the middle of the frame is open.
    label(c, {t, c.h - t * 0.95, c.w - 2 * t, t * 0.9});
}

void scoop(const Canvas& c, double cx, double cy, double r, Rgba cream) {
    cairo_t* cr = c.cr;
    // a round scoop with a wavy drip edge
    cairo_new_sub_path(cr);
    // Goes over the top from just below the left side to just below the right, about 198 degrees.
    cairo_arc(cr, cx, cy, r, kPi * 0.95, kPi * 2.05);
    const int drips = 5;
    for (int i = drips; i >= 0; --i) {
        // Runs from right to left, because the arc ended on the right: i = 5 is the right edge and
        // i = 0 the left. Odd steps hang down to 0.6 r and even ones to 0.35 r, which makes the
        // drips.
        double px = cx - r + 2 * r * i / drips;
        double py = cy + r * (i % 2 == 0 ? 0.35 : 0.6);
        cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
    paintPath(c, cream, cy - r, cy + r * 0.6);
    ellipsePath(cr, cx - r * 0.35, cy - r * 0.4, r * 0.22, r * 0.14);
    source(cr, {1, 1, 1, 0.45});
    cairo_fill(cr);
}

// Draws crossing diagonals inside the current path. It uses the path up, so a caller that still
// needs it must build it again.
void waffle(const Canvas& c, Rgba colour) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    // The path becomes the clip and is kept, so the next line has to clear it or its edge would be
    // stroked with the grid. The restore removes the clip.
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    source(cr, shade(colour, 0.7));
    cairo_set_line_width(cr, std::max(1.0, c.side() / 60));
    // Each line moves h to the right over the full height, so the first must start at -h to cover
    // the left corner. At 90 by 90 the lines start every 10 pixels from -90.
    for (double d = -c.h; d < c.w + c.h; d += c.side() / 9) {
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + c.h, c.h);
        cairo_move_to(cr, d, c.h);
        cairo_line_to(cr, d + c.h, 0);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void shapeCone(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h, m = c.lineWidth() + 1;
    const Rgba cream = c.look.fill;
    const Rgba coneColour = c.look.accent ? *c.look.accent : Rgba{0.85, 0.6, 0.32, 1};
    const double top = h * 0.42, halfTop = std::min(w * 0.4, h * 0.3);
    auto conePath = [&] {
        cairo_move_to(cr, w / 2 - halfTop, top);
        cairo_line_to(cr, w / 2 + halfTop, top);
        cairo_line_to(cr, w / 2, h - m);
        cairo_close_path(cr);
    };
    // The path is built three times, because painting and the waffle each use it up.
    conePath();
    paintPath(c, coneColour, top, h);
    conePath();
    waffle(c, coneColour);
    cairo_new_path(cr);
    conePath();
    // Stroked a second time, because the waffle lines were drawn over the inner half of the first
    // outline.
    if (!c.look.noOutline) {
        source(cr, outlineOf(c, coneColour));
        cairo_set_line_width(cr, c.lineWidth());
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    const double r = std::min(halfTop * 1.1, top - m);
    // A fully transparent fill gives an empty cone. The scoop comes last, so its drips hang over
    // the rim.
    if (cream.a > 0) scoop(c, w / 2, top - r * 0.2, r, cream);
    label(c, {w * 0.1, top + (h - top) * 0.05, w * 0.8, (h - top) * 0.35});
}

// A bare wafer cone filling its image: the rim along the top edge, the tip at the bottom, so a
// scoop set on the image's top edge sits on the rim.
void shapeWafer(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h, m = c.lineWidth() + 1;
    const Rgba coneColour = c.look.accent ? *c.look.accent : c.look.fill;
    auto conePath = [&] {
        cairo_move_to(cr, m, m);
        cairo_line_to(cr, w - m, m);
        cairo_line_to(cr, w / 2, h - m);
        cairo_close_path(cr);
    };
    // The order is that of shapeCone: fill, grid, then the outline again over the ends of the grid
    // lines.
    conePath();
    paintPath(c, coneColour, 0, h);
    conePath();
    waffle(c, coneColour);
    cairo_new_path(cr);
    conePath();
    if (!c.look.noOutline) {
        source(cr, outlineOf(c, coneColour));
        cairo_set_line_width(cr, c.lineWidth());
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    label(c, {w * 0.2, h * 0.1, w * 0.6, h * 0.2});
}

void shapePopsicle(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h, m = c.lineWidth() + 1;
    const Rgba wood = c.look.accent ? *c.look.accent : Rgba{0.9, 0.74, 0.5, 1};
    // The stick starts at 0.6 of the height and the bar reaches down to 0.74, so the bar, painted
    // second, hides the top of the stick.
    roundedRect(cr, w * 0.4, h * 0.6, w * 0.2, h * 0.4 - m, w * 0.1);
    paintPath(c, wood, h * 0.6, h);
    const double bx = w * 0.12, bw = w * 0.76, by = m, bh = h * 0.74 - m;
    cairo_new_sub_path(cr);
    // A half circle as wide as the bar forms the top. The lower corners have a much smaller
    // radius, 12% of the width, and cairo_arc adds the straight sides between them.
    cairo_arc(cr, bx + bw / 2, by + bw / 2, bw / 2, kPi, 2 * kPi);
    cairo_line_to(cr, bx + bw, by + bh - bw * 0.12);
    cairo_arc(cr, bx + bw - bw * 0.12, by + bh - bw * 0.12, bw * 0.12, 0, kPi / 2);
    cairo_arc(cr, bx + bw * 0.12, by + bh - bw * 0.12, bw * 0.12, kPi / 2, kPi);
    cairo_close_path(cr);
    paintPath(c, c.look.fill, by, by + bh);
    roundedRect(cr, bx + bw * 0.14, by + bw * 0.3, bw * 0.12, bh * 0.5, bw * 0.06);
    source(cr, {1, 1, 1, 0.4});
    cairo_fill(cr);
    label(c, {bx + bw * 0.1, by + bh * 0.35, bw * 0.8, bh * 0.4});
}

void shapeFish(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h, m = c.lineWidth() + 1;
    const Rgba fish = c.look.fill;
    const Rgba cream = c.look.accent ? *c.look.accent : Rgba{1, 0.7, 0.8, 1};
    const double cy = h * 0.62;
    // The tail's tip at 0.72 of the width lies under the body, which reaches 0.8 and is painted
    // afterwards, so the two join without a gap.
    cairo_move_to(cr, w * 0.72, cy);
    cairo_line_to(cr, w - m, cy - h * 0.22);
    cairo_line_to(cr, w - m, cy + h * 0.22);
    cairo_close_path(cr);
    paintPath(c, shade(fish, 0.9), cy - h * 0.22, cy + h * 0.22);
    ellipsePath(cr, w * 0.42, cy, w * 0.38, h * 0.3);
    paintPath(c, fish, cy - h * 0.3, cy + h * 0.3);
    // paintPath used up the body's path, and the waffle needs it again as its clip.
    ellipsePath(cr, w * 0.42, cy, w * 0.38, h * 0.3);
    waffle(c, fish);
    cairo_new_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w * 0.2, cy - h * 0.06, h * 0.06, 0, 2 * kPi);
    // The empty range 0, 0 keeps the eye plain white even when the Look has a gradient.
    paintPath(c, {1, 1, 1, 1}, 0, 0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w * 0.2, cy - h * 0.06, h * 0.03, 0, 2 * kPi);
    source(cr, {0, 0, 0, 1});
    cairo_fill(cr);
    // soft-serve swirl in the fish's open mouth
    for (int i = 0; i < 3; ++i) {
        // Each blob is smaller and sits 0.12 h higher than the last. With h = 100 the radii are
        // 17, 13.5 and 10, and each one overlaps the one before.
        double r = h * (0.17 - 0.035 * i);
        ellipsePath(cr, w * 0.36, cy - h * 0.28 - i * h * 0.12, r * 1.4, r);
        paintPath(c, cream, 0, h);
    }
    label(c, {w * 0.1, cy - h * 0.05, w * 0.6, h * 0.25});
}

void shapeTub(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h, m = c.lineWidth() + 1;
    const Rgba box = c.look.fill;
    const Rgba cream = c.look.accent ? *c.look.accent : Rgba{1, 0.75, 0.85, 1};
    const double top = h * 0.42;
    for (int i = 0; i < 3; ++i) {
        double r = w * 0.18;
        // The middle scoop sits higher, and below it gets a lighter shade. The tub is painted
        // afterwards and hides the lower part of all three.
        double cx = w * (0.3 + 0.2 * i), cy = top - r * (i == 1 ? 0.55 : 0.1);
        ellipsePath(cr, cx, cy, r, r * 0.9);
        paintPath(c, i == 1 ? shade(cream, 1.2) : cream, cy - r, cy + r);
    }
    cairo_move_to(cr, w * 0.08, top);
    cairo_line_to(cr, w * 0.92, top);
    cairo_line_to(cr, w * 0.8, h - m);
    cairo_line_to(cr, w * 0.2, h - m);
    cairo_close_path(cr);
    paintPath(c, box, top, h);
    cairo_rectangle(cr, w * 0.12, top + (h - top) * 0.3, w * 0.76, (h - top) * 0.2);
    source(cr, withAlpha({1, 1, 1, 1}, 0.5));
    cairo_fill(cr);
    label(c, {w * 0.2, top + (h - top) * 0.55, w * 0.6, (h - top) * 0.35});
}

void shapeWatermelon(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h, m = c.lineWidth() + 1;
    const Rgba flesh = c.look.fill;
    const Rgba rind = c.look.accent ? *c.look.accent : Rgba{0.18, 0.55, 0.22, 1};
    // The largest half disc that fits both half the width and the height below the cut edge, so it
    // is not squeezed in wide or tall images.
    const double R = std::min(w / 2 - m, h - m - h * 0.05), cy = h * 0.05 + 0;
    auto half = [&](double r) {
        cairo_new_sub_path(cr);
        // Angles from 0 to pi lie below the centre because y grows downwards, so the flat cut is
        // on top.
        cairo_arc(cr, w / 2, cy, r, 0, kPi);
        cairo_close_path(cr);
    };
    half(R);
    paintPath(c, rind, cy, cy + R);
    // Smaller half discs on the same centre leave bands: rind from 1 to 0.9 of R, a pale layer to
    // 0.82, and flesh inside.
    half(R * 0.9);
    source(cr, {0.95, 1, 0.88, 1});
    cairo_fill(cr);
    half(R * 0.82);
    source(cr, flesh);
    cairo_fill(cr);
    Dice d{c.seed};
    for (int i = 0; i < 7; ++i) {
        // The limits keep seeds off the flat cut and inside the flesh: at most 0.65 R from the
        // centre, with 0.06 R for the seed's own size, stays below 0.82 R.
        double a = d.range(0.3, kPi - 0.3), rr = d.range(0.3, 0.65) * R;
        ellipsePath(cr, w / 2 + rr * std::cos(a), cy + rr * std::sin(a), R * 0.035, R * 0.06);
        source(cr, {0.1, 0.08, 0.08, 1});
        cairo_fill(cr);
    }
    label(c, {w / 2 - R * 0.6, cy + R * 0.08, R * 1.2, R * 0.35});
}

void shapeTyre(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double m = c.lineWidth() / 2 + 0.5;
    const double r = c.side() / 2 - m, cx = c.w / 2, cy = c.h / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    paintPath(c, c.look.fill, cy - r, cy + r);
    const Rgba hub = c.look.accent ? *c.look.accent : Rgba{0.78, 0.78, 0.82, 1};
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r * 0.52, 0, 2 * kPi);
    paintPath(c, hub, cy - r * 0.5, cy + r * 0.5);
    // bolts and tread marks make the turning visible
    const int bolts = c.look.points;
    for (int i = 0; i < bolts; ++i) {
        double a = i * 2 * kPi / bolts;
        // Without a new sub-path cairo would join each bolt to the next with a line, and the
        // single fill below would colour the area between them.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + r * 0.3 * std::cos(a), cy + r * 0.3 * std::sin(a), r * 0.07, 0, 2 * kPi);
    }
    source(cr, shade(hub, 0.5));
    cairo_fill(cr);
    source(cr, shade(c.look.fill, 1.3));
    cairo_set_line_width(cr, std::max(1.0, r * 0.06));
    for (int i = 0; i < 12; ++i) {
        // Twelve marks, 30 degrees apart, lie between 0.7 and 0.9 of the radius, clear of the hub
        // at 0.52.
        double a = i * 2 * kPi / 12;
        cairo_move_to(cr, cx + r * 0.7 * std::cos(a), cy + r * 0.7 * std::sin(a));
        cairo_line_to(cr, cx + r * 0.9 * std::cos(a), cy + r * 0.9 * std::sin(a));
    }
    cairo_stroke(cr);
}

void radialFade(const Canvas& c, Rgba colour, double inner) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_translate(cr, c.w / 2, c.h / 2);
    // Maps the unit circle onto the image, so both circle and gradient become an ellipse in an
    // image that is not square.
    cairo_scale(cr, c.w / 2, c.h / 2);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, colour.r, colour.g, colour.b, colour.a);
    // Up to inner the colour keeps at least 80% of its alpha, then fades to nothing at the edge. A
    // larger value gives a broad, even spot and a small one a bright core.
    cairo_pattern_add_color_stop_rgba(p, inner, colour.r, colour.g, colour.b, colour.a * 0.8);
    cairo_pattern_add_color_stop_rgba(p, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void shapeShadow(const Canvas& c) {
    Rgba col = c.look.fill;
    if (col == Rgba{1, 1, 1, 1}) col = {0, 0, 0, 0.4};  // default fill: a shadow is dark
    radialFade(c, col, 0.5);
}

void shapeGlow(const Canvas& c) { radialFade(c, c.look.fill, 0.15); }

void shapeBurst(const Canvas& c) {
    cairo_t* cr = c.cr;
    // Half the diagonal is at least as far as any edge of the image, so the rays reach past the
    // ellipse and the clip trims them.
    const double cx = c.w / 2, cy = c.h / 2, R = std::hypot(c.w, c.h) / 2;
    // The Look's default of 5 is read as "not set" and gives 12 rays; other values are raised to
    // at least 4.
    const int rays = std::max(4, c.look.points == 5 ? 12 : c.look.points);
    cairo_save(cr);
    cairo_new_sub_path(cr);
    ellipsePath(cr, cx, cy, c.w / 2, c.h / 2);
    cairo_clip(cr);
    for (int i = 0; i < rays; ++i) {
        // A ray takes half of its step and the gap the other half: 12 rays are 15 degrees wide
        // with 15 degrees between them.
        double a0 = i * 2 * kPi / rays, a1 = a0 + kPi / rays;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + R * std::cos(a0), cy + R * std::sin(a0));
        cairo_line_to(cr, cx + R * std::cos(a1), cy + R * std::sin(a1));
        cairo_close_path(cr);
    }
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::min(c.w, c.h) / 2);
    const Rgba f = c.look.fill;
    cairo_pattern_add_color_stop_rgba(p, 0, f.r, f.g, f.b, f.a);
    cairo_pattern_add_color_stop_rgba(p, 1, f.r, f.g, f.b, 0);
    // The rays were collected into one path, so a single fill gives them one common gradient that
    // fades outwards.
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void cloudPath(cairo_t* cr, double x, double y, double w, double h) {
    // Each row holds centre x, centre y and radius as fractions of the cloud's box. Scaling by w
    // and h turns the circles into ellipses, and the rounded bar below gives a flatter base.
    const double puffs[][3] = {{0.25, 0.62, 0.24}, {0.45, 0.42, 0.3}, {0.68, 0.5, 0.26}, {0.8, 0.66, 0.18}};
    for (const auto& p : puffs) {
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x + w * p[0], y + h * p[1]);
        cairo_scale(cr, w, h);
        cairo_arc(cr, 0, 0, p[2], 0, 2 * kPi);
        cairo_restore(cr);
    }
    roundedRect(cr, x + w * 0.1, y + h * 0.55, w * 0.8, h * 0.35, h * 0.17);
}

void shapeCloud(const Canvas& c) {
    const double m = c.lineWidth() + 1;
    // One piece is enough. The puffs' inner outlines are stroked with the rest and then covered
    // when the whole cloud is filled.
    std::vector<Piece> pieces = {[&](cairo_t* cr) { cloudPath(cr, m, m, c.w - 2 * m, c.h - 2 * m); }};
    // The puffs overlap, and the winding rule fills the overlaps; under even-odd they would turn
    // into holes.
    cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
    paintUnion(c, pieces, c.look.fill);
    label(c, {c.w * 0.15, c.h * 0.4, c.w * 0.7, c.h * 0.4});
}

void shapeBackground(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h;
    const Rgba top = c.look.fill;
    const Rgba bottom = c.look.fill2 ? *c.look.fill2 : shade(top, 0.75);
    const Rgba accent = c.look.accent ? *c.look.accent : shade(top, 1.35);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    Dice d{c.seed};
    // No decoration given means bubbles. "plain" matches no branch below, so it leaves just the
    // gradient and the label.
    const std::string decor = c.look.decor.empty() ? "bubbles" : c.look.decor;
    // The Look's default of 5 is read as "not set" and gives 12 bubbles or stars.
    const int count = c.look.points == 5 ? 12 : c.look.points;
    // The ground level as a fraction of the height from the top; 0 is a valid choice, which is why
    // the unset value is negative.
    const double ground = c.look.level >= 0 ? c.look.level : 0.82;
    if (decor == "bubbles" || decor == "stars") {
        for (int i = 0; i < count; ++i) {
            double x = d.range(0, w), y = d.range(0, h), r = d.range(0.02, 0.07) * w;
            if (decor == "stars") starPath(cr, x, y, r, r * 0.45, 5, d.range(0, 1));
            else { cairo_new_sub_path(cr); cairo_arc(cr, x, y, r, 0, 2 * kPi); }
            source(cr, withAlpha(accent, 0.35));
            cairo_fill(cr);
        }
    } else if (decor == "stripes") {
        for (double x = 0; x < w; x += w / 8) {
            // Eight stripes, each w / 16 wide with a gap of the same width, all filled in one go
            // so the translucent colour is even.
            cairo_rectangle(cr, x, 0, w / 16, h);
        }
        source(cr, withAlpha(accent, 0.18));
        cairo_fill(cr);
    } else if (decor == "rays") {
        // The full diagonal is longer than the way from this centre to any corner, so the rays
        // cover the image to its edges.
        const double cx = w / 2, cy = h * 0.45, R = std::hypot(w, h);
        for (int i = 0; i < 16; ++i) {
            // Sixteen rays start 22.5 degrees apart and are half as wide, so rays and gaps are
            // equal.
            double a0 = i * kPi / 8, a1 = a0 + kPi / 16;
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + R * std::cos(a0), cy + R * std::sin(a0));
            cairo_line_to(cr, cx + R * std::cos(a1), cy + R * std::sin(a1));
            cairo_close_path(cr);
        }
        source(cr, withAlpha(accent, 0.18));
        cairo_fill(cr);
    } else if (decor == "tiles") {
        // kitchen wall tiles above a counter
        const double counter = h * 0.62, tile = w / 8;
        source(cr, withAlpha(accent, 0.35));
        cairo_set_line_width(cr, std::max(1.0, w / 200));
        for (double x = tile; x < w; x += tile) { cairo_move_to(cr, x, 0); cairo_line_to(cr, x, counter); }
        for (double y = tile; y < counter; y += tile) { cairo_move_to(cr, 0, y); cairo_line_to(cr, w, y); }
        cairo_stroke(cr);
        // The counter covers everything below the tiles, and the thin lighter strip along its top
        // is drawn over it as an edge.
        cairo_rectangle(cr, 0, counter, w, h - counter);
        source(cr, shade(bottom, 0.85));
        cairo_fill(cr);
        cairo_rectangle(cr, 0, counter, w, h * 0.03);
        source(cr, shade(accent, 0.8));
        cairo_fill(cr);
    }
    // Tested apart from the chain above because these scenes build on each other: "clouds" has
    // clouds only, "hills" adds hills, and "road" adds a road on top of both.
    if (decor == "hills" || decor == "road" || decor == "clouds") {
        for (int i = 0; i < 4; ++i) {
            double cw = d.range(0.2, 0.32) * w;
            cloudPath(cr, d.range(-0.05, 0.8) * w, d.range(0.05, 0.4) * h, cw, cw * 0.55);
            source(cr, {1, 1, 1, 0.8});
            cairo_fill(cr);
        }
    }
    if (decor == "hills" || decor == "road") {
        for (int layer = 0; layer < 2; ++layer) {
            // Layer 0 is the farther range and is painted first. With the default ground of 0.82
            // its base lies at 0.62 of the height and that of the nearer one at 0.72.
            double base = h * (ground - (layer == 0 ? 0.2 : 0.1));
            cairo_move_to(cr, 0, h);
            cairo_line_to(cr, 0, base);
            const int bumps = 3 + layer;
            for (int i = 0; i < bumps; ++i) {
                double x0 = w * i / bumps, x1 = w * (i + 1) / bumps;
                double peak = base - d.range(0.04, 0.1) * h;
                // Both control points lie at the peak height, so the curve itself rises three
                // quarters of the way to it. Each bump ends on the base line, where the next one
                // starts.
                cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, peak, x0 + (x1 - x0) * 0.7, peak, x1, base);
            }
            cairo_line_to(cr, w, h);
            cairo_close_path(cr);
            source(cr, layer == 0 ? shade(accent, 0.9) : accent);
            cairo_fill(cr);
        }
    }
    if (decor == "road") {
        // The road is 16% of the height but is cut where it would leave the image: ground 0.82
        // gives 0.16, and ground 0.9 leaves 0.1.
        const double ry = h * ground, rh = std::min(h * 0.16, h - ry);
        cairo_rectangle(cr, 0, ry, w, rh);
        source(cr, {0.42, 0.42, 0.46, 1});
        cairo_fill(cr);
        // Dashes are w / 12 long and start every w / 6, so the gaps are as long as the dashes.
        for (double x = w * 0.02; x < w; x += w / 6) cairo_rectangle(cr, x, ry + rh * 0.45, w / 12, rh * 0.08);
        source(cr, {1, 1, 1, 0.85});
        cairo_fill(cr);
    }
    label(c, {w * 0.05, h * 0.05, w * 0.9, h * 0.12});
}

using ShapeFn = std::function<void(const Canvas&)>;

// The one table of shape names, built on first use. The name check, the name list and the renderer
// all read it, so a shape added here is known to all three. Its keys view string literals and stay
// valid.
const std::map<std::string_view, ShapeFn>& shapes() {
    static const std::map<std::string_view, ShapeFn> table = {
        {"none", shapeNone},
        {"rect", shapeRect},
        {"roundrect", shapeRoundrect},
        {"circle", [](const Canvas& c) { shapeEllipse(c, true); }},
        {"ellipse", [](const Canvas& c) { shapeEllipse(c, false); }},
        {"ring", shapeRing},
        {"star", [](const Canvas& c) { shapeStar(c, 0.45); }},
        {"sparkle", shapeSparkle},
        {"arrow-right", [](const Canvas& c) { shapeArrow(c, 0); }},
        {"arrow-left", [](const Canvas& c) { shapeArrow(c, 1); }},
        {"arrow-up", [](const Canvas& c) { shapeArrow(c, 2); }},
        {"arrow-down", [](const Canvas& c) { shapeArrow(c, 3); }},
        {"button", [](const Canvas& c) { shapeButton(c, false); }},
        {"roundbutton", [](const Canvas& c) { shapeButton(c, true); }},
        {"text", shapeText},
        {"banner", shapeBanner},
        {"hand", shapeHand},
        {"truck", shapeTruck},
        {"truckfront", shapeTruckFront},
        {"frame", shapeFrame},
        {"cone", shapeCone},
        {"wafer", shapeWafer},
        {"popsicle", shapePopsicle},
        {"fish", shapeFish},
        {"tub", shapeTub},
        {"watermelon", shapeWatermelon},
        {"tyre", shapeTyre},
        {"shadow", shapeShadow},
        {"glow", shapeGlow},
        {"burst", shapeBurst},
        {"cloud", shapeCloud},
        {"background", shapeBackground},
    };
    return table;
}

}  // namespace

bool isKnownShape(std::string_view name) { return shapes().count(name) > 0; }

const std::vector<std::string_view>& shapeNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        // The map is ordered, so the names come out sorted.
        for (const auto& [k, fn] : shapes()) v.push_back(k);
        return v;
    }();
    return names;
}

// This list is kept by hand beside the branches in iconPath. A name that stands only here would
// pass the check and then draw nothing.
bool isKnownIcon(std::string_view name) {
    static const std::string_view icons[] = {"gear", "home", "music", "music-off", "arrow-right", "arrow-left", "play",
                                             "star", "heart", "share", "plus", "check", "games", "shield"};
    return std::find(std::begin(icons), std::end(icons), name) != std::end(icons);
}

// Has to match the names tested in shapeBackground. "plain" has no branch there and stands for the
// gradient alone.
bool isKnownDecor(std::string_view name) {
    static const std::string_view decors[] = {"bubbles", "stars", "stripes", "rays", "tiles", "hills", "road", "clouds", "plain"};
    return std::find(std::begin(decors), std::end(decors), name) != std::end(decors);
}

// Returns false with a message in error. On success error is left as it was, so a caller should go
// by the return value.
bool renderImage(const ImageSpec& spec, const std::string& path, std::string& error) {
    auto it = shapes().find(spec.look.shape);
    if (it == shapes().end()) {
        error = "unknown shape \"" + spec.look.shape + "\"";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, spec.width, spec.height);
    // On failure cairo returns an error surface instead of null, so the status must be asked for
    // and the surface still destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot make a drawing surface: ") + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    // Clears the surface to transparent. The operator must go back to OVER afterwards, or the
    // shapes would erase instead of paint.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const double w = spec.width, h = spec.height;
    if (spec.look.strips > 0) {
        // Pieces of one picture that lie over each other at one place (a melon cut in slices).
        const double column = w / spec.look.strips;
        // The clip is set before the turn or flip below, so the column stays upright in the
        // finished image. With a width of 300 and 3 strips, strip 1 keeps the pixels from 100 to
        // 200.
        cairo_rectangle(cr, column * spec.look.strip, 0, column, h);
        cairo_clip(cr);
    }
    if (spec.look.rotate != 0 || spec.look.flip) {
        cairo_translate(cr, w / 2, h / 2);
        if (spec.look.flip) cairo_scale(cr, -1, 1);
        // Cairo applies the transform added last to a point first, so the drawing is turned about
        // its centre and the turned result is then mirrored.
        cairo_rotate(cr, spec.look.rotate * kPi / 180);
        cairo_translate(cr, -w / 2, -h / 2);
    }
    // The seed depends on the name alone, so changing a colour or the size keeps the decorations
    // in the same relative places.
    Canvas canvas{cr, w, h, spec.look, hashText(spec.name)};
    it->second(canvas);
    // A cairo context keeps its first error and ignores later drawing, so one check covers the
    // whole shape. It has to be read before the context is destroyed.
    cairo_status_t drawStatus = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (drawStatus != CAIRO_STATUS_SUCCESS) {
        error = std::string("drawing failed: ") + cairo_status_to_string(drawStatus);
        cairo_surface_destroy(surface);
        return false;
    }
    // The PNG goes to a temporary name beside the target and is renamed once complete, so a failed
    // write leaves an existing image untouched.
    const std::string temp = path + ".part";
    cairo_status_t st = cairo_surface_write_to_png(surface, temp.c_str());
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + temp + ": " + cairo_status_to_string(st);
        std::error_code ec;
        // Uses the overload with an error code so that cleanup cannot throw; its result is ignored
        // because the write error is the one to report.
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot rename " + temp + " to " + path + ": " + ec.message();
        // The rename's message has already been copied, so ec can be used again here.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Call this only after the last image, when no cairo object is alive. Cairo goes first because its
// font caches can hold fontconfig objects, which FcFini then releases.
void releaseRendererCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace assetgen
