/*
 * Turns names into cairo pictures and paints the plates that captions are written on. DrawSymbol
 * peels off a "mirror " prefix, then tries the name as a walking figure, a framed animation, a
 * flag and last an entry of the Symbols table; IsSymbol tests names against the same tables. The
 * painters know nothing of the target frame: they draw in a fixed design box, and DrawSymbol sets
 * the transform that fits that box. Path helpers such as Circle and RoundRect append to the
 * current path, and Styled, Stroked or a cairo fill then consumes it. The cairo context is the
 * shared state, so the order of calls is the stacking order, and the source, line width and fill
 * rule last until they are changed or restored.
 */
#include "tools/larktool/VectorArt.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace larktool {

namespace {

using Point = std::pair<double, double>;

// Splits 0xRRGGBB into channels from 0 to 1 by shifting and masking: 0xf2c230 gives r = 242/255, g
// = 194/255, b = 48/255. Bits above the lowest 24 are ignored, so alpha has to come through `a`.
ArtColour Rgb(unsigned hex, double a = 1) {
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, a};
}

// Lightens for a positive amount and darkens for a negative one, leaving alpha as it was. A
// channel of 0.5 mixed by 0.45 becomes 0.5 + 0.5 * 0.45 = 0.725; mixed by -0.6 it becomes 0.5 *
// 0.4 = 0.2. Amounts from -1 (black) to 1 (white) keep the channels within 0 to 1. Since alpha is
// copied, a caller that wants a translucent shade sets it on the result.
ArtColour Mix(const ArtColour& c, double towardsWhite) {
    const double f = towardsWhite;
    if (f >= 0) return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
    return {c.r * (1 + f), c.g * (1 + f), c.b * (1 + f), c.a};
}

// The colour stays the context's source until the next one is set; a fill or stroke does not use
// it up. Flag relies on that for its row of small stars.
void Source(cairo_t* cr, const ArtColour& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Appends a closed outline to the current path without painting it or clearing what is there.
// Callers use that to gather shapes for one fill, as the padlock's keyhole does with a circle and
// a polygon. An empty list adds no points.
void Polygon(cairo_t* cr, std::initializer_list<Point> points) {
    bool first = true;
    for (const Point& p : points) {
        if (first) cairo_move_to(cr, p.first, p.second);
        if (!first) cairo_line_to(cr, p.first, p.second);
        first = false;
    }
    cairo_close_path(cr);
}

// The radius is cut to half the shorter side, so the corner arcs never overlap: a 10 x 4 box asked
// for radius 6 gets 2 and becomes a pill. The four arcs run clockwise from the top right, and
// cairo draws the straight sides itself by joining the end of one arc to the start of the next.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path cairo would draw a line from the current point, such as the end of an
    // earlier shape, to the start of the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Starts its own sub-path, so circles can be gathered one after another without lines between
// them. It runs clockwise on screen like RoundRect, and overlapping shapes of the same direction
// fill as one under the winding rule.
void Circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

// Fills the current path in the house style: a gradient from a lighter top
// to a darker bottom, a soft highlight over its upper part when `gloss`,
// and a dark outline of `line` (none when 0). The path is consumed.
void Styled(cairo_t* cr, const ArtColour& c, double line, bool gloss = true, double shine = 0.55,
            double lift = 0.35) {
    // The corners of the filled area, set by cairo_fill_extents below. The gradient and the
    // highlight are placed by them, so the shading follows the shape's own height wherever it lies
    // in the design box.
    double x0, y0, x1, y1;
    // The copy is needed because the clip for the highlight and the fill inside it both consume
    // the current path, and the outline is drawn last. It holds user-space points, so the
    // transform must be the same when it is appended again further down. The copy belongs to this
    // function and is destroyed at its end.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    // Runs from the top to the bottom of the shape; the x values do not matter for a vertical
    // gradient. The plain colour sits at 55 % of the height, with the colour raised by `lift`
    // above and darkened by 22 % at the foot. A `lift` near 0 therefore leaves the upper half
    // almost flat, which the boards for light lettering use.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    const ArtColour top = Mix(c, lift), bottom = Mix(c, -0.22);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 0.55, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    // Keeps the path, because the clip below is made from it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    if (gloss) {
        // A clip can only be narrowed, not widened, so it is set inside a save and restore pair;
        // without that pair the shapes painted later would be cut to this one. The clip also
        // empties the path, which leaves room for the highlight's ellipse.
        cairo_save(cr);
        cairo_clip(cr);
        const double w = x1 - x0, h = y1 - y0;
        // White fading to nothing half way down. The ellipse under it is centred at 20 % of the
        // height with a radius of 28 %, so for a shape 100 high it ends at 48, just before the
        // fade does at 50. Its strength is multiplied by the shape's alpha, so a faint shape gets
        // a faint shine.
        cairo_pattern_t* light = cairo_pattern_create_linear(0, y0, 0, y0 + h * 0.5);
        cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, shine * c.a);
        cairo_pattern_add_color_stop_rgba(light, 1, 1, 1, 1, 0.0);
        cairo_set_source(cr, light);
        cairo_save(cr);
        cairo_translate(cr, x0 + w / 2, y0 + h * 0.2);
        cairo_scale(cr, w * 0.42, h * 0.28);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The path is not part of the saved state: the ellipse keeps its stretched points after
        // the scale is undone.
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_pattern_destroy(light);
        cairo_restore(cr);
    }
    // With `gloss` the path is already gone, but without it the preserved path is still here.
    // Clearing it brings both cases to the same point, and when `line` is 0 it keeps this shape
    // from leaking into whatever the caller builds next.
    cairo_new_path(cr);
    if (line > 0) {
        cairo_append_path(cr, path);
        // The outline is the colour darkened by 60 %, at least 85 % opaque. A wing of alpha 0.75
        // still gets an edge of 0.85, while an opaque shape's edge stays at 1.
        const ArtColour edge = Mix(c, -0.6);
        cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, std::max(c.a, 0.85));
        // The width, the round join and the source are left set on return, so code that strokes
        // after a call to Styled sets its own.
        cairo_set_line_width(cr, line);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_path_destroy(path);
}

// A stroke of the current path: a dark wide line under a lighter one, for
// marks drawn as lines (a check, a cross, a spiral).
void Stroked(cairo_t* cr, const ArtColour& c, double width) {
    // Three strokes are made of one path and a stroke consumes it, so it is copied once and
    // appended again before the second and the third.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Source(cr, Mix(c, -0.6));
    // Seven wider than the line above it, which leaves a dark border of 3.5 on both sides whatever
    // `width` is.
    cairo_set_line_width(cr, width + 7);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    Source(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    // A thin translucent white line, 0.3 of the width, laid over the coloured one: 4.8 for a mark
    // 16 wide.
    Source(cr, {1, 1, 1, 0.35});
    cairo_set_line_width(cr, width * 0.3);
    cairo_save(cr);
    cairo_translate(cr, -width * 0.12, -width * 0.15);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_path_destroy(path);
    cairo_new_path(cr);
}

// The design box is scaled before painting, so the outline scales too: a symbol drawn 50 wide gets
// one of 2. Shapes that are sized by a factor instead of a transform multiply this themselves, as
// Person does.
constexpr double kLine = 4;  // the outline in the 100 x 100 design box

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
          double turn = -M_PI / 2) {
    // Walks 2 * `points` corners, outer and inner by turns, a step of pi / `points` apart; for
    // five points that is ten corners 36 degrees apart. The default `turn` puts the first outer
    // corner straight up. The loop stops one step short of the full circle and the closing line
    // completes it. The path is left for the caller to fill or style.
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = turn + i * M_PI / points;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        if (i != 0) cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void Coin(cairo_t* cr, double cx, double cy, double r, const ArtColour& c) {
    // Parts are proportions of `r`, so a coin can be drawn at several sizes in one picture. For r
    // = 44 the ring lies at 29.9 and is 4 wide, and the star's points reach 18.5. The outline
    // alone does not shrink with `r`; it stays at kLine.
    Circle(cr, cx, cy, r);
    Styled(cr, c, kLine);
    Circle(cr, cx, cy, r * 0.68);
    Source(cr, Mix(c, -0.35));
    cairo_set_line_width(cr, r * 0.09);
    cairo_stroke(cr);
    Star(cr, cx, cy + r * 0.03, r * 0.42, r * 0.18, 5);
    Source(cr, Mix(c, 0.45));
    cairo_fill(cr);
}

void Gem(cairo_t* cr, const ArtColour& c) {
    // Painted without the usual highlight: the lighter table and the white sliver at the end take
    // its place. The facets go over the finished body, so they must come after it.
    Polygon(cr, {{26, 18}, {74, 18}, {94, 40}, {50, 90}, {6, 40}});
    Styled(cr, c, kLine, false);
    // Facets: the crown's lines and a lighter table.
    Polygon(cr, {{34, 22}, {66, 22}, {74, 38}, {26, 38}});
    Source(cr, Mix(c, 0.45));
    cairo_fill(cr);
    // Two open lines in one path, the girdle across the widest part and the V below it, stroked
    // together. The second move keeps them apart.
    cairo_move_to(cr, 6, 40);
    cairo_line_to(cr, 94, 40);
    cairo_move_to(cr, 34, 40);
    cairo_line_to(cr, 50, 88);
    cairo_line_to(cr, 66, 40);
    Source(cr, Mix(c, -0.45));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    Polygon(cr, {{30, 44}, {40, 44}, {48, 74}});
    Source(cr, {1, 1, 1, 0.55});
    cairo_fill(cr);
}

void Padlock(cairo_t* cr, const ArtColour& c) {
    // The upper half of a circle, since y grows downwards and angles from pi to 2 pi run over the
    // top. Its ends come down at x = 28 and 72 on y = 40, exactly where the body's upper edge
    // begins, and the body painted next covers them.
    cairo_arc(cr, 50, 40, 22, M_PI, 2 * M_PI);
    Stroked(cr, Rgb(0xb8c0c8), 10);
    RoundRect(cr, 18, 40, 64, 50, 9);
    Styled(cr, c, kLine);
    // The keyhole: the circle and the slot overlap and run in the same direction, so the one fill
    // below joins them without a gap.
    Circle(cr, 50, 60, 7);
    Polygon(cr, {{46, 62}, {54, 62}, {56, 78}, {44, 78}});
    Source(cr, Mix(c, -0.65));
    cairo_fill(cr);
}

// A gull seen from below, filling the 100 x 100 box (stretched to its frame):
// `lift` of the wing tips from -1 (down) to 1 (up), `sweep` > 0 folds them
// back for a dive.
void Bird(cairo_t* cr, const ArtColour& c, double lift, double sweep) {
    // Where the left wing ends; the right one mirrors it at 100 - tipX. A lift of 0.9 puts the
    // tips at y = 14 and -0.8 puts them at 82, while a sweep of 0.9 pulls them in from x = 4 to 31
    // for the dive.
    const double tipY = 50 - lift * 40, tipX = 4 + sweep * 30;
    cairo_move_to(cr, 50, 42);
    cairo_curve_to(cr, 38, 30 - lift * 10, 20, 40 - lift * 30, tipX, tipY);
    cairo_curve_to(cr, 22, 52 - lift * 20, 38, 56, 50, 62);
    cairo_curve_to(cr, 62, 56, 78, 52 - lift * 20, 100 - tipX, tipY);
    cairo_curve_to(cr, 80, 40 - lift * 30, 62, 30 - lift * 10, 50, 42);
    cairo_close_path(cr);
    Styled(cr, c, 5, false);
    cairo_save(cr);
    cairo_translate(cr, 50, 54);
    cairo_scale(cr, 7, 14);
    Circle(cr, 0, 0, 1);
    // Restored before Styled is called, so the body is a stretched circle but its outline is not
    // stretched with it. The same order recurs wherever an oval is made from a circle.
    cairo_restore(cr);
    Styled(cr, Mix(c, -0.1), 4, false);
    Polygon(cr, {{46, 68}, {54, 68}, {50, 76}});
    Styled(cr, Rgb(0xf0a030), 2, false);
}

// A butterfly from above, `open` from 0 (wings raised, seen edge-on) to 1 (spread).
void Butterfly(cairo_t* cr, const ArtColour& c, double open) {
    // Half the width of the spread wings, from 8 when closed to 48 when open. Divided by the 40
    // that the wing is drawn in, it becomes the horizontal scale: `open` = 1 gives 1.2 and 0.15
    // gives 0.35.
    const double span = 8 + open * 40;
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, 50, 50);
        // The sign of `side` mirrors the wing, so one set of curves serves left and right. Only
        // the path is built under this scale; it is undone before styling, otherwise a nearly
        // closed wing would have its outline squeezed thin as well.
        cairo_scale(cr, side * span / 40, 1);
        cairo_move_to(cr, 0, -6);
        cairo_curve_to(cr, 20, -46, 46, -40, 40, -12);
        cairo_curve_to(cr, 38, -2, 16, 0, 0, 0);
        cairo_close_path(cr);
        // The lower wing joins the same path as the upper one, so both share one gradient and one
        // highlight.
        cairo_move_to(cr, 0, 2);
        cairo_curve_to(cr, 14, 4, 36, 10, 30, 30);
        cairo_curve_to(cr, 24, 44, 6, 30, 0, 12);
        cairo_close_path(cr);
        cairo_restore(cr);
        Styled(cr, c, 4);
    }
    // The body is painted after the wings and hides the seam where they meet.
    RoundRect(cr, 46, 26, 8, 50, 4);
    Styled(cr, Rgb(0x4a3020), 2, false);
    cairo_move_to(cr, 48, 28);
    cairo_curve_to(cr, 44, 18, 40, 14, 36, 12);
    cairo_move_to(cr, 52, 28);
    cairo_curve_to(cr, 56, 18, 60, 14, 64, 12);
    Source(cr, Rgb(0x4a3020));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// A cloud of overlapping puffs filling the box (stretched to its frame), its
// underside shaded; `variant` moves the puffs so that clouds differ.
void Cloud(cairo_t* cr, const ArtColour& c, int variant) {
    // Five puffs for each variant, as centre x, centre y and radius.
    static const double kPuffs[3][5][3] = {
        {{22, 62, 18}, {40, 44, 24}, {60, 40, 26}, {78, 56, 20}, {50, 66, 20}},
        {{18, 64, 16}, {34, 50, 20}, {54, 36, 28}, {80, 60, 18}, {62, 66, 20}},
        {{24, 58, 20}, {46, 38, 22}, {66, 48, 24}, {84, 64, 14}, {40, 68, 18}}};
    // `variant` wraps round at 3 and must not be negative, as the remainder would then index
    // before the table.
    for (const auto& p : kPuffs[variant % 3]) Circle(cr, p[0], p[1], p[2]);
    // With the winding rule the overlapping circles fill as one mass; under the even-odd rule the
    // overlaps would come out as holes. No outline is asked for below, since it would follow every
    // circle through the inside of the cloud.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Styled(cr, c, 0, false, 0, 0.05);
    // A bluish shade along the underside.
    cairo_save(cr);
    // Styled consumed the puffs, so they are laid out again, this time as a clip for the shading.
    for (const auto& p : kPuffs[variant % 3]) Circle(cr, p[0], p[1], p[2]);
    cairo_clip(cr);
    // Ends at 86, where the lowest puff of each variant ends: 66 + 20 in the first two and 68 + 18
    // in the third. The shade is multiplied by the cloud's alpha so that it fades along with a
    // faint cloud.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 50, 0, 86);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.55, 0.65, 0.8, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.55, 0.65, 0.8, 0.45 * c.a);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// Straight dark lines (x0, y0, x1, y1), such as a balloon's ropes.
void Ropes(cairo_t* cr, std::initializer_list<std::array<double, 4>> lines, double width) {
    // The lines are gathered into one path and stroked once.
    for (const auto& l : lines) {
        cairo_move_to(cr, l[0], l[1]);
        cairo_line_to(cr, l[2], l[3]);
    }
    Source(cr, Rgb(0x4a3020));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A hot-air balloon's envelope in `c`, with lighter gores and the ropes below.
void Balloon(cairo_t* cr, const ArtColour& c) {
    // The envelope starts at the crown, runs down the right side, across the mouth from x = 62 to
    // 38, and back up the left side.
    cairo_move_to(cr, 50, 4);
    cairo_curve_to(cr, 96, 4, 96, 56, 62, 80);
    cairo_line_to(cr, 38, 80);
    cairo_curve_to(cr, 4, 56, 4, 4, 50, 4);
    cairo_close_path(cr);
    Styled(cr, c, 4);
    // The same curves are used for both sides, with `side` turning the offsets from the middle
    // around. The gores are a fixed yellow, so a requested colour changes the envelope but not
    // them.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 50, 5);
        cairo_curve_to(cr, 50 + side * 26, 10, 50 + side * 26, 56, 50 + side * 8, 79);
        cairo_line_to(cr, 50 + side * 2, 79);
        cairo_curve_to(cr, 50 + side * 12, 56, 50 + side * 12, 10, 50, 5);
        cairo_close_path(cr);
        Styled(cr, Rgb(0xf6e27a), 0, false);
    }
    Ropes(cr, {{39, 80, 42, 98}, {61, 80, 58, 98}}, 2.5);
}

// The balloon's wicker basket with its burner's flame, `flame` 0 or 1 by turns.
void Basket(cairo_t* cr, const ArtColour& c, int flame) {
    // Ropes, then flame, then basket: the basket's upper edge at y = 44 covers the ends of the
    // ropes and meets the foot of the flame.
    Ropes(cr, {{34, 4, 30, 46}, {66, 4, 70, 46}}, 3);
    // The tip of the flame is at 40 - tall, so 18 for frame 0 and 10 for the other; its foot does
    // not move.
    const double tall = flame == 0 ? 22 : 30;
    cairo_move_to(cr, 50, 40 - tall);
    cairo_curve_to(cr, 60, 30, 58, 42, 50, 44);
    cairo_curve_to(cr, 42, 42, 40, 30, 50, 40 - tall);
    cairo_close_path(cr);
    Styled(cr, Rgb(0xffa020), 2, false);
    RoundRect(cr, 24, 44, 52, 40, 6);
    Styled(cr, c, 4);
    // Three lines of weave, at y = 54, 64 and 74.
    for (int y = 54; y < 84; y += 10) {
        cairo_move_to(cr, 26, y);
        cairo_line_to(cr, 74, y);
    }
    Source(cr, Mix(c, -0.45));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// A grey boulder.
void Rock(cairo_t* cr, const ArtColour& c) {
    // A flat-bottomed outline, with a bent crack stroked over it in a darker tone of the same
    // colour.
    cairo_move_to(cr, 10, 80);
    cairo_curve_to(cr, 4, 50, 24, 26, 48, 24);
    cairo_curve_to(cr, 76, 22, 96, 48, 90, 80);
    cairo_close_path(cr);
    Styled(cr, c, 4);
    cairo_move_to(cr, 40, 40);
    cairo_line_to(cr, 50, 56);
    cairo_line_to(cr, 64, 50);
    Source(cr, Mix(c, -0.45));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void Person(cairo_t* cr, double cx, double top, double s, const ArtColour& shirt) {
    // The figure is sized by `s` in its numbers and not by a transform, so the outline is
    // multiplied by `s` too. It is 54 * s wide and reaches from `top` to top + 70 * s. Someone
    // standing behind has to be drawn first, as the "people" symbol does.
    Circle(cr, cx, top + 16 * s, 15 * s);
    Styled(cr, Rgb(0xf6c79a), kLine * s);
    cairo_move_to(cr, cx - 27 * s, top + 70 * s);
    cairo_curve_to(cr, cx - 27 * s, top + 36 * s, cx + 27 * s, top + 36 * s, cx + 27 * s, top + 70 * s);
    cairo_close_path(cr);
    Styled(cr, shirt, kLine * s);
}

void Flag(cairo_t* cr, const std::string& country) {
    // Every flag 3:2 in (8, 22, 84, 56), under one rounded frame.
    const double x = 8, y = 22, w = 84, h = 56;
    // The flags' white is a cloth white: a pure white under the shine would
    // match a placeholder's white lettering pixel for pixel.
    constexpr unsigned kCloth = 0xf4f2ec;
    // Everything up to the matching restore is cut to the rounded cloth, so the bands and crosses
    // can be drawn square and the diagonals may run past the edges.
    cairo_save(cr);
    RoundRect(cr, x, y, w, h, 5);
    cairo_clip(cr);
    // A plain filled rectangle; later bands cover earlier ones, which the flags with a cross on
    // them build on.
    const auto band = [&](double x0, double y0, double bw, double bh, unsigned hex) {
        cairo_rectangle(cr, x0, y0, bw, bh);
        Source(cr, Rgb(hex));
        cairo_fill(cr);
    };
    // Two flags with the same three upright bands that differ in their outer colours.
    if (country == "fr" || country == "it") {
        const unsigned left = country == "fr" ? 0x1f3f9a : 0x129044,
                       right = country == "fr" ? 0xe0303a : 0xd0303a;
        band(x, y, w / 3, h, left);
        // Half a unit wider than its third. The extra lies under the right-hand band, which is
        // painted next, so no hairline of the background can show at the joint. The horizontal
        // flags do the same with the height of their middle band.
        band(x + w / 3, y, w / 3 + 0.5, h, kCloth);
        band(x + 2 * w / 3, y, w / 3, h, right);
    } else if (country == "de" || country == "ru") {
        // Picks the colours from top to bottom for the two flags with three level bands.
        const unsigned a = country == "de" ? 0x202020 : kCloth, b = country == "de" ? 0xd8202a : 0x2450b0,
                       c = country == "de" ? 0xf8c800 : 0xd8202a;
        band(x, y, w, h / 3, a);
        band(x, y + h / 3, w, h / 3 + 0.5, b);
        band(x, y + 2 * h / 3, w, h / 3, c);
    } else if (country == "es") {
        band(x, y, w, h, 0xc8202a);
        band(x, y + h / 4, w, h / 2, 0xf8c400);
    } else if (country == "pt") {
        band(x, y, w, h, 0xd8202a);
        band(x, y, w * 0.4, h, 0x10803a);
        // The disc is centred on the joint between the two fields and so must come after both.
        Circle(cr, x + w * 0.4, y + h / 2, h * 0.2);
        Source(cr, Rgb(0xf8d020));
        cairo_fill(cr);
    } else if (country == "ja") {
        band(x, y, w, h, kCloth);
        Circle(cr, x + w / 2, y + h / 2, h * 0.3);
        Source(cr, Rgb(0xc8102e));
        cairo_fill(cr);
    } else if (country == "ko") {
        band(x, y, w, h, kCloth);
        const double cx = x + w / 2, cy = y + h / 2, r = h * 0.25;
        // Two half discs, upper then lower. The fill closes each arc along its diameter, so no
        // line has to be added.
        cairo_arc(cr, cx, cy, r, M_PI, 2 * M_PI);
        Source(cr, Rgb(0xc8102e));
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, r, 0, M_PI);
        Source(cr, Rgb(0x0f3b8c));
        cairo_fill(cr);
        // The corners are numbered left to right and top to bottom: the remainder by 2 picks the
        // side, and being below 2 picks the upper row. Three short bars are stacked in each.
        for (int corner = 0; corner < 4; ++corner) {
            const double bx = corner % 2 == 0 ? x + w * 0.12 : x + w * 0.76,
                         by = corner < 2 ? y + h * 0.14 : y + h * 0.66;
            for (int bar = 0; bar < 3; ++bar) band(bx, by + bar * h * 0.075, w * 0.12, h * 0.045, 0x202020);
        }
    } else if (country == "zh") {
        band(x, y, w, h, 0xd8202a);
        Star(cr, x + w * 0.2, y + h * 0.3, h * 0.17, h * 0.07, 5);
        Source(cr, Rgb(0xf8d020));
        cairo_fill(cr);
        for (int k = 0; k < 4; ++k) {
            // The stars step down by 0.12 of the height and shift sideways by turns, which gives x
            // at 0.36 and 0.41 of the width. No colour is set here, as the large star's source is
            // still in force.
            Star(cr, x + w * 0.36 + (k % 2) * w * 0.05, y + h * (0.12 + k * 0.12), h * 0.055, h * 0.022, 5);
            cairo_fill(cr);
        }
    } else {  // "en": the union flag, simplified
        // Also what an unlisted country code ends up as, because DrawSymbol passes on whatever
        // follows "flag_".
        band(x, y, w, h, 0x1f3f8a);
        // Built up in layers: the white diagonals of 0.2 of the height, the narrower red ones on
        // them, the white cross, then the red cross. With h = 56 the white cross is 19 wide and
        // the red one 11.2, which leaves a white border of 3.9 along it.
        cairo_set_line_width(cr, h * 0.2);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y + h);
        cairo_move_to(cr, x + w, y);
        cairo_line_to(cr, x, y + h);
        Source(cr, Rgb(kCloth));
        cairo_stroke(cr);
        cairo_set_line_width(cr, h * 0.07);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y + h);
        cairo_move_to(cr, x + w, y);
        cairo_line_to(cr, x, y + h);
        Source(cr, Rgb(0xd8202a));
        cairo_stroke(cr);
        band(x + w / 2 - h * 0.17, y, h * 0.34, h, kCloth);
        band(x, y + h / 2 - h * 0.17, w, h * 0.34, kCloth);
        band(x + w / 2 - h * 0.1, y, h * 0.2, h, 0xd8202a);
        band(x, y + h / 2 - h * 0.1, w, h * 0.2, 0xd8202a);
    }
    // A soft shine over the cloth.
    cairo_pattern_t* shine = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.3);
    cairo_pattern_add_color_stop_rgba(shine, 0.5, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(shine, 1, 0, 0, 0, 0.15);
    cairo_set_source(cr, shine);
    // Paints everywhere, but the clip is still in force, so the shine stops at the edge of the
    // cloth.
    cairo_paint(cr);
    cairo_pattern_destroy(shine);
    // The clip has to go before the frame is stroked, or the outer half of that line would be cut
    // away.
    cairo_restore(cr);
    RoundRect(cr, x, y, w, h, 5);
    Source(cr, Rgb(0x3a2a1a));
    cairo_set_line_width(cr, kLine);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------- the pet room
// The pet's 2D pictures and its room, in the 100 x 100 design box.

void Limb(cairo_t* cr, double x, double y, double length, double angle, double width, const ArtColour& c);

void Oval(cairo_t* cr, double cx, double cy, double rx, double ry);

// A puppy seen from the side, facing right, its feet on the box's lower
// edge less `lift`: floppy ear, dark nose, a tail held up; `step` (0 or 1)
// swaps which legs reach forward; `wag` tilts the tail.
void Puppy(cairo_t* cr, const ArtColour& fur, int step, double lift, double wag) {
    // Belly, muzzle and paws take the lighter tone, ears and far legs the darker, so one fur
    // colour recolours the whole animal. The parts are painted from the far side to the near one,
    // and moving a block changes what hides what.
    const ArtColour cream = Mix(fur, 0.6), dark = Mix(fur, -0.4);
    cairo_save(cr);
    // Raises the whole puppy; y grows downwards, hence the minus.
    cairo_translate(cr, 0, -lift);
    // Legs on the same side swing against each other, and the far pair swings against the near
    // pair. Changing the sign swaps the two, so two frames in turn make a step. A positive angle
    // moves a foot to the left, away from where the puppy faces.
    const double swing = step == 0 ? 0.3 : -0.3;
    for (int back = 0; back < 2; ++back) {  // the far legs, darker
        Limb(cr, back ? 30 : 64, 62, 30, (back ? -swing : swing), 9, dark);
    }
    cairo_move_to(cr, 24, 52);  // the tail
    // `wag` runs from -1 to 1 in the drawings below: it moves the tip of the tail from x = 6 to 18
    // while its root stays at the body.
    cairo_curve_to(cr, 14, 44 - wag * 6, 8 + wag * 4, 30 - wag * 4, 12 + wag * 6, 22);
    Stroked(cr, fur, 5);
    Oval(cr, 46, 58, 26, 15);  // the body
    Styled(cr, fur, 2.5, true, 0.35);
    Oval(cr, 50, 66, 16, 6);  // the belly
    Styled(cr, cream, 0, false);
    for (int back = 0; back < 2; ++back) {  // the near legs with their paws
        Limb(cr, back ? 34 : 60, 62, 30, (back ? swing : -swing), 10, fur);
    }
    // The paws lean the same way as the near legs, which takes a sine of the same swing: 0.3 moves
    // them by 13 * 0.296 = 3.8.
    for (const double x : {34.0 - 13 * std::sin(swing), 60.0 + 13 * std::sin(swing)}) {
        Oval(cr, x + 2, 92, 7, 4);
        Styled(cr, cream, 2, false);
    }
    Circle(cr, 72, 38, 17);  // the head
    Styled(cr, fur, 2.5, true, 0.4);
    Oval(cr, 86, 44, 11, 8);  // the muzzle
    Styled(cr, cream, 2, false);
    Oval(cr, 95, 41, 4, 3.2);  // the nose
    Styled(cr, Rgb(0x2a1e18), 1.2);
    Circle(cr, 78, 33, 3.2);  // the eye
    Source(cr, Rgb(0x2a1e18));
    cairo_fill(cr);
    Circle(cr, 79, 32, 1.1);
    Source(cr, Rgb(0xffffff));
    cairo_fill(cr);
    cairo_move_to(cr, 62, 24);  // the floppy ear
    cairo_curve_to(cr, 52, 26, 50, 46, 58, 52);
    cairo_curve_to(cr, 66, 50, 68, 34, 66, 26);
    cairo_close_path(cr);
    Styled(cr, dark, 2, false);
    cairo_move_to(cr, 86, 50);  // the smile
    cairo_curve_to(cr, 88, 53, 92, 53, 94, 50);
    Source(cr, Rgb(0x2a1e18));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    RoundRect(cr, 58, 48, 16, 5, 2);  // the collar
    Styled(cr, Rgb(0xd03a3a), 1, false);
    cairo_restore(cr);
}

// The lower part of the pet's room on its 4:3 frame (the design box
// stretched): the lawn, or boards running towards the viewer.
void RoomFloor(cairo_t* cr, const ArtColour& floor, bool boards) {
    // The floor fills the box from y = 60 to its lower edge. The walls behind it reach to 62, so
    // no gap shows between them.
    cairo_rectangle(cr, 0, 60, 100, 40);
    Styled(cr, floor, 0, false);
    if (boards) {
        // The square term widens the spacing towards the viewer: the joints lie at 67.3, 75.2,
        // 83.7, 92.8 and, last, 97.5 + 5, which is past the edge of the box.
        for (int k = 1; k < 6; ++k) {
            cairo_move_to(cr, 0, 60 + k * 7 + k * k * 0.3);
            cairo_line_to(cr, 100, 60 + k * 7 + k * k * 0.3);
        }
        for (int k = 0; k < 9; ++k) {  // the boards run towards the viewer
            // The joints fan out, 8 apart at the wall and 18 apart at the lower edge, so they seem
            // to run away from the viewer. The outermost one goes from x = 18 to -22 and leaves
            // the box on its way.
            cairo_move_to(cr, 50 + (k - 4) * 8, 60);
            cairo_line_to(cr, 50 + (k - 4) * 18, 100);
        }
        ArtColour line = Mix(floor, -0.35);
        // Set after the mix, because Mix copies the floor's own alpha.
        line.a = 0.6;
        Source(cr, line);
        cairo_set_line_width(cr, 0.3);
        cairo_stroke(cr);
    }
}

// A dog's kennel of wood, its door an arch, a bone over it, in (x, y, w, h).
void Kennel(cairo_t* cr, double x, double y, double w, double h, const ArtColour& wood,
            const ArtColour& roof) {
    // `y` is the ridge of the roof, not the top of the wall: the walls begin 35 % down. At (3, 44,
    // 18, 24) they run from y = 52.4 to 68, and the roof spans x = 0.84 to 23.16.
    cairo_rectangle(cr, x, y + h * 0.35, w, h * 0.65);
    Styled(cr, wood, 0.6, false);
    for (int k = 1; k < 5; ++k) {
        cairo_move_to(cr, x, y + h * 0.35 + k * h * 0.13);
        cairo_line_to(cr, x + w, y + h * 0.35 + k * h * 0.13);
    }
    Source(cr, Mix(wood, -0.4));
    cairo_set_line_width(cr, 0.25);
    cairo_stroke(cr);
    // The roof is painted after the walls and its eaves lie 5 % of the height below the wall's
    // upper edge, so it covers that edge. It juts out by 12 % of the width on both sides.
    Polygon(cr, {{x - w * 0.12, y + h * 0.4}, {x + w / 2, y}, {x + w * 1.12, y + h * 0.4}});
    Styled(cr, roof, 0.6, false);
    cairo_move_to(cr, x + w * 0.25, y + h);  // the arched door
    cairo_line_to(cr, x + w * 0.25, y + h * 0.68);
    cairo_curve_to(cr, x + w * 0.25, y + h * 0.45, x + w * 0.75, y + h * 0.45, x + w * 0.75, y + h * 0.68);
    cairo_line_to(cr, x + w * 0.75, y + h);
    cairo_close_path(cr);
    Styled(cr, Rgb(0x2a1e14), 0, false);
}

// A window on the wall: the sky and a cloud through a cross of bars.
void RoomWindow(cairo_t* cr, double x, double y, double w, double h, const ArtColour& frame) {
    // A frame 1.2 larger than the opening, with the sky painted over its middle; what stays
    // visible is the border. The bars come last and so cross the cloud.
    RoundRect(cr, x - 1.2, y - 1.2, w + 2.4, h + 2.4, 1);
    Styled(cr, frame, 0.5, false);
    cairo_rectangle(cr, x, y, w, h);
    Styled(cr, Rgb(0x9ad4f4), 0, false);
    Oval(cr, x + w * 0.35, y + h * 0.35, w * 0.18, h * 0.1);
    Oval(cr, x + w * 0.5, y + h * 0.3, w * 0.14, h * 0.12);
    Source(cr, Rgb(0xffffff, 0.9));
    cairo_fill(cr);
    cairo_rectangle(cr, x + w / 2 - 0.6, y, 1.2, h);
    cairo_rectangle(cr, x, y + h / 2 - 0.8, w, 1.6);
    Styled(cr, frame, 0, false);
}

// A board with a flat dark `face` in a frame of `rim` over (x, y, w, h):
// the pond's sign, the pet room's slates. The face keeps almost no
// gradient, so the light text a screen writes over it reads everywhere.
void Board(cairo_t* cr, double x, double y, double w, double h, const ArtColour& face, const ArtColour& rim) {
    // The face is inset by 1, and that margin is the visible rim. The fifth argument of Styled is
    // unused without gloss and is there to reach the last one, the lift: 0.2 on the rim but 0.06
    // on the face.
    RoundRect(cr, x, y, w, h, 1);
    Styled(cr, rim, 0.35, false, 0.55, 0.2);
    RoundRect(cr, x + 1, y + 1, w - 2, h - 2, 0.6);
    Styled(cr, face, 0, false, 0.55, 0.06);
}

// Two posts from `top` down to `bottom` at `xs`, for a board to stand on.
void Posts(cairo_t* cr, std::initializer_list<double> xs, double top, double bottom, const ArtColour& wood) {
    // The posts go into one path, so a single call shades and outlines them.
    for (const double x : xs) cairo_rectangle(cr, x - 0.8, top, 1.6, bottom - top);
    Styled(cr, wood, 0.3, false, 0.55, 0.15);
}

// Where the pet screen writes over its room in light letters: a slate for
// the pet's name, level and level-up lines, a plank for the coins and
// rubies (the screen's layout puts them there), framed in `rim`; `posts`
// stands them outdoors.
void RoomBoards(cairo_t* cr, const ArtColour& rim, bool posts) {
    // The posts come first so that the boards hide their tops: the first pair starts at y = 35
    // behind a slate that ends at 36, the second at 48 behind a plank that ends at 48.6.
    if (posts) {
        Posts(cr, {17.0, 35.0}, 35, 50, rim);
        Posts(cr, {4.0, 19.0}, 48, 56, rim);
    }
    Board(cr, 14, 18.5, 24, 17.5, Rgb(0x2e3a34), rim);
    Circle(cr, 34.4, 32.2, 0.9);  // a paw drawn in chalk
    // Four toes around the pad, the middle two half a unit higher. They join the pad's path, so
    // one translucent fill covers them all and the white does not add up where shapes meet.
    for (int t = 0; t < 4; ++t) Circle(cr, 32.9 + t * 1.0, 30.6 - (t == 1 || t == 2 ? 0.5 : 0), 0.35);
    Source(cr, Rgb(0xffffff, 0.22));
    cairo_fill(cr);
    Board(cr, 1.5, 36.6, 20.5, 12, Rgb(0x4a2e1c), rim);
}

// The pet's room as its upgrades furnish it: 0 the cosy kennel (a warm room
// with a window, boards, a rug, a basket and the kennel), 1 the garden (sky,
// hedge, fence, lawn, flowers and the kennel outside), 2 the palace (columns,
// drapes, a red carpet and a cushion with tassels); each with its boards.
void PetRoom(cairo_t* cr, const ArtColour& c, int kind) {
    // `c` means something different by kind: the lawn here, the wall in the two indoor rooms. The
    // garden paints its whole picture and returns, so nothing further down applies to it.
    if (kind == 1) {
        cairo_rectangle(cr, 0, 0, 100, 62);
        Styled(cr, Rgb(0x9ad4f4), 0, false);
        for (int t = 0; t < 9; ++t) {  // the hedge
            Oval(cr, 4 + t * 12, 44 - (t % 3) * 2, 9, 11);
            Styled(cr, Rgb(t % 2 ? 0x3f7f3a : 0x4f8f42), 0.3, false);
        }
        // Seventeen pickets 6.2 apart, from x = 1 to just past the right edge. The two rails are
        // painted over them.
        for (int p = 0; p < 17; ++p) {  // the picket fence
            const double x = 1 + p * 6.2;
            Polygon(cr, {{x, 62}, {x, 47}, {x + 1.6, 45}, {x + 3.2, 47}, {x + 3.2, 62}});
            Styled(cr, Rgb(0xf4f0e6), 0.25, false);
        }
        cairo_rectangle(cr, 0, 51, 100, 1.4);
        cairo_rectangle(cr, 0, 57, 100, 1.4);
        Styled(cr, Rgb(0xe0dacc), 0, false);
        RoomFloor(cr, c, false);
        for (int f = 0; f < 14; ++f) {  // flowers in the lawn
            // A fixed scatter without a random source: the remainder by 3 shifts x and f * 37 % 30
            // spreads y over 64 to 93, so the picture is the same on each run. Flower 1 lands at
            // (12.4, 71).
            const double x = 4 + f * 7.1 + (f % 3) * 1.3, y = 64 + (f * 37 % 30);
            // Flower 4, at x = 33.7 and y = 92, is left out by this; flower 5 at (42.1, 69) lies
            // above the line and stays.
            if (x > 30 && x < 70 && y > 70) continue;  // the pet's place stays clear
            Oval(cr, x, y, 0.9, 1.2);
            Source(cr, Rgb(f % 3 == 0 ? 0xff5c8a : f % 3 == 1 ? 0xfff6d0 : 0xffd23a));
            cairo_fill(cr);
        }
        // The boards go before the kennel, so the kennel stands in front of their posts.
        RoomBoards(cr, Rgb(0x8a5a32), true);
        Kennel(cr, 3, 46, 19, 26, Rgb(0xb07a44), Rgb(0xc04a3a));
        Oval(cr, 50, 84, 24, 6);  // the pet's patch of shade
        Source(cr, Rgb(0x2a4a1a, 0.18));
        cairo_fill(cr);
        return;
    }
    const bool palace = kind == 2;
    cairo_rectangle(cr, 0, 0, 100, 62);  // the wall
    Styled(cr, c, 0, false);
    // The stripes are gathered first and filled once below, at half opacity over the wall's
    // gradient.
    for (int s = 0; s < 14; ++s) {  // the wallpaper's stripes
        cairo_rectangle(cr, s * 7.5, 0, 3.2, 62);
    }
    ArtColour stripe = Mix(c, 0.14);
    stripe.a = 0.5;
    Source(cr, stripe);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 55, 100, 7);  // the skirting
    Styled(cr, Mix(c, -0.45), 0.3, false);
    if (palace) {
        RoomFloor(cr, Rgb(0xe8dcc8), false);
        for (int k = 0; k < 6; ++k) {  // chequered marble
            for (int j = 0; j < 12; ++j) {
                if ((k + j) % 2 == 0) continue;
                // The tiles are squares in plan, spread sideways by a factor that grows from 1 at
                // the wall to about 2 at the lower edge. Row 0, column 5 runs from x = 42 to 50.4
                // at y = 60, and with the factor 1.1675 from 40.7 to 50.5 at y = 66.7. The lower
                // edge of a row uses the same factor as the upper edge of the next, so the joints
                // meet.
                const double y0 = 60 + k * 6.7, y1 = y0 + 6.7;
                const double x0 = j * 8.4 - 50, x1 = x0 + 8.4;
                const double f0 = 1 + (y0 - 60) / 40, f1 = 1 + (y1 - 60) / 40;
                Polygon(cr, {{50 + x0 * f0, y0}, {50 + x1 * f0, y0}, {50 + x1 * f1, y1}, {50 + x0 * f1, y1}});
            }
        }
        Source(cr, Rgb(0xc8b8a0, 0.8));
        // One fill for the whole chequer, as the polygons were gathered into a single path.
        cairo_fill(cr);
        for (const double x : {8.0, 92.0}) {  // columns with gold capitals
            cairo_rectangle(cr, x - 4, 6, 8, 52);
            Styled(cr, Rgb(0xf4ecdc), 0.4, true, 0.4);
            cairo_rectangle(cr, x - 5.5, 3, 11, 4);
            cairo_rectangle(cr, x - 5.5, 56, 11, 4);
            Styled(cr, Rgb(0xe0b840), 0.4, false);
        }
        for (int side = 0; side < 2; ++side) {  // drapes drawn aside
            // `s` turns the offsets round, so the right-hand drape mirrors the left one.
            const double x = side == 0 ? 14 : 86, s = side == 0 ? 1 : -1;
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x + s * 16, 0);
            cairo_curve_to(cr, x + s * 8, 20, x + s * 2, 32, x + s * 4, 50);
            cairo_line_to(cr, x, 50);
            cairo_close_path(cr);
            Styled(cr, Rgb(0xa02a3a), 0.4, false);
        }
        Polygon(cr, {{40, 60}, {60, 60}, {80, 100}, {20, 100}});  // the red carpet
        Styled(cr, Rgb(0xc02a3a), 0.4, false);
        // A narrower trapezium inside the carpet, stroked and not filled: its gold border.
        Polygon(cr, {{42, 60}, {58, 60}, {76, 100}, {24, 100}});
        Source(cr, Rgb(0xe0b840, 0.9));
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
        Oval(cr, 50, 84, 20, 7);  // the cushion the pet stands on
        Styled(cr, Rgb(0x6a3a9a), 0.6, true, 0.4);
        for (const double x : {30.0, 70.0}) {
            Circle(cr, x, 86, 1.4);
            Styled(cr, Rgb(0xe0b840), 0.3, false);
        }
        Star(cr, 50, 16, 5, 2, 5);  // the crest over the pet
        Styled(cr, Rgb(0xe0b840), 0.4, false);
        // Placed after the columns and drapes, because the slate overlaps the left drape and has
        // to stay readable over it.
        RoomBoards(cr, Rgb(0xe0b840), false);
        return;
    }
    RoomWindow(cr, 40, 10, 20, 30, Rgb(0xf4ecdc));
    RoundRect(cr, 76, 18, 12, 14, 1);  // a framed picture on the wall
    Styled(cr, Rgb(0x9a6a3a), 0.4, false);
    RoundRect(cr, 77.4, 19.4, 9.2, 11.2, 0.5);
    Styled(cr, Rgb(0xf4ecd8), 0, false);
    RoomBoards(cr, Rgb(0x9a6a3a), false);
    RoomFloor(cr, Rgb(0xb8844c), true);
    // Floor, then rug, then basket and kennel: each stands on what was painted before it.
    Oval(cr, 50, 76, 28, 9);  // the rug the pet stands on
    Styled(cr, Rgb(0x4a7ab0), 0.5, false);
    Oval(cr, 50, 76, 22.5, 6.6);
    Source(cr, Rgb(0xf4e6c8, 0.8));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    Oval(cr, 87, 80, 11, 5);  // the basket with its cushion
    Styled(cr, Rgb(0xa87a40), 0.5, false);
    Oval(cr, 87, 78, 8.5, 3);
    Styled(cr, Rgb(0xd85a5a), 0.3, false);
    // Its roof stays under the plank's rubies, which the screen writes in white.
    Kennel(cr, 3, 44, 18, 24, Rgb(0xc08a50), Rgb(0xc04a3a));
}

// The level-up's puppy: it leaps and lands over its frames (0-3), its tail
// wagging, stars turning around it.
void PuppyCheer(cairo_t* cr, const ArtColour& fur, int frame) {
    // The height of the leap for each frame, in the puppy's own units. It is drawn at 0.72 of its
    // size, so the highest, 16, raises it by 11.5.
    static constexpr double kLift[] = {0, 10, 16, 8};
    for (int s = 0; s < 5; ++s) {
        // Five stars 72 degrees apart, moved on by 0.3 radians a frame along an ellipse. The same
        // angle is passed as the star's turn, so one point of the star faces outwards.
        const double a = -M_PI / 2 + s * 2 * M_PI / 5 + frame * 0.3;
        Star(cr, 50 + 42 * std::cos(a), 46 + 36 * std::sin(a), 7, 3, 5, a);
        Styled(cr, Rgb(0xffd23a), 1.2, false);
    }
    cairo_save(cr);
    // Fits the puppy's box into x = 15 to 87 and y = 12 to 84, which leaves the border for the
    // stars.
    cairo_translate(cr, 15, 12);
    cairo_scale(cr, 0.72, 0.72);
    // The frame's lowest two bits pick the height, so the index stays in the table; odd and even
    // frames swap the legs and the side of the wag.
    Puppy(cr, fur, frame % 2, kLift[frame & 3], frame % 2 ? 1 : -1);
    cairo_restore(cr);
}

// A bone's outline centred at (cx, cy), turned by `turn`, `scale` times the
// bone symbol's size; the knobs and shaft fill as one shape.
void BonePath(cairo_t* cr, double cx, double cy, double turn, double scale) {
    // Only the path is left behind: the transform is undone, so the caller's outline keeps its
    // usual width at any `scale`.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    cairo_scale(cr, scale, scale);
    RoundRect(cr, -30, -9, 60, 18, 6);
    for (const double x : {-32.0, 32.0}) {
        Circle(cr, x, -10, 11);
        Circle(cr, x, 10, 11);
    }
    cairo_restore(cr);
    // Set after the restore, since the fill rule is part of the saved state and would be undone by
    // it. The knobs overlap the shaft and each other, and the winding rule keeps those overlaps
    // filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// A toy or a food in the 100 x 100 box: 0 the squeaky ball, 1 the rope
// bone, 2 the golden frisbee, 3 the bone biscuit, 4 the meaty feast.
void PetThing(cairo_t* cr, const ArtColour& c, int kind) {
    switch (kind) {
        case 0:
            Circle(cr, 50, 52, 40);
            Styled(cr, c, kLine);
            cairo_move_to(cr, 12, 44);
            cairo_curve_to(cr, 30, 64, 70, 64, 88, 44);
            Source(cr, Rgb(0xfff4e0));
            cairo_set_line_width(cr, 9);
            cairo_stroke(cr);
            break;
        case 1:
        case 3: {
            // The two bones share their outline; what sets them apart are the marks added below.
            BonePath(cr, 50, 50, -M_PI / 6, 1);
            Styled(cr, c, kLine);
            cairo_save(cr);
            // The same move and turn as in the call above, so the marks can be given along the
            // bone, with x running down its shaft. Changing one angle means changing the other.
            cairo_translate(cr, 50, 50);
            cairo_rotate(cr, -M_PI / 6);
            if (kind == 1) {  // the rope's twists, red knots at the ends
                for (int k = -4; k <= 4; ++k) {
                    cairo_move_to(cr, k * 6 - 3, -8);
                    cairo_line_to(cr, k * 6 + 3, 8);
                }
                Source(cr, Mix(c, -0.4));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
                for (const double x : {-27.0, 27.0}) {
                    cairo_rectangle(cr, x - 3, -10, 6, 20);
                    Styled(cr, Rgb(0xd03a3a), 1.5, false);
                }
            } else {  // the biscuit's baked dots
                for (const double x : {-16.0, 0.0, 16.0}) {
                    Circle(cr, x, 0, 2.4);
                    Source(cr, Mix(c, -0.35));
                    cairo_fill(cr);
                }
            }
            cairo_restore(cr);
            break;
        }
        case 2:
            Oval(cr, 50, 54, 44, 26);
            Styled(cr, c, kLine, true, 0.6);
            Oval(cr, 50, 52, 28, 15);
            Source(cr, Mix(c, -0.3));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            Oval(cr, 50, 51, 12, 6);
            Styled(cr, Mix(c, 0.3), 1.5, false);
            break;
        // Also taken for a kind above 4. The meat and the bone are painted first and the bowl over
        // them, so that they seem to lie in it.
        default: {  // a bowl heaped with meat and a bone
            Circle(cr, 38, 40, 15);
            Circle(cr, 58, 36, 17);
            Circle(cr, 72, 46, 12);
            Styled(cr, c, kLine * 0.7);
            BonePath(cr, 56, 30, -M_PI / 5, 0.53);
            Styled(cr, Rgb(0xf4e8d0), kLine * 0.6);
            cairo_move_to(cr, 10, 50);
            cairo_line_to(cr, 90, 50);
            cairo_curve_to(cr, 88, 78, 74, 90, 50, 90);
            cairo_curve_to(cr, 26, 90, 12, 78, 10, 50);
            cairo_close_path(cr);
            Styled(cr, Rgb(0x3a7ad0), kLine);
            Oval(cr, 50, 50, 40, 6);
            Styled(cr, Rgb(0x5a9ae8), kLine * 0.6, false);
            Circle(cr, 50, 72, 5);  // a paw on the bowl
            // The toes lie on a shallow curve: the outer ones, 8 from the middle, at y = 61.6 and
            // the inner ones, 3 away, at 63.1.
            for (const double x : {42.0, 47.0, 53.0, 58.0}) Circle(cr, x, 64 - std::abs(x - 50) * 0.3, 2);
            Source(cr, Rgb(0xffffff, 0.85));
            cairo_fill(cr);
            break;
        }
    }
}

void Limb(cairo_t* cr, double x, double y, double length, double angle, double width, const ArtColour& c);

// A unit circle stretched into place. The scale is undone before returning, so a caller that
// strokes the path gets a line of even width. Like Circle it only appends, and several ovals can
// be gathered for one fill.
void Oval(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    Circle(cr, 0, 0, 1);
    cairo_restore(cr);
}

// Light rings on water, stroked `line` wide.
void Ripples(cairo_t* cr, std::initializer_list<Point> at, double rx, double ry, double line, double alpha) {
    // Stroked one at a time, so crossing rings add up instead of merging.
    for (const Point& r : at) {
        Oval(cr, r.first, r.second, rx, ry);
        Source(cr, {1, 1, 1, alpha});
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
    }
}

// Bulrushes `width` wide from `top`, `height` tall, a brown head on each.
void Reeds(cairo_t* cr, std::initializer_list<double> xs, double top, double width, double height) {
    for (const double x : xs) {
        // The stalk starts 1 below `top`, under the head. The head is twice as wide and begins
        // half a width to the left, which centres it: with width 2.5 at x = 16 the stalk spans 16
        // to 18.5 and the head 14.75 to 19.75.
        RoundRect(cr, x, top + 1, width, height - 1, width / 2);
        Styled(cr, Rgb(0x4a8a3a), 0, false);
        RoundRect(cr, x - width / 2, top, width * 2, height / 3, width);
        Styled(cr, Rgb(0x7a4a2a), 0, false);
    }
}

// A frog facing right in the 100 x 100 box, sitting on its lower edge.
// `crouch` presses it down before a jump; `leap` stretches it in flight;
// `tongue` (0-1) is how far its tongue reaches; `look` turns its pupils
// (-1 back, 1 ahead); `throat` swells the croaking sac; `blink` shuts its eyes.
struct FrogPose {
    // The Symbols table fills this by position, so the order of the fields matters: {0, 0.35, 1}
    // is no crouch, a tongue about a third out and a look ahead. A field added anywhere but at the
    // end would shift the meaning of those lists.
    double crouch = 0, tongue = 0, look = 0, throat = 0;
    // `heart` adds a floating heart; `cheer` lifts the front leg and puts a star over the head.
    // The rest of the pose is unaffected by either.
    bool leap = false, blink = false, heart = false, cheer = false;
};

void Frog(cairo_t* cr, const ArtColour& c, const FrogPose& p) {
    // Both tones come from the requested colour, so a recoloured frog stays consistent.
    const ArtColour belly = Mix(c, 0.55), dark = Mix(c, -0.35);
    cairo_save(cr);
    if (p.leap) {  // in flight: tilted up, hind legs trailing
        // Turned about the middle of the box and not about its corner; the negative angle lifts
        // the nose, as the frog faces right.
        cairo_translate(cr, 50, 50);
        cairo_rotate(cr, -0.35);
        cairo_translate(cr, -50, -50);
    }
    // How far a crouch lowers the body, up to 8, and the head's parts with it. The body oval also
    // flattens, from a radius of 24 to 20, and widens from 36 to 39, so it looks pressed down
    // instead of sliding into the ground.
    const double sink = p.crouch * 8;
    // Shadow on the ground (left behind in flight).
    if (!p.leap) {
        Oval(cr, 50, 95, 38, 5);
        Source(cr, {0, 0, 0, 0.22});
        cairo_fill(cr);
    }
    // Hind legs: folded haunches, or stretched out behind in flight.
    if (p.leap) {
        // Two trailing legs, the second 8 lower than the first.
        for (const double dy : {0.0, 8.0}) {
            Polygon(cr, {{30, 66 + dy}, {4, 78 + dy}, {0, 86 + dy}, {12, 86 + dy}, {34, 76 + dy}});
            Styled(cr, dark, 3, false);
        }
    } else {
        Oval(cr, 28, 76 + sink * 0.5, 20, 14 - p.crouch * 3);
        Styled(cr, dark, 3, false);
        RoundRect(cr, 10, 86 + sink * 0.2, 30, 7, 3.5);  // the webbed foot
        Styled(cr, dark, 2.5, false);
    }
    // Body and head in one rounded shape.
    Oval(cr, 52, 66 + sink, 36 + p.crouch * 3, 24 - p.crouch * 4);
    Styled(cr, c, kLine);
    // A pale belly and the throat sac.
    Oval(cr, 64, 76 + sink, 18, 10 - p.crouch * 2);
    Source(cr, belly);
    cairo_fill(cr);
    if (p.throat > 0) {
        // The radius grows from 5 to 15, so the two croak frames, 0.4 and 1, show 9 and 15.
        Circle(cr, 76, 76 + sink, 5 + p.throat * 10);
        Styled(cr, Mix(c, 0.7), 2.5);
    }
    // Front legs.
    Limb(cr, 70, 74 + sink, 18 - sink, p.cheer ? 2.6 : -0.15, 7, c);
    // Spots on its back.
    for (const Point& s : {Point{38, 58}, Point{50, 52}, Point{30, 68}}) {
        Circle(cr, s.first, s.second + sink, 3.5);
        Source(cr, {dark.r * 0.8, dark.g * 0.8, dark.b * 0.8, 0.6});
        cairo_fill(cr);
    }
    // The eyes bulge on top of the head.
    for (const double ex : {56.0, 74.0}) {
        // Eyes, mouth and tongue add `sink` to their heights, which keeps them on the head in a
        // crouch.
        const double ey = 44 + sink;
        Circle(cr, ex, ey, 10);
        Styled(cr, c, 3);
        if (p.blink) {
            // A closed lid is one curve; the white and the pupil are then left out.
            cairo_move_to(cr, ex - 7, ey + 1);
            cairo_curve_to(cr, ex - 3, ey + 5, ex + 3, ey + 5, ex + 7, ey + 1);
            Source(cr, Mix(c, -0.7));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        } else {
            Circle(cr, ex, ey, 7);
            Source(cr, Rgb(0xfffbe8));
            cairo_fill(cr);
            // `look` moves the pupil by up to 3, which keeps it within the white: 3 + 3.6 is less
            // than 7.
            Circle(cr, ex + 3 * p.look, ey + 1, 3.6);
            Source(cr, Rgb(0x1a1a10));
            cairo_fill(cr);
        }
    }
    // The mouth, and the tongue shooting out of it.
    cairo_move_to(cr, 64, 62 + sink);
    cairo_curve_to(cr, 74, 68 + sink, 84, 66 + sink, 88, 60 + sink);
    Source(cr, Mix(c, -0.7));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    if (p.tongue > 0) {
        // The tip moves right and up as the tongue extends: at 0.35 it lies at (89.2, 46.3) and at
        // 1 at (97, 32), without a crouch. The pad on its end has to use the same numbers as the
        // line.
        const double reach = 88 + p.tongue * 12;
        cairo_move_to(cr, 86, 62 + sink);
        cairo_line_to(cr, reach - 3, 54 + sink - p.tongue * 22);
        Source(cr, Rgb(0xe0607a));
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        Circle(cr, reach - 3, 54 + sink - p.tongue * 22, 4.5);
        Styled(cr, Rgb(0xe0607a), 2, false);
    }
    // The heart and the star come after the restore, so they stay upright while a leaping frog is
    // tilted.
    cairo_restore(cr);
    if (p.heart) {  // a kiss: a heart floats up beside it
        cairo_move_to(cr, 86, 30);
        cairo_curve_to(cr, 70, 18, 78, 4, 86, 14);
        cairo_curve_to(cr, 94, 4, 102, 18, 86, 30);
        cairo_close_path(cr);
        Styled(cr, Rgb(0xf05080), 2.5);
    }
    if (p.cheer) {  // a prize: a star over its head
        Star(cr, 64, 14, 13, 6, 5);
        Styled(cr, Rgb(0xffd23a), 2.5);
    }
}

// The pond's insects, facing right, wings beating over two frames.
void Insect(cairo_t* cr, const ArtColour& c, const std::string& kind, int beat) {
    // Height of the wings: full on beat 0 and about a third on the other. A kind other than
    // "dragonfly" or "bee" is painted as the beetle.
    const double up = beat == 0 ? 1 : 0.35;
    const ArtColour wing = Rgb(0xe8f6ff, 0.75);
    if (kind == "dragonfly") {
        RoundRect(cr, 6, 46, 62, 8, 4);  // the long tail
        Styled(cr, c, 2.5);
        for (const double x : {58.0, 70.0})
            for (int side = -1; side <= 1; side += 2) {
                cairo_save(cr);
                cairo_translate(cr, x, 48);
                // The unit circle is centred one radius away from the origin, so its edge touches
                // the body whatever the scale. The beat therefore shortens the wing without
                // pulling it off its root.
                cairo_scale(cr, 7, 26 * up);
                Circle(cr, 0, side, 1);
                cairo_restore(cr);
                Styled(cr, wing, 1.5, false);
            }
        Circle(cr, 72, 50, 9);
        Styled(cr, c, 2.5);
        Circle(cr, 82, 48, 7);
        Styled(cr, Mix(c, -0.3), 2.5);
        return;
    }
    const bool bee = kind == "bee";
    // The wings are painted before the body, which covers their roots.
    for (int side = -1; side <= 1; side += 2) {  // wings over the back
        cairo_save(cr);
        cairo_translate(cr, 46 - side * 6, 34);
        cairo_rotate(cr, side * 0.3);
        cairo_scale(cr, bee ? 12 : 16, (bee ? 20 : 16) * up);
        Circle(cr, 0, -0.6, 1);
        cairo_restore(cr);
        Styled(cr, bee ? wing : Mix(c, -0.2), 2, false);
    }
    Oval(cr, 48, 56, 30, 22);
    Styled(cr, c, kLine);
    if (bee) {  // the stripes
        // Styled used up the body's path, so the same oval is built again as the clip that cuts
        // the square stripes to the round body.
        Oval(cr, 48, 56, 30, 22);
        cairo_clip(cr);
        for (const double x : {36.0, 54.0}) {
            cairo_rectangle(cr, x, 30, 8, 50);
            Source(cr, Rgb(0x2a2010));
            cairo_fill(cr);
        }
        cairo_reset_clip(cr);
    } else {  // the beetle's spots and the line between its shells
        cairo_move_to(cr, 48, 34);
        cairo_line_to(cr, 48, 78);
        Source(cr, Mix(c, -0.6));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        for (const Point& s : {Point{36, 50}, Point{60, 50}, Point{40, 66}, Point{56, 66}}) {
            Circle(cr, s.first, s.second, 4);
            Source(cr, Rgb(0x20140c));
            cairo_fill(cr);
        }
    }
    Circle(cr, 82, 56, 11);
    Styled(cr, Rgb(0x2a2420), 2.5);
    Circle(cr, 86, 52, 2.5);
    Source(cr, Rgb(0xffffff));
    cairo_fill(cr);
}

// A pond's water in an oval filling the box: ripples, reeds and lily pads;
// `rim` the stones around it (grey, silver, gold).
void PondWater(cairo_t* cr, const ArtColour& c, unsigned rim) {
    // The rim is a whole oval; the smaller one of water painted over it leaves a ring of stones.
    Oval(cr, 50, 52, 47, 43);
    Styled(cr, Rgb(rim), 3, true, 0.4);
    Oval(cr, 50, 54, 40, 35);
    Styled(cr, c, 2, true, 0.3);
    Ripples(cr, {Point{36, 46}, Point{62, 64}}, 10, 3, 1.2, 0.4);
    for (const Point& pad : {Point{30, 62}, Point{68, 42}}) {
        cairo_move_to(cr, pad.first, pad.second);
        // Starts at 0.5 and stops 0.1 short of the full turn. With the line to and from the centre
        // this leaves a notch 0.6 radians wide at the right of the pad.
        cairo_arc(cr, pad.first, pad.second, 7, 0.5, 2 * M_PI - 0.1);
        cairo_close_path(cr);
        Styled(cr, Rgb(0x3f9a3f), 1.5, false);
    }
    Reeds(cr, {16.0, 20.0, 84.0}, 28, 2.5, 32);  // at the edge
}

// A whole scene filling a wide box: the sky, trees on the far shore, and a
// pond of `water` below (the frog pond's backdrops); `meadow` leaves the
// pond and its sign out.
void PondScene(cairo_t* cr, const ArtColour& water, bool meadow) {
    // Painted from back to front: sky, sign, trees, grass and pond. The circles of the trees are
    // whole, and the grass from y = 38 down hides their lower parts and makes the shoreline.
    cairo_rectangle(cr, 0, 0, 100, 40);
    Styled(cr, Rgb(0x9ad4f4), 0, false);
    // The sign precedes the trees, so the feet of its posts vanish behind them.
    if (!meadow) {  // a sign on the far shore under the play's help line (white)
        Posts(cr, {27.0, 73.0}, 15, 34, Rgb(0x7a5030));
        Board(cr, 18.5, 5, 63, 11.5, Rgb(0x5a3a22), Rgb(0x8a5a32));
        for (const double y : {8.8, 12.6}) {  // the planks' joints
            cairo_move_to(cr, 19.5, y);
            cairo_line_to(cr, 80.5, y);
        }
        Source(cr, Rgb(0x3e2614, 0.8));
        cairo_set_line_width(cr, 0.25);
        cairo_stroke(cr);
    }
    for (int t = 0; t < 8; ++t) {
        Circle(cr, 6 + t * 13, 34 - (t % 3) * 2, 9 + (t % 2) * 2);
        Styled(cr, Rgb(t % 2 ? 0x3f7f3a : 0x4f8f42), 0.6, false);
    }
    cairo_rectangle(cr, 0, 38, 100, 62);
    Styled(cr, Rgb(0x8cc76a), 0, false);
    // The water colour is not used in this form, and the grass has a fixed green, so recolouring
    // the meadow has no effect on it.
    if (meadow) return;
    Oval(cr, 50, 72, 48, 26);
    Styled(cr, water, 0.8, true, 0.25);
    Ripples(cr, {Point{30, 66}, Point{66, 80}, Point{52, 60}}, 8, 1.2, 0.25, 0.35);
    Reeds(cr, {6.0, 8.0, 93.0, 95.0}, 55, 0.8, 17);
}

// A lily pad spanning its wide frame, a ring of ripples around it that
// widens on the second frame.
void LilyPad(cairo_t* cr, const ArtColour& c, int frame) {
    // The second frame widens the ring by 4 both ways; the pad itself is the same in both frames.
    Oval(cr, 50, 54, 44 + frame * 4, 36 + frame * 4);
    Source(cr, {1, 1, 1, 0.35});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_scale(cr, 40, 32);
    cairo_move_to(cr, 0, 0);
    // Leaves a notch of 0.3 radians at the top, between 0.05 before and 0.25 after straight up.
    // The path is built in a unit circle scaled to 40 x 32, and the scale is undone before the
    // outline is drawn.
    cairo_arc(cr, 0, 0, 1, -M_PI / 2 + 0.25, 3 * M_PI / 2 - 0.05);
    cairo_close_path(cr);
    cairo_restore(cr);
    Styled(cr, c, 2.5, true, 0.3);
    for (int v = 0; v < 6; ++v) {  // the veins
        // Six veins 0.9 radians apart, starting 0.6 past the top and so clear of the notch. They
        // reach 34 and 26 along the axes and end inside the edge at 40 and 32.
        const double a = -M_PI / 2 + 0.6 + v * 0.9;
        cairo_move_to(cr, 50, 50);
        cairo_line_to(cr, 50 + 34 * std::cos(a), 50 + 26 * std::sin(a));
    }
    Source(cr, Mix(c, -0.35));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// The prize levels' stage: curtains in `c` drawn aside, `lights` bulbs
// over it, the boards the frog stands on under a spotlight.
void Stage(cairo_t* cr, const ArtColour& c, int lights) {
    cairo_rectangle(cr, 0, 0, 100, 100);  // the lit backdrop, pale under the dark menu label
    Styled(cr, Mix(c, 0.45), 0, false, 0.55, 0.08);
    for (int side = 0; side < 2; ++side) {  // curtains drawn to the sides
        // One drawing serves both curtains: `x` is the outer edge and `s` the direction towards
        // the middle.
        const double x = side == 0 ? 0 : 100;
        const double s = side == 0 ? 1 : -1;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + s * 22, 0);
        cairo_curve_to(cr, x + s * 14, 30, x + s * 8, 50, x + s * 12, 80);
        cairo_line_to(cr, x, 80);
        cairo_close_path(cr);
        Styled(cr, c, 0.6, false);
    }
    RoundRect(cr, 0, 0, 100, 8, 1);  // the pelmet
    Styled(cr, Mix(c, -0.2), 0.6, false);
    for (int b = 0; b < lights; ++b) {
        // Spreads the bulbs evenly from x = 8 to 92: six of them are 16.8 apart. The maximum keeps
        // a single bulb from dividing by zero, and with no bulbs the loop does not run.
        Circle(cr, 8 + b * 84.0 / std::max(1, lights - 1), 11, 1.6);
        Styled(cr, Rgb(0xffe27a), 0.3, false);
    }
    // The boards come after the curtains and cover their lower ends, so the curtains seem to stop
    // at y = 54 although they are drawn to 80.
    cairo_rectangle(cr, 0, 54, 100, 46);  // the boards, the frog standing on them
    Styled(cr, Rgb(0xb07a44), 0, false);
    for (int k = 1; k < 8; ++k) {
        cairo_move_to(cr, 0, 54 + k * 6);
        cairo_line_to(cr, 100, 54 + k * 6);
    }
    Source(cr, Rgb(0x6a4422, 0.6));
    cairo_set_line_width(cr, 0.4);
    cairo_stroke(cr);
    Oval(cr, 50, 60, 18, 6);  // the spotlight where the frog sits
    Source(cr, {1, 1, 0.85, 0.35});
    cairo_fill(cr);
}

using Painter = std::function<void(cairo_t*, const ArtColour&)>;

// An entry of the symbol table. DrawSymbol passes `colour` when the caller's colour has an alpha
// of 0, and the caller's colour otherwise. `paint` draws in the 100 x 100 box with the transform
// already set.
struct SymbolDef {
    unsigned colour;  // the symbol's own colour
    Painter paint;
};

// Built on the first call and kept for the whole run, so references into it stay valid.
// SymbolNames reads its names from here, and an entry added below is known to IsSymbol without
// further registration. The start of a name matters: DrawSymbol stretches names with prefixes such
// as "pond_" or "cloud_" to their frame, so "cloud_a" is stretched while "cloud" is not.
const std::map<std::string, SymbolDef>& Symbols() {
    static const std::map<std::string, SymbolDef> symbols = {
        {"frog_sit", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {}); }}},
        {"frog_look_back", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0, -1}); }}},
        {"frog_look_ahead", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0, 1}); }}},
        {"frog_blink", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0, 0, 0, false, true}); }}},
        {"frog_croak_a", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0, 0, 0.4}); }}},
        {"frog_croak_b", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0, 0, 1}); }}},
        {"frog_crouch", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {1}); }}},
        {"frog_leap", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0, 0, 0, true}); }}},
        {"frog_tongue_a", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0.35, 1}); }}},
        {"frog_tongue_b", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0.7, 1}); }}},
        {"frog_tongue_c", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 1, 1}); }}},
        {"frog_kiss", {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0, 1, 0, false, false, true}); }}},
        {"frog_leap_kissed",
         {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0, 1, 0, true, false, true}); }}},
        {"frog_cheer",
         {0x48a848, [](cairo_t* cr, const ArtColour& c) { Frog(cr, c, {0, 0, 1, 0, false, false, false, true}); }}},
        {"dragonfly_0", {0x3080e0, [](cairo_t* cr, const ArtColour& c) { Insect(cr, c, "dragonfly", 0); }}},
        {"dragonfly_1", {0x3080e0, [](cairo_t* cr, const ArtColour& c) { Insect(cr, c, "dragonfly", 1); }}},
        {"beetle_0", {0xc03030, [](cairo_t* cr, const ArtColour& c) { Insect(cr, c, "beetle", 0); }}},
        {"beetle_1", {0xc03030, [](cairo_t* cr, const ArtColour& c) { Insect(cr, c, "beetle", 1); }}},
        {"bee_0", {0xe0c020, [](cairo_t* cr, const ArtColour& c) { Insect(cr, c, "bee", 0); }}},
        {"bee_1", {0xe0c020, [](cairo_t* cr, const ArtColour& c) { Insect(cr, c, "bee", 1); }}},
        {"pond_free", {0x2f6f8f, [](cairo_t* cr, const ArtColour& c) { PondWater(cr, c, 0x9a948a); }}},
        {"pond_silver", {0x5f7f98, [](cairo_t* cr, const ArtColour& c) { PondWater(cr, c, 0xc8d0da); }}},
        {"pond_golden", {0x7f6f2f, [](cairo_t* cr, const ArtColour& c) { PondWater(cr, c, 0xe0b840); }}},
        {"pond_scene", {0x2f6f8f, [](cairo_t* cr, const ArtColour& c) { PondScene(cr, c, false); }}},
        {"pond_meadow", {0x8cc76a, [](cairo_t* cr, const ArtColour& c) { PondScene(cr, c, true); }}},
        {"stage_1", {0x6a8a4a, [](cairo_t* cr, const ArtColour& c) { Stage(cr, c, 0); }}},
        {"stage_2", {0x4a6a9a, [](cairo_t* cr, const ArtColour& c) { Stage(cr, c, 6); }}},
        {"stage_3", {0x9a4a8a, [](cairo_t* cr, const ArtColour& c) { Stage(cr, c, 12); }}},
        {"lily_pad_0", {0x2f8f3f, [](cairo_t* cr, const ArtColour& c) { LilyPad(cr, c, 0); }}},
        {"lily_pad_1", {0x2f8f3f, [](cairo_t* cr, const ArtColour& c) { LilyPad(cr, c, 1); }}},
        {"bird_glide", {0xffffff, [](cairo_t* cr, const ArtColour& c) { Bird(cr, c, 0.1, 0); }}},
        {"bird_up", {0xffffff, [](cairo_t* cr, const ArtColour& c) { Bird(cr, c, 0.9, 0); }}},
        {"bird_level", {0xffffff, [](cairo_t* cr, const ArtColour& c) { Bird(cr, c, 0.0, 0); }}},
        {"bird_down", {0xffffff, [](cairo_t* cr, const ArtColour& c) { Bird(cr, c, -0.8, 0); }}},
        {"bird_dive", {0xffffff, [](cairo_t* cr, const ArtColour& c) { Bird(cr, c, 0.4, 0.9); }}},
        {"butterfly_open", {0xf48cc8, [](cairo_t* cr, const ArtColour& c) { Butterfly(cr, c, 1); }}},
        {"butterfly_half", {0xf48cc8, [](cairo_t* cr, const ArtColour& c) { Butterfly(cr, c, 0.55); }}},
        {"butterfly_closed", {0xf48cc8, [](cairo_t* cr, const ArtColour& c) { Butterfly(cr, c, 0.15); }}},
        {"cloud_a", {0xf4f7fb, [](cairo_t* cr, const ArtColour& c) { Cloud(cr, c, 0); }}},
        {"cloud_b", {0xf4f7fb, [](cairo_t* cr, const ArtColour& c) { Cloud(cr, c, 1); }}},
        {"cloud_c", {0xf4f7fb, [](cairo_t* cr, const ArtColour& c) { Cloud(cr, c, 2); }}},
        {"balloon", {0xc8553d, [](cairo_t* cr, const ArtColour& c) { Balloon(cr, c); }}},
        {"basket_0", {0xa0703a, [](cairo_t* cr, const ArtColour& c) { Basket(cr, c, 0); }}},
        {"basket_1", {0xa0703a, [](cairo_t* cr, const ArtColour& c) { Basket(cr, c, 1); }}},
        {"rock", {0x8a7a6a, [](cairo_t* cr, const ArtColour& c) { Rock(cr, c); }}},
        {"coin", {0xf2c230, [](cairo_t* cr, const ArtColour& c) { Coin(cr, 50, 50, 44, c); }}},
        {"coins",
         {0xf2c230,
          [](cairo_t* cr, const ArtColour& c) {
              // The two lower coins first, then the slightly larger one over both.
              Coin(cr, 34, 62, 30, c);
              Coin(cr, 66, 62, 30, c);
              Coin(cr, 50, 36, 32, c);
          }}},
        {"ruby", {0xe0304a, Gem}},
        {"gem", {0x30c060, Gem}},
        {"star",
         {0xffd23a,
          [](cairo_t* cr, const ArtColour& c) {
              Star(cr, 50, 54, 47, 21, 5);
              Styled(cr, c, kLine);
          }}},
        {"bolt",
         {0xffd84a,
          [](cairo_t* cr, const ArtColour& c) {
              Polygon(cr, {{58, 4}, {18, 56}, {44, 56}, {36, 96}, {82, 40}, {54, 40}, {66, 4}});
              Styled(cr, c, kLine);
          }}},
        {"drop",
         {0x9a5ad0,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 50, 4);
              cairo_curve_to(cr, 62, 30, 86, 48, 86, 66);
              cairo_curve_to(cr, 86, 86, 70, 96, 50, 96);
              cairo_curve_to(cr, 30, 96, 14, 86, 14, 66);
              cairo_curve_to(cr, 14, 48, 38, 30, 50, 4);
              cairo_close_path(cr);
              Styled(cr, c, kLine);
          }}},
        {"heart",
         {0xe8384f,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 50, 92);
              cairo_curve_to(cr, 10, 62, 2, 40, 10, 24);
              cairo_curve_to(cr, 20, 4, 46, 8, 50, 28);
              cairo_curve_to(cr, 54, 8, 80, 4, 90, 24);
              cairo_curve_to(cr, 98, 40, 90, 62, 50, 92);
              cairo_close_path(cr);
              Styled(cr, c, kLine);
          }}},
        {"plus",
         {0x4cc048,
          [](cairo_t* cr, const ArtColour& c) {
              Polygon(cr, {{38, 8},
                           {62, 8},
                           {62, 38},
                           {92, 38},
                           {92, 62},
                           {62, 62},
                           {62, 92},
                           {38, 92},
                           {38, 62},
                           {8, 62},
                           {8, 38},
                           {38, 38}});
              Styled(cr, c, kLine);
          }}},
        {"check",
         {0x54c040,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 16, 52);
              cairo_line_to(cr, 40, 76);
              cairo_line_to(cr, 84, 24);
              Stroked(cr, c, 16);
          }}},
        {"cross",
         {0xe04040,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 22, 22);
              cairo_line_to(cr, 78, 78);
              cairo_move_to(cr, 78, 22);
              cairo_line_to(cr, 22, 78);
              Stroked(cr, c, 16);
          }}},
        {"arrow",
         {0xffa020,
          [](cairo_t* cr, const ArtColour& c) {
              Polygon(cr, {{6, 36}, {52, 36}, {52, 12}, {94, 50}, {52, 88}, {52, 64}, {6, 64}});
              Styled(cr, c, kLine);
          }}},
        // Two arrows chasing each other round a circle: turn the building.
        {"rotate",
         {0x3c7ac8,
          [](cairo_t* cr, const ArtColour& c) {
              // Draws the same arrow twice, half a turn apart. The first arc runs from 0.35 to
              // 2.59 radians, and the gap of 0.9 before the next one has room for the arrowhead.
              for (int half = 0; half < 2; ++half) {
                  const double a0 = half * M_PI + 0.35, a1 = half * M_PI + M_PI - 0.55;
                  cairo_new_path(cr);
                  cairo_arc(cr, 50, 50, 32, a0, a1);
                  Stroked(cr, c, 12);
                  // The end of the arc, which is the middle of the arrowhead's base. From there
                  // the tip lies 18 along the direction of travel and the two corners 16 to either
                  // side, so the head follows the curve at any angle.
                  const double ex = 50 + 32 * std::cos(a1), ey = 50 + 32 * std::sin(a1);
                  const double tx = -std::sin(a1), ty = std::cos(a1);  // along the turn
                  const double nx = std::cos(a1), ny = std::sin(a1);   // out from the middle
                  Polygon(cr, {{ex + 18 * tx, ey + 18 * ty}, {ex + 16 * nx, ey + 16 * ny}, {ex - 16 * nx, ey - 16 * ny}});
                  Styled(cr, c, kLine);
              }
          }}},
        {"chevron",
         {0xffa020,
          [](cairo_t* cr, const ArtColour& c) {
              Polygon(cr, {{22, 10}, {48, 10}, {86, 50}, {48, 90}, {22, 90}, {60, 50}});
              Styled(cr, c, kLine);
          }}},
        {"gear",
         {0x8ca0b4,
          [](cairo_t* cr, const ArtColour& c) {
              // Sixteen steps of 22.5 degrees, radius 46 and 36 by turns, make eight teeth and
              // eight gaps. Each step has a flat covering 80 % of its angle, and the lines joining
              // one flat to the next become the sloping sides of the teeth.
              for (int i = 0; i < 16; ++i) {
                  const double a = i * M_PI / 8, r = i % 2 == 0 ? 46 : 36;
                  const double a0 = a - M_PI / 16 * 0.8, a1 = a + M_PI / 16 * 0.8;
                  if (i == 0) cairo_move_to(cr, 50 + r * std::cos(a0), 50 + r * std::sin(a0));
                  cairo_line_to(cr, 50 + r * std::cos(a0), 50 + r * std::sin(a0));
                  cairo_line_to(cr, 50 + r * std::cos(a1), 50 + r * std::sin(a1));
              }
              cairo_close_path(cr);
              Styled(cr, c, kLine);
              Circle(cr, 50, 50, 14);
              Source(cr, Mix(c, -0.55));
              cairo_fill(cr);
          }}},
        {"globe",
         {0x3c8ee0,
          [](cairo_t* cr, const ArtColour& c) {
              Circle(cr, 50, 50, 45);
              Styled(cr, c, kLine);
              cairo_save(cr);
              // The land is cut at 43 while the rim's outline, 4 wide on radius 45, starts there,
              // so no coast paints over the outline.
              Circle(cr, 50, 50, 43);
              cairo_clip(cr);
              cairo_move_to(cr, 20, 22);
              cairo_curve_to(cr, 40, 10, 58, 20, 50, 34);
              cairo_curve_to(cr, 44, 46, 56, 56, 46, 70);
              cairo_curve_to(cr, 36, 82, 22, 70, 24, 54);
              cairo_curve_to(cr, 26, 42, 8, 36, 20, 22);
              cairo_close_path(cr);
              cairo_move_to(cr, 66, 40);
              cairo_curve_to(cr, 80, 36, 96, 50, 88, 66);
              cairo_curve_to(cr, 80, 80, 64, 74, 66, 60);
              cairo_close_path(cr);
              Styled(cr, Rgb(0x58c048), 2.5, false);
              cairo_restore(cr);
          }}},
        {"bag",
         {0xf08a28,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_arc(cr, 50, 34, 16, M_PI, 2 * M_PI);
              Stroked(cr, Mix(c, -0.3), 6);
              Polygon(cr, {{16, 32}, {84, 32}, {92, 94}, {8, 94}});
              Styled(cr, c, kLine);
              Circle(cr, 34, 44, 4);
              Circle(cr, 66, 44, 4);
              Source(cr, Mix(c, -0.6));
              cairo_fill(cr);
          }}},
        {"chest",
         {0xb06a30,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 8, 46);
              cairo_curve_to(cr, 8, 14, 92, 14, 92, 46);
              cairo_close_path(cr);
              Styled(cr, Mix(c, 0.1), kLine);
              RoundRect(cr, 8, 46, 84, 44, 4);
              Styled(cr, c, kLine);
              for (double x : {20.0, 74.0}) {
                  cairo_rectangle(cr, x, 24, 7, 66);
                  Source(cr, Rgb(0xf2c230));
                  cairo_fill(cr);
              }
              RoundRect(cr, 42, 40, 16, 20, 3);
              Styled(cr, Rgb(0xf2c230), 2.5);
          }}},
        {"pencil",
         {0xf4b83c,
          [](cairo_t* cr, const ArtColour& c) {
              // Drawn lying along the x axis and turned by 45 degrees, which points the tip up to
              // the right. The parts are styled while still turned, so the shading runs across the
              // pencil and not down the page.
              cairo_save(cr);
              cairo_translate(cr, 50, 50);
              cairo_rotate(cr, -M_PI / 4);
              RoundRect(cr, -40, -12, 62, 24, 4);
              Styled(cr, c, kLine);
              Polygon(cr, {{22, -12}, {44, 0}, {22, 12}});
              Styled(cr, Rgb(0xf0d8b0), kLine, false);
              Polygon(cr, {{36, -4}, {44, 0}, {36, 4}});
              Source(cr, Rgb(0x303030));
              cairo_fill(cr);
              RoundRect(cr, -46, -12, 10, 24, 3);
              Styled(cr, Rgb(0xf080a0), kLine, false);
              cairo_restore(cr);
          }}},
        {"people",
         {0x4a90d8,
          [](cairo_t* cr, const ArtColour& c) {
              // The person behind goes first and is smaller and darker.
              Person(cr, 66, 14, 0.9, Mix(c, -0.15));
              Person(cr, 38, 24, 1.0, c);
          }}},
        {"person", {0x4a90d8, [](cairo_t* cr, const ArtColour& c) { Person(cr, 50, 12, 1.15, c); }}},
        {"scroll",
         {0xf0dca0,
          [](cairo_t* cr, const ArtColour& c) {
              RoundRect(cr, 20, 14, 60, 72, 4);
              Styled(cr, c, kLine, false);
              for (double y : {14.0, 86.0}) {
                  RoundRect(cr, 12, y - 7, 76, 14, 7);
                  Styled(cr, Rgb(0xb07840), kLine);
              }
              for (double y : {32.0, 44.0, 56.0, 68.0}) {
                  cairo_move_to(cr, 30, y);
                  // The last line of writing is shorter. Comparing with 68 is exact here, as the
                  // value comes straight from the list above.
                  cairo_line_to(cr, y == 68 ? 56 : 70, y);
              }
              Source(cr, Mix(c, -0.5));
              cairo_set_line_width(cr, 4);
              cairo_stroke(cr);
          }}},
        {"question",
         {0x4a90d8,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_arc(cr, 50, 34, 20, M_PI * 1.05, M_PI * 2.3);
              // Continues from the point where the arc ended, so hook and stem are one line
              // without a joint.
              cairo_curve_to(cr, 58, 52, 50, 54, 50, 64);
              Stroked(cr, c, 13);
              Circle(cr, 50, 84, 8);
              Styled(cr, c, kLine);
          }}},
        {"exclamation",
         {0xffd23a,
          [](cairo_t* cr, const ArtColour& c) {
              Polygon(cr, {{32, 6}, {68, 6}, {60, 64}, {40, 64}});
              Styled(cr, c, kLine);
              Circle(cr, 50, 83, 12);
              Styled(cr, c, kLine);
          }}},
        {"lock", {0xe8b030, Padlock}},
        {"clock",
         {0x5aa8e8,
          [](cairo_t* cr, const ArtColour& c) {
              Circle(cr, 50, 50, 44);
              Styled(cr, c, kLine);
              Circle(cr, 50, 50, 33);
              Source(cr, Rgb(0xfff8ec));
              cairo_fill(cr);
              cairo_move_to(cr, 50, 50);
              cairo_line_to(cr, 50, 24);
              cairo_move_to(cr, 50, 50);
              cairo_line_to(cr, 68, 58);
              Source(cr, Rgb(0x303848));
              cairo_set_line_width(cr, 6);
              cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
              cairo_stroke(cr);
          }}},
        {"hourglass",
         {0xe0b060,
          [](cairo_t* cr, const ArtColour& c) {
              Polygon(cr, {{26, 14},
                           {74, 14},
                           {74, 22},
                           {54, 50},
                           {74, 78},
                           {74, 86},
                           {26, 86},
                           {26, 78},
                           {46, 50},
                           {26, 22}});
              Styled(cr, Rgb(0xd8f0ff, 0.9), kLine, false);
              Polygon(cr, {{34, 80}, {66, 80}, {50, 62}});
              Source(cr, c);
              cairo_fill(cr);
              for (double y : {10.0, 82.0}) {
                  RoundRect(cr, 18, y, 64, 9, 3);
                  Styled(cr, Rgb(0xa06a38), kLine * 0.7);
              }
          }}},
        {"hammer",
         {0x9aa4b0,
          [](cairo_t* cr, const ArtColour& c) {
              // Upright in its own axes, then turned by 45 degrees. The head is painted after the
              // handle and covers its upper end.
              cairo_save(cr);
              cairo_translate(cr, 50, 50);
              cairo_rotate(cr, M_PI / 4);
              RoundRect(cr, -6, -16, 12, 60, 4);
              Styled(cr, Rgb(0xc08040), kLine);
              RoundRect(cr, -30, -38, 60, 24, 4);
              Styled(cr, c, kLine);
              cairo_restore(cr);
          }}},
        {"sparkle",
         {0xfff0a0,
          [](cairo_t* cr, const ArtColour& c) {
              Star(cr, 50, 50, 48, 11, 4);
              Styled(cr, c, kLine * 0.6);
              Star(cr, 80, 22, 14, 4, 4);
              Styled(cr, Mix(c, 0.5), kLine * 0.4, false);
          }}},
        {"gift",
         {0xe04a6a,
          [](cairo_t* cr, const ArtColour& c) {
              RoundRect(cr, 12, 42, 76, 50, 4);
              Styled(cr, c, kLine);
              RoundRect(cr, 6, 28, 88, 18, 4);
              Styled(cr, Mix(c, 0.1), kLine);
              const ArtColour ribbon = Rgb(0xffd23a);
              cairo_rectangle(cr, 43, 28, 14, 64);
              Styled(cr, ribbon, 2.5, false);
              cairo_move_to(cr, 50, 28);
              cairo_curve_to(cr, 30, 4, 14, 18, 28, 28);
              cairo_close_path(cr);
              cairo_move_to(cr, 50, 28);
              cairo_curve_to(cr, 70, 4, 86, 18, 72, 28);
              cairo_close_path(cr);
              Styled(cr, ribbon, kLine * 0.8);
          }}},
        {"trophy",
         {0xf2c230,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_arc(cr, 22, 30, 13, M_PI * 0.5, M_PI * 1.5);
              // Exactly where the right handle's arc begins, 13 above (78, 30). Without this move
              // a line would cross from the left handle to the right one.
              cairo_move_to(cr, 78, 17);
              cairo_arc(cr, 78, 30, 13, -M_PI * 0.5, M_PI * 0.5);
              Stroked(cr, c, 6);
              cairo_move_to(cr, 20, 12);
              cairo_line_to(cr, 80, 12);
              cairo_curve_to(cr, 80, 50, 64, 60, 56, 62);
              cairo_line_to(cr, 56, 74);
              cairo_line_to(cr, 44, 74);
              cairo_line_to(cr, 44, 62);
              cairo_curve_to(cr, 36, 60, 20, 50, 20, 12);
              cairo_close_path(cr);
              Styled(cr, c, kLine);
              RoundRect(cr, 28, 74, 44, 18, 3);
              Styled(cr, Rgb(0xa06a38), kLine);
          }}},
        {"medal",
         {0xf2c230,
          [](cairo_t* cr, const ArtColour& c) {
              // The two ribbons cross under the coin, which is painted last and hides their ends.
              Polygon(cr, {{26, 4}, {44, 4}, {56, 44}, {40, 48}});
              Styled(cr, Rgb(0x3a70d0), kLine * 0.7, false);
              Polygon(cr, {{74, 4}, {56, 4}, {44, 44}, {60, 48}});
              Styled(cr, Rgb(0xd84050), kLine * 0.7, false);
              Coin(cr, 50, 66, 30, c);
          }}},
        // A reward's full-screen backdrop: a warm light from the middle to a
        // deeper gold, opaque to the frame's corners, as a popup that hides
        // everything under it needs.
        {"backdrop",
         {0xe2b456,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_rectangle(cr, 0, 0, 100, 100);
              Source(cr, c);
              cairo_fill(cr);
              // The radius is 71 because the corners lie 50 * 1.414 = 70.7 from the middle, so the
              // gradient reaches them just as it arrives at the plain colour. Its stops are
              // opaque, which makes the picture opaque even for a translucent colour.
              cairo_pattern_t* g = cairo_pattern_create_radial(50, 50, 0, 50, 50, 71);
              cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.98, 0.9, 1);
              cairo_pattern_add_color_stop_rgba(g, 0.4, 0.98, 0.9, 0.64, 1);
              cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 1);
              cairo_set_source(cr, g);
              cairo_rectangle(cr, 0, 0, 100, 100);
              cairo_fill(cr);
              cairo_pattern_destroy(g);
          }}},
        {"glow",
         {0xfff0a0,
          [](cairo_t* cr, const ArtColour& c) {
              // Fades to alpha 0 at radius 50, the edge of the circle filled with it, so no rim
              // shows.
              cairo_pattern_t* g = cairo_pattern_create_radial(50, 50, 0, 50, 50, 50);
              cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.95);
              cairo_pattern_add_color_stop_rgba(g, 0.35, c.r, c.g, c.b, 0.7);
              cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
              cairo_set_source(cr, g);
              Circle(cr, 50, 50, 50);
              cairo_fill(cr);
              cairo_pattern_destroy(g);
          }}},
        {"ray",
         {0xfff6d0,
          [](cairo_t* cr, const ArtColour& c) {
              // A beam, bright at its foot and fading outwards, across the whole box.
              cairo_pattern_t* g = cairo_pattern_create_linear(0, 100, 0, 0);
              // Strongest at the narrow foot and gone at the wide top. Only the hue of `c` is
              // used; the opacity is fixed here.
              cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.45);
              cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
              cairo_set_source(cr, g);
              Polygon(cr, {{44, 100}, {56, 100}, {100, 0}, {0, 0}});
              cairo_fill(cr);
              cairo_pattern_destroy(g);
          }}},
        {"whirl",
         {0x60c0f0,
          [](cairo_t* cr, const ArtColour& c) {
              // Two turns of a spiral in steps of 0.1 radians. The radius grows by 3.2 a radian
              // from 4 to about 44, which stays inside the box.
              for (double t = 0; t <= 4 * M_PI; t += 0.1) {
                  const double r = 4 + t * 3.2;
                  if (t == 0) cairo_move_to(cr, 50 + r * std::cos(t), 50 + r * std::sin(t));
                  cairo_line_to(cr, 50 + r * std::cos(t), 50 + r * std::sin(t));
              }
              Stroked(cr, c, 8);
              Star(cr, 80, 20, 12, 3, 4);
              Source(cr, Rgb(0xffffff));
              cairo_fill(cr);
          }}},
        {"spinner",
         {0xf0d060,
          [](cairo_t* cr, const ArtColour& c) {
              for (int i = 0; i < 8; ++i) {
                  // Eight dots 45 degrees apart whose radius grows from 6 to 13.7 while they
                  // darken by up to 35 %.
                  const double a = i * M_PI / 4;
                  Circle(cr, 50 + 36 * std::cos(a), 50 + 36 * std::sin(a), 6 + i * 1.1);
                  Styled(cr, Mix(c, -0.05 * i), kLine * 0.6, false);
              }
          }}},
        {"house",
         {0xe07040,
          [](cairo_t* cr, const ArtColour& c) {
              RoundRect(cr, 20, 46, 60, 46, 3);
              Styled(cr, Rgb(0xf4e0b0), kLine);
              Polygon(cr, {{4, 50}, {50, 8}, {96, 50}});
              Styled(cr, c, kLine);
              RoundRect(cr, 42, 64, 16, 28, 2);
              Styled(cr, Rgb(0x9a6030), kLine * 0.7);
          }}},
        {"tree",
         {0x4cb040,
          [](cairo_t* cr, const ArtColour& c) {
              RoundRect(cr, 42, 58, 16, 38, 3);
              Styled(cr, Rgb(0x9a6030), kLine);
              Circle(cr, 50, 36, 32);
              Circle(cr, 28, 52, 18);
              Circle(cr, 72, 52, 18);
              Styled(cr, c, kLine);
          }}},
        {"flower",
         {0xf06aa0,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 50, 56);
              cairo_curve_to(cr, 48, 72, 54, 84, 50, 96);
              Stroked(cr, Rgb(0x4cb040), 6);
              // The petals are styled one by one, so each has its own outline and overlaps the one
              // before; the yellow middle then covers where they meet.
              for (int i = 0; i < 5; ++i) {
                  const double a = -M_PI / 2 + i * 2 * M_PI / 5;
                  Circle(cr, 50 + 22 * std::cos(a), 40 + 22 * std::sin(a), 15);
                  Styled(cr, c, kLine * 0.8);
              }
              Circle(cr, 50, 40, 12);
              Styled(cr, Rgb(0xffd23a), kLine * 0.8);
          }}},
        {"paw",
         {0xb07a45,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_save(cr);
              cairo_translate(cr, 50, 66);
              cairo_scale(cr, 1.2, 1);
              Circle(cr, 0, 0, 22);
              cairo_restore(cr);
              Styled(cr, c, kLine);
              const Point toes[] = {{20, 36}, {38, 18}, {62, 18}, {80, 36}};
              for (const Point& t : toes) {
                  Circle(cr, t.first, t.second, 11);
                  Styled(cr, c, kLine);
              }
          }}},
        {"bone",
         {0xf4e8d0,
          [](cairo_t* cr, const ArtColour& c) {
              // The outline that BonePath makes for the centre (50, 50), the turn -pi / 6 and
              // scale 1, written out again. The two do not share code, so a change to one leaves
              // the other as it is.
              cairo_save(cr);
              cairo_translate(cr, 50, 50);
              cairo_rotate(cr, -M_PI / 6);
              RoundRect(cr, -30, -9, 60, 18, 6);
              for (double x : {-32.0, 32.0}) {
                  Circle(cr, x, -10, 11);
                  Circle(cr, x, 10, 11);
              }
              cairo_restore(cr);
              cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
              Styled(cr, c, kLine);
          }}},
        {"book",
         {0x4a70c8,
          [](cairo_t* cr, const ArtColour& c) {
              RoundRect(cr, 14, 10, 72, 82, 5);
              Styled(cr, c, kLine);
              cairo_rectangle(cr, 24, 10, 6, 82);
              Source(cr, Mix(c, -0.4));
              cairo_fill(cr);
              RoundRect(cr, 40, 26, 36, 14, 2);
              Source(cr, Rgb(0xfff4d6));
              cairo_fill(cr);
          }}},
        {"mail",
         {0xf4ecd8,
          [](cairo_t* cr, const ArtColour& c) {
              RoundRect(cr, 8, 22, 84, 58, 5);
              Styled(cr, c, kLine);
              cairo_move_to(cr, 10, 26);
              cairo_line_to(cr, 50, 56);
              cairo_line_to(cr, 90, 26);
              Source(cr, Mix(c, -0.55));
              cairo_set_line_width(cr, kLine);
              cairo_stroke(cr);
          }}},
        {"bell",
         {0xf2c230,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 14, 78);
              cairo_curve_to(cr, 24, 68, 20, 20, 50, 16);
              cairo_curve_to(cr, 80, 20, 76, 68, 86, 78);
              cairo_close_path(cr);
              Styled(cr, c, kLine);
              Circle(cr, 50, 86, 9);
              Styled(cr, Mix(c, -0.2), kLine);
              Circle(cr, 50, 12, 6);
              Styled(cr, c, kLine * 0.7);
          }}},
        {"music",
         {0x8a60d0,
          [](cairo_t* cr, const ArtColour& c) {
              Polygon(cr, {{34, 20}, {84, 8}, {84, 70}, {76, 70}, {76, 24}, {42, 32}, {42, 80}, {34, 80}});
              Styled(cr, c, kLine * 0.8);
              for (const Point& p : {Point{28, 80}, Point{70, 70}}) {
                  cairo_save(cr);
                  cairo_translate(cr, p.first, p.second);
                  cairo_scale(cr, 1.35, 1);
                  Circle(cr, 0, 0, 10);
                  cairo_restore(cr);
                  Styled(cr, c, kLine);
              }
          }}},
        {"speaker",
         {0x4a90d8,
          [](cairo_t* cr, const ArtColour& c) {
              Polygon(cr, {{10, 36}, {30, 36}, {56, 12}, {56, 88}, {30, 64}, {10, 64}});
              Styled(cr, c, kLine);
              cairo_arc(cr, 56, 50, 18, -M_PI / 3.5, M_PI / 3.5);
              // Keeps the two sound waves apart; otherwise a line would join the end of the first
              // to the start of the second.
              cairo_new_sub_path(cr);
              cairo_arc(cr, 56, 50, 32, -M_PI / 3.5, M_PI / 3.5);
              Stroked(cr, c, 5);
          }}},
        {"camera",
         {0x586878,
          [](cairo_t* cr, const ArtColour& c) {
              RoundRect(cr, 6, 26, 88, 60, 8);
              Styled(cr, c, kLine);
              RoundRect(cr, 30, 14, 30, 16, 3);
              Styled(cr, c, kLine);
              Circle(cr, 50, 56, 20);
              Styled(cr, Rgb(0x80b8e8), kLine);
          }}},
        {"magnifier",
         {0x8ca0b4,
          [](cairo_t* cr, const ArtColour& c) {
              // The handle starts at (62, 62), just outside the ring, whose edge on the diagonal
              // lies at 40 + 30 * 0.707 = 61.2. Its round end reaches under the ring, which is
              // painted over it.
              cairo_move_to(cr, 62, 62);
              cairo_line_to(cr, 90, 90);
              Stroked(cr, Rgb(0xa06a38), 12);
              Circle(cr, 40, 40, 30);
              Styled(cr, c, kLine);
              Circle(cr, 40, 40, 21);
              Source(cr, Rgb(0xd8f0ff));
              cairo_fill(cr);
          }}},
        {"info",
         {0x3c8ee0,
          [](cairo_t* cr, const ArtColour& c) {
              Circle(cr, 50, 50, 45);
              Styled(cr, c, kLine);
              Circle(cr, 50, 28, 8);
              RoundRect(cr, 43, 42, 14, 38, 4);
              Source(cr, Rgb(0xffffff));
              cairo_fill(cr);
          }}},
        {"dice",
         {0xf8f4ec,
          [](cairo_t* cr, const ArtColour& c) {
              RoundRect(cr, 10, 10, 80, 80, 14);
              Styled(cr, c, kLine);
              for (const Point& p :
                   {Point{30, 30}, Point{50, 50}, Point{70, 70}, Point{70, 30}, Point{30, 70}}) {
                  Circle(cr, p.first, p.second, 8);
              }
              Source(cr, Rgb(0xd03040));
              cairo_fill(cr);
          }}},
        {"frame",
         {0xd8b060,
          [](cairo_t* cr, const ArtColour& c) {
              // An empty frame with a bright rim, for a cell or slot.
              RoundRect(cr, 6, 6, 88, 88, 12);
              RoundRect(cr, 16, 16, 68, 68, 8);
              // The two rectangles run in the same direction, so the winding rule would fill the
              // inner one as well. Under the even-odd rule it stays open, and the clip that Styled
              // makes for the highlight follows the same rule, so the shine does not show in the
              // opening either.
              cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
              Styled(cr, c, kLine * 0.7);
              cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
          }}},
        {"diamond",
         {0x4cb0f0,
          [](cairo_t* cr, const ArtColour& c) {
              Polygon(cr, {{50, 4}, {96, 50}, {50, 96}, {4, 50}});
              Styled(cr, c, kLine);
          }}},
        {"dot",
         {0x30c040,
          [](cairo_t* cr, const ArtColour& c) {
              Circle(cr, 50, 50, 44);
              Styled(cr, c, kLine * 1.5);
          }}},
        {"bubble",
         {0xfffaf0,
          [](cairo_t* cr, const ArtColour& c) {
              // A speech bubble over someone's head, its tail pointing down.
              cairo_move_to(cr, 40, 80);
              cairo_line_to(cr, 50, 97);
              cairo_line_to(cr, 60, 80);
              cairo_close_path(cr);
              Circle(cr, 50, 44, 40);
              cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
              Styled(cr, c, kLine);
          }}},
        {"menu",
         {0xfff4e0,
          [](cairo_t* cr, const ArtColour& c) {
              for (double y : {22.0, 50.0, 78.0}) {
                  RoundRect(cr, 12, y - 9, 76, 18, 9);
                  Styled(cr, c, kLine);
              }
          }}},
        {"horseshoe",
         {0xa8b0c0,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_arc_negative(cr, 50, 44, 32, M_PI * 0.85, M_PI * 0.15);
              cairo_line_to(cr, 82, 92);
              Stroked(cr, c, 16);
              cairo_move_to(cr, 18, 92);
              cairo_line_to(cr, 19, 62);
              Stroked(cr, c, 16);
              for (const Point& p : {Point{24, 40}, Point{38, 20}, Point{62, 20}, Point{76, 40}})
                  Circle(cr, p.first, p.second, 3.5);
              Source(cr, Mix(c, -0.6));
              cairo_fill(cr);
          }}},
        {"shell",
         {0xf4b090,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 50, 90);
              cairo_curve_to(cr, 10, 70, 0, 30, 20, 18);
              cairo_curve_to(cr, 36, 6, 64, 6, 80, 18);
              cairo_curve_to(cr, 100, 30, 90, 70, 50, 90);
              cairo_close_path(cr);
              Styled(cr, c, kLine);
              // The ribs fan out from one point near the hinge to an ellipse around the middle;
              // the angle 0 goes straight up to (50, 10).
              for (double a : {-0.9, -0.45, 0.0, 0.45, 0.9}) {
                  cairo_move_to(cr, 50, 88);
                  cairo_line_to(cr, 50 + 44 * std::sin(a), 50 - 40 * std::cos(a));
              }
              Source(cr, Mix(c, -0.4));
              cairo_set_line_width(cr, 3);
              cairo_stroke(cr);
              RoundRect(cr, 38, 82, 24, 12, 4);
              Styled(cr, Mix(c, -0.1), kLine * 0.7);
          }}},
        {"wishbone",
         {0xf4e4b0,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 22, 14);
              cairo_curve_to(cr, 30, 50, 44, 64, 50, 90);
              cairo_curve_to(cr, 56, 64, 70, 50, 78, 14);
              Stroked(cr, c, 10);
          }}},
        {"potion",
         {0x3b8ee0,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 40, 10);
              cairo_line_to(cr, 60, 10);
              cairo_line_to(cr, 60, 36);
              cairo_curve_to(cr, 84, 44, 92, 62, 88, 76);
              cairo_curve_to(cr, 84, 92, 66, 96, 50, 96);
              cairo_curve_to(cr, 34, 96, 16, 92, 12, 76);
              cairo_curve_to(cr, 8, 62, 16, 44, 40, 36);
              cairo_close_path(cr);
              Styled(cr, Rgb(0xe8f6ff, 0.9), kLine, false);
              cairo_save(cr);
              // The surface of the liquid is a wavy clip open towards the bottom. The bottle's
              // outline is filled through it, so what shows is the part of the bottle below the
              // wave.
              cairo_move_to(cr, 14, 64);
              cairo_curve_to(cr, 34, 56, 66, 72, 86, 62);
              cairo_line_to(cr, 90, 100);
              cairo_line_to(cr, 10, 100);
              cairo_close_path(cr);
              cairo_clip(cr);
              // The bottle's belly again, without its neck. These curves repeat those of the glass
              // above and have to follow them if the bottle changes.
              cairo_move_to(cr, 60, 36);
              cairo_curve_to(cr, 84, 44, 92, 62, 88, 76);
              cairo_curve_to(cr, 84, 92, 66, 96, 50, 96);
              cairo_curve_to(cr, 34, 96, 16, 92, 12, 76);
              cairo_curve_to(cr, 8, 62, 16, 44, 40, 36);
              cairo_close_path(cr);
              Styled(cr, c, 0);
              cairo_restore(cr);
              RoundRect(cr, 36, 2, 28, 14, 4);
              Styled(cr, Rgb(0xb07840), kLine * 0.8);
              Circle(cr, 34, 70, 5);
              Source(cr, {1, 1, 1, 0.7});
              cairo_fill(cr);
          }}},
        {"cloud",
         {0xf4f8ff,
          [](cairo_t* cr, const ArtColour& c) {
              Circle(cr, 30, 58, 20);
              Circle(cr, 50, 42, 26);
              Circle(cr, 72, 56, 20);
              RoundRect(cr, 12, 52, 78, 26, 13);
              cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
              Styled(cr, c, kLine);
          }}},
        {"rain",
         {0x4fb0e0,
          [](cairo_t* cr, const ArtColour& c) {
              for (const Point& p : {Point{30, 72}, Point{52, 82}, Point{72, 72}}) {
                  cairo_move_to(cr, p.first, p.second);
                  cairo_curve_to(cr, p.first + 7, p.second + 12, p.first + 6, p.second + 18, p.first,
                                 p.second + 18);
                  cairo_curve_to(cr, p.first - 6, p.second + 18, p.first - 7, p.second + 12, p.first,
                                 p.second);
                  cairo_close_path(cr);
                  Styled(cr, c, kLine * 0.6);
              }
              Circle(cr, 30, 44, 18);
              Circle(cr, 50, 30, 22);
              Circle(cr, 70, 42, 18);
              RoundRect(cr, 14, 40, 72, 22, 11);
              cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
              Styled(cr, Rgb(0xe8f0fa), kLine);
          }}},
        {"crown",
         {0xf2c230,
          [](cairo_t* cr, const ArtColour& c) {
              Polygon(cr, {{10, 78}, {6, 28}, {30, 50}, {50, 16}, {70, 50}, {94, 28}, {90, 78}});
              Styled(cr, c, kLine);
              RoundRect(cr, 10, 74, 80, 14, 3);
              Styled(cr, Mix(c, -0.1), kLine);
              for (const Point& p : {Point{30, 81}, Point{50, 81}, Point{70, 81}}) {
                  Circle(cr, p.first, p.second, 4);
                  Source(cr, Rgb(0xe0304a));
                  cairo_fill(cr);
              }
          }}},
        {"shield",
         {0x4a70c8,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_move_to(cr, 50, 6);
              cairo_curve_to(cr, 66, 14, 80, 14, 90, 14);
              cairo_curve_to(cr, 90, 56, 76, 80, 50, 96);
              cairo_curve_to(cr, 24, 80, 10, 56, 10, 14);
              cairo_curve_to(cr, 20, 14, 34, 14, 50, 6);
              cairo_close_path(cr);
              Styled(cr, c, kLine);
              Star(cr, 50, 48, 22, 10, 5);
              Styled(cr, Rgb(0xf2c230), kLine * 0.6, false);
          }}},
        {"egg",
         {0xf6ecd0,
          [](cairo_t* cr, const ArtColour& c) {
              cairo_save(cr);
              cairo_translate(cr, 50, 54);
              cairo_scale(cr, 0.78, 1);
              Circle(cr, 0, 0, 42);
              cairo_restore(cr);
              Styled(cr, c, kLine);
          }}},
        // The pet room's pictures.
        {"pet_room_kennel", {0xc9a77c, [](cairo_t* cr, const ArtColour& c) { PetRoom(cr, c, 0); }}},
        {"pet_room_garden", {0x8cc76a, [](cairo_t* cr, const ArtColour& c) { PetRoom(cr, c, 1); }}},
        {"pet_room_palace", {0xb79ad0, [](cairo_t* cr, const ArtColour& c) { PetRoom(cr, c, 2); }}},
        {"puppy_walk_0", {0xb07a45, [](cairo_t* cr, const ArtColour& c) { Puppy(cr, c, 0, 0, 0); }}},
        {"puppy_walk_1", {0xb07a45, [](cairo_t* cr, const ArtColour& c) { Puppy(cr, c, 1, 0, 1); }}},
        {"puppy_cheer_0", {0xb07a45, [](cairo_t* cr, const ArtColour& c) { PuppyCheer(cr, c, 0); }}},
        {"puppy_cheer_1", {0xb07a45, [](cairo_t* cr, const ArtColour& c) { PuppyCheer(cr, c, 1); }}},
        {"puppy_cheer_2", {0xb07a45, [](cairo_t* cr, const ArtColour& c) { PuppyCheer(cr, c, 2); }}},
        {"puppy_cheer_3", {0xb07a45, [](cairo_t* cr, const ArtColour& c) { PuppyCheer(cr, c, 3); }}},
        {"toy_ball", {0xe04040, [](cairo_t* cr, const ArtColour& c) { PetThing(cr, c, 0); }}},
        {"toy_rope_bone", {0xd8c8a0, [](cairo_t* cr, const ArtColour& c) { PetThing(cr, c, 1); }}},
        {"toy_frisbee", {0xf0c030, [](cairo_t* cr, const ArtColour& c) { PetThing(cr, c, 2); }}},
        {"food_biscuit", {0xd8a060, [](cairo_t* cr, const ArtColour& c) { PetThing(cr, c, 3); }}},
        {"food_feast", {0xb03a2e, [](cairo_t* cr, const ArtColour& c) { PetThing(cr, c, 4); }}},
        {"grid",
         {0xffffff,
          [](cairo_t* cr, const ArtColour& c) {
              // A 2:1 diamond outline with its inner lines, for the placement grid.
              Polygon(cr, {{50, 2}, {98, 50}, {50, 98}, {2, 50}});
              Source(cr, {c.r, c.g, c.b, 0.18});
              // A faint fill, then a clear outline from the same path, which the preserve keeps.
              // Both opacities are fixed, so the alpha of `c` plays no part beyond choosing the
              // colour.
              cairo_fill_preserve(cr);
              Source(cr, {c.r, c.g, c.b, 0.85});
              cairo_set_line_width(cr, 3);
              cairo_stroke(cr);
          }}},
    };
    return symbols;
}

// Symbols drawn frame by frame, "NAME N" (N from 0 to one less than its
// frames; a single picture may be named without N), in a design box 100
// wide and `height` tall, fitted into the frame with its aspect kept: the
// whack-a-worm garden's creatures, holes and meadow, and the prize effects.
using FramePainter = std::function<void(cairo_t*, const ArtColour&, int)>;

// An entry of the animation table. ParseFramed accepts frame numbers below `frames`, and
// DrawSymbol uses `height` with the fixed width of 100 to fit the picture. A wrong height would
// squeeze nothing but would put the picture off centre.
struct FramedDef {
    unsigned colour;
    int frames;
    double height;
    FramePainter paint;
};

// The box heights are the frame's height over its width, times 100: 56 / 72 gives 77.8, rounded
// here to 78, and 160 / 256 gives 62.5.
constexpr double kWormBox = 78;           // a creature's 72 x 56 frame
constexpr double kWormGround = 72;        // where its ground is in that box
constexpr double kWideBox = 62.5;         // the prize effects' 256 x 160 frames
// The backdrop's 960 points become 100 units, so 9.6 points make one unit and 640 points make
// 66.7.
constexpr double kMeadowBox = 640 / 9.6;  // the garden's 960 x 640 backdrop

// Eyes looking ahead (to the right) at (x, y), `r` their size.
void CartoonEyes(cairo_t* cr, double x, double y, double r) {
    // The second eye is 1.7 radii further right, less than a diameter, so it overlaps the first a
    // little and lies in front of it.
    for (const double dx : {0.0, r * 1.7}) {
        Circle(cr, x + dx, y, r);
        Styled(cr, Rgb(0xfffbf0), 1.5, false);
        Circle(cr, x + dx + r * 0.35, y + r * 0.1, r * 0.5);
        Source(cr, Rgb(0x1a1410));
        cairo_fill(cr);
    }
}

// A worm's or caterpillar's body: round segments through `points` from the
// tail to the head, `radius` at the head, tapering to the tail; the head
// with eyes. `caterpillar` adds feet, spots and feelers.
void Segments(cairo_t* cr, const ArtColour& c, const std::vector<Point>& points, double radius,
              bool caterpillar) {
    // Needs at least two points, because the taper divides by n - 1 and the head is the last of
    // them.
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // From 62 % of `radius` at the tail to the full size at the head. CrawlingWorm uses the
        // same formula to rest the segments on the ground, so the two have to stay in step.
        const double r = radius * (0.62 + 0.38 * static_cast<double>(i) / static_cast<double>(n - 1));
        const Point& p = points[i];
        if (caterpillar) {  // a pair of dark feet under each segment
            RoundRect(cr, p.first - 2.5, p.second + r * 0.6, 5, r * 0.6, 2);
            Styled(cr, Mix(c, -0.55), 0, false);
        }
        // A darker band part way along an earthworm's body.
        const bool band = !caterpillar && i == n * 2 / 3;
        // The band of an earthworm is segment n * 2 / 3 in whole numbers, the eighth of eleven or
        // the sixth of eight. It is 12 % thicker than its taper would give.
        Circle(cr, p.first, p.second, r * (band ? 1.12 : 1));
        Styled(cr, band ? Mix(c, -0.18) : c, 2, true, 0.35);
        // The head gets no spot. It is the last segment, so it is painted over its neighbour and
        // the face goes on top of it.
        if (caterpillar && i + 1 < n) {
            Circle(cr, p.first, p.second - r * 0.35, r * 0.22);
            Source(cr, Rgb(0xf6e05a));
            cairo_fill(cr);
        }
    }
    const Point& head = points.back();
    const double r = radius;
    if (caterpillar) {
        for (const double dx : {-3.0, 4.0}) {
            cairo_move_to(cr, head.first + dx, head.second - r * 0.8);
            cairo_line_to(cr, head.first + dx * 1.6 + 2, head.second - r * 1.7);
        }
        Source(cr, Mix(c, -0.6));
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
    CartoonEyes(cr, head.first - r * 0.25, head.second - r * 0.3, r * 0.3);
    cairo_move_to(cr, head.first + r * 0.1, head.second + r * 0.4);
    cairo_curve_to(cr, head.first + r * 0.35, head.second + r * 0.6, head.first + r * 0.6,
                   head.second + r * 0.5, head.first + r * 0.75, head.second + r * 0.25);
    Source(cr, Mix(c, -0.65));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

// A worm crawling right over frame `f` of eight: a wave runs along its body
// from the head to the tail; `caterpillar` arches its back instead.
void CrawlingWorm(cairo_t* cr, const ArtColour& c, int f, bool caterpillar) {
    // Fewer and smaller segments for the caterpillar, whose spots and feet need to stay apart.
    const int n = caterpillar ? 7 : 11;
    // An earthworm as plump as its frame lets it be, its head inside the
    // frame's right edge: the frame is its hit area.
    const double radius = caterpillar ? 14 : 20;
    // The head's centre ends at x = 86 for the caterpillar and 78 for the earthworm. With radii of
    // 14 and 20 they reach 100 and 98, before the earthworm's stretching adds up to 2.
    const double tail = caterpillar ? 10 : 12, length = caterpillar ? 76 : 66;
    // One full cycle in eight frames, so frame 7 leads back to frame 0.
    const double phase = f * 2 * M_PI / 8;
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / (n - 1);
        double lift = 0;
        if (caterpillar) {  // one arch moving from the tail to the head
            // The middle of the arch along the body, from -0.1 at frame 0 to 0.5 at frame 4 and
            // 0.95 at frame 7. Starting before the tail lets it rise gradually there.
            const double centre = std::fmod(f / 8.0 + 1.0, 1.0) * 1.2 - 0.1;
            // A bell curve 14 high: a segment at the middle of the arch is lifted by 14, one that
            // is 0.14 of the body away by 14 / e, about 5.
            lift = 14 * std::exp(-std::pow((u - centre) / 0.14, 2));
        } else {
            // A wave between 0 and 5, weakened to 30 % at the tail. The lift is not negative, so
            // no segment sinks into the ground.
            lift = 5 * (0.5 + 0.5 * std::sin(phase - u * 2.4 * M_PI)) * (0.3 + 0.7 * u);
        }
        // Moves the segments up to 2 back and forth along the body, in time with the wave, so that
        // they bunch and stretch.
        const double squeeze = caterpillar ? 0 : 2 * std::sin(phase - u * 2.4 * M_PI);
        // The centre is one radius above the ground, so each segment rests on it before the lift.
        // The tail of an earthworm has a radius of 20 * 0.62 = 12.4 and its centre at 72 - 12.4 =
        // 59.6.
        points.push_back({tail + u * length + squeeze, kWormGround - radius * (0.62 + 0.38 * u) - lift});
    }
    Oval(cr, 50, kWormGround - 1, 42, 4);  // its shadow
    Source(cr, {0, 0, 0, 0.2});
    cairo_fill(cr);
    Segments(cr, c, points, radius, caterpillar);
}

// A hole in the ground at the box's middle: its dark mouth now, its front
// lip of earth over what rises from it later (`front`).
void HoleEdge(cairo_t* cr, bool front) {
    // Meant to be called twice, with the creature painted in between: the mouth lies behind it and
    // the lip in front.
    if (!front) {
        Oval(cr, 50, kWormGround - 4, 28, 8);
        Styled(cr, Rgb(0x2a1a0e), 0, false);
        return;
    }
    cairo_save(cr);
    // Keeps the half of the lip nearest the viewer, below the middle of the hole, so that the far
    // side does not cross the creature.
    cairo_rectangle(cr, 0, kWormGround - 4, 100, 20);
    cairo_clip(cr);
    Oval(cr, 50, kWormGround - 4, 32, 10);
    Oval(cr, 50, kWormGround - 5, 27, 7);
    // Leaves what lies between the two ovals, a crescent that is thickest in front: the outer one
    // ends at y = 78 and the inner one at 74.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    Styled(cr, Rgb(0x8a5e34), 1.5, false);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_restore(cr);
    for (const Point& clod :
         {Point{16, kWormGround - 2}, Point{84, kWormGround - 3}, Point{24, kWormGround + 3}}) {
        Circle(cr, clod.first, clod.second, 3.2);
        Styled(cr, Rgb(0x7a5030), 1, false);
    }
}

// A creature rising out of its hole over frame `f` of eight: `paint` draws
// it whole, standing on the ground; it comes up from under it.
void Rising(cairo_t* cr, int f, const std::function<void()>& paint) {
    // From 1/8 to 1, so some of the creature shows on the first frame already. The offset below
    // goes from 52.5 down to 0 on the last frame, where it stands at its full height.
    const double t = (f + 1) / 8.0;
    HoleEdge(cr, false);
    cairo_save(cr);
    // Cuts everything below the middle of the hole. It is set before the creature is moved and so
    // stays with the ground while the creature rises through it.
    cairo_rectangle(cr, 0, 0, 100, kWormGround - 4);
    cairo_clip(cr);
    cairo_translate(cr, 0, (1 - t) * 60);
    paint();
    cairo_restore(cr);
    HoleEdge(cr, true);
}

// A worm standing up out of its hole, swaying: the rising earthworm's and
// caterpillar's pose.
void UprightWorm(cairo_t* cr, const ArtColour& c, int f, bool caterpillar) {
    // The points run from the base to the head, as Segments expects.
    const int n = caterpillar ? 6 : 8;
    const double radius = caterpillar ? 12 : 15;
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / (n - 1);
        // The sway is 0 at the base and grows towards the head, with a steady lean of up to 10 to
        // the right added. The frame number shifts the phase, which makes the body wave.
        const double sway = 4 * std::sin(f * 0.8 + u * 2) * u + u * u * 10;
        // Starts 6 below the ground, where the clip of Rising hides it, and ends at 72 + 6 - 58 =
        // 20.
        points.push_back({46 + sway, kWormGround + 6 - u * 58});
    }
    Segments(cr, c, points, radius, caterpillar);
}

// A beetle seen from the side walking right, its legs stepping by turns.
void WalkingBeetle(cairo_t* cr, const ArtColour& c, int f) {
    // One swing of the legs in eight frames. The body bobs by its absolute value and so twice in
    // that time. Rising passes frame 0, where both are 0 and the beetle stands still.
    const double step = std::sin(f * 2 * M_PI / 8);
    const double bob = std::fabs(step) * 1.5;
    Oval(cr, 50, kWormGround - 1, 36, 4);
    Source(cr, {0, 0, 0, 0.2});
    cairo_fill(cr);
    for (int leg = 0; leg < 3; ++leg) {  // the legs, pairs out of step
        const double x = 34 + leg * 16;
        const double swing = (leg % 2 ? step : -step) * 0.45;
        // The middle leg swings against the outer two. The legs are drawn outside the shifted
        // block below and so subtract the bob themselves.
        Limb(cr, x, kWormGround - 14 - bob, 14, swing, 3.2, Rgb(0x241c18));
    }
    cairo_save(cr);
    cairo_translate(cr, 0, -bob);
    cairo_move_to(cr, 16, kWormGround - 12);  // the shell, a dome
    cairo_curve_to(cr, 16, kWormGround - 50, 78, kWormGround - 50, 78, kWormGround - 12);
    cairo_close_path(cr);
    Styled(cr, c, 2.5, true, 0.6);
    cairo_move_to(cr, 47, kWormGround - 41);
    cairo_line_to(cr, 47, kWormGround - 12);
    Source(cr, Mix(c, -0.55));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    for (const Point& s : {Point{32, -26}, Point{60, -30}, Point{40, -18}, Point{66, -19}}) {
        // The spots are given relative to the ground, hence their negative heights.
        Circle(cr, s.first, kWormGround + s.second, 3);
        Source(cr, Mix(c, -0.5));
        cairo_fill(cr);
    }
    Circle(cr, 84, kWormGround - 17, 9);  // the head and its feelers
    Styled(cr, Rgb(0x2a2420), 2);
    cairo_move_to(cr, 88, kWormGround - 24);
    cairo_curve_to(cr, 92, kWormGround - 34, 96, kWormGround - 34, 98, kWormGround - 30);
    cairo_move_to(cr, 84, kWormGround - 25);
    cairo_curve_to(cr, 84, kWormGround - 36, 90, kWormGround - 40, 93, kWormGround - 38);
    Source(cr, Rgb(0x2a2420));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    CartoonEyes(cr, 84, kWormGround - 19, 2.6);
    cairo_restore(cr);
}

// The digger: a mole in a miner's helmet walking right, pink digging hands
// and feet stepping by turns.
void Digger(cairo_t* cr, const ArtColour& c, int f) {
    const double step = std::sin(f * 2 * M_PI / 8);
    const ArtColour pink = Rgb(0xf0a0a8);
    Oval(cr, 50, kWormGround - 1, 36, 4);
    Source(cr, {0, 0, 0, 0.2});
    cairo_fill(cr);
    for (const double x : {30.0, 58.0}) {  // the feet
        // The two feet slide up to 5 in opposite directions, told apart by their x.
        Oval(cr, x + (x < 40 ? step : -step) * 5, kWormGround - 4, 8, 4);
        Styled(cr, pink, 1.5, false);
    }
    Oval(cr, 46, kWormGround - 24, 32, 22);  // the round body
    Styled(cr, c, 2.5);
    Oval(cr, 80, kWormGround - 26, 8, 6);  // the long snout, its pink nose
    Styled(cr, c, 2);
    Circle(cr, 88, kWormGround - 26, 4.5);
    Styled(cr, pink, 1.5);
    cairo_save(cr);  // the spade-like hand in front
    cairo_translate(cr, 70, kWormGround - 14);
    // Only the path is turned; the restore comes before the styling, as with the ovals elsewhere.
    cairo_rotate(cr, step * 0.4);
    Oval(cr, 0, 0, 9, 6);
    cairo_restore(cr);
    Styled(cr, pink, 1.5, false);
    Circle(cr, 70, kWormGround - 32, 2.6);  // a small dark eye
    Source(cr, Rgb(0x140c10));
    cairo_fill(cr);
    // The helmet is painted after the body so that it sits on the head, and its brim covers the
    // flat underside of the dome.
    cairo_move_to(cr, 40, kWormGround - 42);  // the helmet and its lamp
    cairo_curve_to(cr, 42, kWormGround - 62, 74, kWormGround - 62, 76, kWormGround - 40);
    cairo_close_path(cr);
    Styled(cr, Rgb(0xf2c230), 2);
    RoundRect(cr, 36, kWormGround - 44, 44, 5, 2.5);
    Styled(cr, Rgb(0xd8a020), 1.5, false);
    Circle(cr, 66, kWormGround - 52, 4.5);
    Styled(cr, Rgb(0xfff6c0), 1.5);
}

// The digger under the ground: a mound of earth moving right, its helmet
// and snout over it, clods thrown up behind; `grow` (0-1) how far the
// mound has come up.
void DiggerMound(cairo_t* cr, const ArtColour& c, int f, double grow) {
    cairo_save(cr);
    // Ends the digger 16 * grow above the ground. The mound painted afterwards is about 18.75 *
    // grow high in the middle, so its crest hides the cut.
    cairo_rectangle(cr, 0, 0, 100, kWormGround - 16 * grow);  // it peeks over the mound's top
    cairo_clip(cr);
    // While the mound is still low the digger is pushed further down, by up to 20 more, and comes
    // up with it. At `grow` = 1 only the shift below remains.
    cairo_translate(cr, 0, (1 - grow) * 20);
    cairo_translate(cr, 0, 26);  // only the helmet and snout show
    Digger(cr, c, f);
    cairo_restore(cr);
    cairo_move_to(cr, 8, kWormGround);
    cairo_curve_to(cr, 20, kWormGround - 24 * grow, 80, kWormGround - 26 * grow, 94, kWormGround);
    cairo_close_path(cr);
    Styled(cr, Rgb(0x8a5e34), 2, true, 0.3);
    for (int k = 0; k < 3; ++k) {  // clods flying off behind it
        // Three clods a third of a cycle apart. The remainder by 1 sends each back to its start,
        // so the flight repeats without a jump after eight frames. They move left from x = 14 to 6
        // in an arc 18 high.
        const double u = std::fmod(f / 8.0 + k / 3.0, 1.0);
        Circle(cr, 14 - u * 8, kWormGround - 20 * grow - std::sin(u * M_PI) * 18, 2.8);
        Styled(cr, Rgb(0x7a5030), 1, false);
    }
}

// A dust cloud where a creature was hit, growing and fading over frame `f`
// of six, stars flying out of it.
void Puff(cairo_t* cr, const ArtColour& c, int f) {
    // From 0 at frame 0 to 1 at frame 5. Over that time the puffs move from 10 to 30 away from the
    // middle, shrink from 14 to 10 and fade to a quarter of their opacity.
    const double t = f / 5.0;
    const double fade = 1 - 0.75 * t;
    for (int k = 0; k < 7; ++k) {
        const double a = k * 2 * M_PI / 7 + 0.3;
        const double d = 10 + t * 20;
        Circle(cr, 50 + d * std::cos(a), 52 + d * std::sin(a) * 0.8, 14 - t * 4);
        Styled(cr, {c.r, c.g, c.b, fade}, 0, false);
    }
    Circle(cr, 50, 52, 18 - t * 10);
    Styled(cr, {c.r, c.g, c.b, fade}, 0, false);
    // The four stars fly faster than the dust, from 20 to 46 away, and so come out of it.
    for (int k = 0; k < 4; ++k) {
        const double a = -M_PI / 2 + k * M_PI / 2 + 0.7;
        const double d = 20 + t * 26;
        Star(cr, 50 + d * std::cos(a), 50 + d * std::sin(a), 7 - t * 3, 2.5, 5);
        Styled(cr, Rgb(0xffd23a, fade), 1.2, false);
    }
}

// The whack-a-worm garden: a hedge with apple trees under the sky, the
// meadow mown in the five rows worms crawl along (the play field's rows,
// 88 points high from 150 of 640), a path on the right by the apples.
void WormMeadow(cairo_t* cr, const ArtColour& c, bool field) {
    // The meadow's 960 x 640 points or the field's 800 x 440 in the 100 wide box.
    const double top = field ? 0 : 150 / 9.6, row = field ? 11 : 88 / 9.6;
    // The scale differs by mode. The meadow has 9.6 points to a unit, so its rows start at 15.6
    // and are 9.17 high. The field is 800 points wide, 8 to a unit, so the same 88 points make 11,
    // and five rows fill its height of 55. The field skips this block and paints no ground: it
    // holds just the faint stripes and the tufts, and whatever lies behind shows through.
    if (!field) {
        cairo_rectangle(cr, 0, 0, 100, top);
        Styled(cr, Rgb(0x9ad4f4), 0, false);
        for (int t = 0; t < 14; ++t) {  // the hedge
            Circle(cr, 3 + t * 7.4, top - 2.5 - (t % 3), 4.5 + (t % 2));
            Styled(cr, Rgb(t % 2 ? 0x3f7f3a : 0x4f8f42), 0.3, false);
        }
        cairo_rectangle(cr, 0, top - 1, 100, kMeadowBox - top + 1);
        Styled(cr, c, 0, false);
        cairo_rectangle(cr, 84, top, 16, 5 * row);  // the path by the apples
        Styled(cr, Rgb(0xc8a878), 0, false);
    }
    for (int r = 0; r < 5; ++r) {  // the mown rows, light and dark by turns
        // In the meadow the rows end at 83.3, which is 800 / 9.6: the width of the field, in front
        // of the path at 84.
        cairo_rectangle(cr, 0, top + r * row, field ? 100 : 83.3, row);
        Source(cr, r % 2 ? ArtColour{0, 0, 0, 0.07} : ArtColour{1, 1, 1, 0.08});
        cairo_fill(cr);
    }
    for (int k = 0; k < 40; ++k) {  // tufts of grass
        // Scattered by a hash of k, the same in every build.
        const double hx = std::sin(k * 12.9898) * 43758.5453, hy = std::sin(k * 78.233) * 12543.137;
        // The fractional part of the hash, from 0 to just under 1, spread over x = 1 to 83. The
        // height below is spread over the five rows in the same way, with a margin so that the
        // tufts stay inside them.
        const double x = (hx - std::floor(hx)) * 82 + 1;
        const double y = top + (hy - std::floor(hy)) * (5 * row - 2) + 1.5;
        for (const double dx : {-0.6, 0.0, 0.6}) {
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + dx, y - 1.3);
        }
        Source(cr, Mix(c, -0.3));
        cairo_set_line_width(cr, 0.25);
        cairo_stroke(cr);
    }
    if (field) return;
    cairo_rectangle(cr, 0, top + 5 * row, 100, kMeadowBox - top - 5 * row);  // the grass below
    Styled(cr, Mix(c, -0.1), 0, false);
    for (int k = 0; k < 9; ++k) {  // flowers along the bottom edge
        const double x = 4 + k * 11.5, y = 63.5 - (k % 2) * 1.2;
        for (int p = 0; p < 5; ++p) {
            const double a = p * 2 * M_PI / 5;
            // The five petals are gathered into one path, and the fill after this loop paints one
            // flower at a time.
            Circle(cr, x + 0.8 * std::cos(a), y + 0.8 * std::sin(a), 0.6);
        }
        Source(cr, Rgb(k % 3 == 0 ? 0xf06aa0 : k % 3 == 1 ? 0xffffff : 0xf0d040));
        cairo_fill(cr);
    }
}

// A hole of the play field in its 80 x 88 cell: open, a dark mouth in a
// ring of turned earth; or closed, filled with fresh earth. It lies low in
// the cell, where a worm rising in that cell has its ground.
void FieldHole(cairo_t* cr, bool open) {
    // The box is 110 high for a cell of 80 x 88, so the hole at y = 94 lies near its lower edge.
    // Both states share this ring of earth, and they can replace each other without it moving.
    Oval(cr, 50, 94, 44, 13);
    Styled(cr, Rgb(0x8a5e34), 2, true, 0.3);
    if (open) {
        Oval(cr, 50, 93, 32, 8);
        Styled(cr, Rgb(0x2a1a0e), 0, false);
        cairo_save(cr);
        // Leaves the lower half of the mouth, so the lighter line marks the near inside edge and
        // not the far one.
        cairo_rectangle(cr, 0, 93, 100, 20);
        cairo_clip(cr);
        Oval(cr, 50, 93, 32, 8);
        Source(cr, Rgb(0x5a3a20));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_restore(cr);
    } else {
        Oval(cr, 50, 92, 30, 8);
        Styled(cr, Rgb(0xa07a48), 1.5, true, 0.4);
        for (const double x : {38.0, 50.0, 62.0}) {  // sprouts on the filled earth
            cairo_move_to(cr, x, 92);
            cairo_line_to(cr, x - 2, 86);
            cairo_move_to(cr, x, 92);
            cairo_line_to(cr, x + 2, 87);
        }
        Source(cr, Rgb(0x4cb040));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
}

// A pennant on its pole: the end of the round's progress bar.
void Pennant(cairo_t* cr, const ArtColour& c) {
    // The pole first, with the cloth starting at its right edge, x = 25.
    RoundRect(cr, 18, 6, 7, 90, 3.5);
    Styled(cr, Rgb(0x8a6a44), 2, false);
    cairo_move_to(cr, 25, 10);
    cairo_curve_to(cr, 50, 4, 70, 22, 92, 26);
    cairo_curve_to(cr, 70, 34, 50, 46, 25, 50);
    cairo_close_path(cr);
    Styled(cr, c, kLine);
}

// Light over a prize: rays from the middle of a wide frame turning a little
// each frame (`f` of eight).
void PrizeShine(cairo_t* cr, const ArtColour& c, int f) {
    const double cx = 50, cy = kWideBox / 2;
    for (int k = 0; k < 12; ++k) {
        // Twelve rays 30 degrees apart, turned by 3.75 degrees a frame. After eight frames that
        // makes 30 degrees, exactly one spacing, so the animation repeats without a jump.
        const double a = k * 2 * M_PI / 12 + f * M_PI / 48;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, 60, a - 0.08, a + 0.08);
        cairo_close_path(cr);
    }
    // Reaches nothing at 48, before the rays end at 60, so their outer ends cannot be seen.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 48);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A soft glow over a prize, swelling and easing over frame `f` of six.
void PrizeGlow(cairo_t* cr, const ArtColour& c, int f) {
    const double cx = 50, cy = kWideBox / 2;
    // Between 0 and 1 in a cycle of six frames. It drives the size and the brightness together.
    const double swell = 0.5 + 0.5 * std::sin(f * 2 * M_PI / 6);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Stretches the glow sideways to suit the wide frame. The gradient is made and set under this
    // scale and so is stretched as well. The circle of 31 spans 49.6 to either side and stays
    // within half the height, 31.25.
    cairo_scale(cr, 1.6, 1);
    // The gradient's radius is 26 to 30, below the 31 of the circle, so the edge of the circle
    // stays invisible in every frame.
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 26 + swell * 4);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.45 + 0.2 * swell);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    Circle(cr, 0, 0, 31);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// Twinkles: four-pointed stars scattered over a wide frame; `burst` flies
// them out from the middle and fades them over frame `f` of six, else they
// twinkle in place by turns over four frames; `height` is the design box's
// (the prize's burst is square, its stars fewer).
void Twinkles(cairo_t* cr, const ArtColour& c, int f, bool burst, double height, int count) {
    const double cx = 50, cy = height / 2;
    for (int k = 0; k < count; ++k) {
        const double a = k * 2.39996;  // the golden angle spreads them evenly
        // How far out the star lies, from 0.35 to 1 of the way. The multiples of 0.618 taken by
        // their fraction spread evenly, and they depend on k alone, so a star keeps its place from
        // frame to frame.
        const double spread = 0.35 + 0.65 * std::fmod(k * 0.618, 1.0);
        double d = spread * 46, size = 2.6, alpha = 1;
        if (burst) {
            // From 0 to 1 over the six frames: the stars move from a fifth of their distance to
            // all of it, shrink from 4 to 1.6 and fade to 0.2.
            const double t = f / 5.0;
            d *= 0.2 + 0.8 * t;
            size = 4 - 2.4 * t;
            alpha = 1 - 0.8 * t;
        } else {
            // A cycle of four frames, with neighbouring stars a quarter of it apart. The size goes
            // from 1 to 3.2, so a star dims to a point but does not vanish.
            size = 1 + 2.2 * (0.5 + 0.5 * std::cos((f + k) * M_PI / 2));
        }
        // The vertical distance is scaled by the height of the box, so the stars form an ellipse
        // in a wide frame and a circle in a square one.
        const double x = cx + d * std::cos(a), y = cy + d * std::sin(a) * height / 100;
        // The sizes are given for the height of 62.5; in the square box of 100 they become 1.6
        // times as large.
        Star(cr, x, y, size * height / 62.5, size * 0.3 * height / 62.5, 4);
        Styled(cr, {c.r, c.g, c.b, alpha}, 0, false);
    }
}

// Built once like Symbols, and kept apart from it because its pictures take a frame number and
// have a box height of their own. The rising beetle and digger are painted at frame 0 of their
// walk, so their legs stay still while they come up.
const std::map<std::string, FramedDef>& FramedSymbols() {
    static const std::map<std::string, FramedDef> symbols = {
        {"earthworm_crawl",
         {0xd08a70, 8, kWormBox,
          [](cairo_t* cr, const ArtColour& c, int f) { CrawlingWorm(cr, c, f, false); }}},
        {"earthworm_rise",
         {0xd08a70, 8, kWormBox,
          [](cairo_t* cr, const ArtColour& c, int f) {
              Rising(cr, f, [&] { UprightWorm(cr, c, f, false); });
          }}},
        {"caterpillar_crawl",
         {0x6ab040, 8, kWormBox,
          [](cairo_t* cr, const ArtColour& c, int f) { CrawlingWorm(cr, c, f, true); }}},
        {"caterpillar_rise",
         {0x6ab040, 8, kWormBox,
          [](cairo_t* cr, const ArtColour& c, int f) {
              Rising(cr, f, [&] { UprightWorm(cr, c, f, true); });
          }}},
        {"beetle_walk",
         {0x3a5a8a, 8, kWormBox, [](cairo_t* cr, const ArtColour& c, int f) { WalkingBeetle(cr, c, f); }}},
        {"beetle_rise",
         {0x3a5a8a, 8, kWormBox,
          [](cairo_t* cr, const ArtColour& c, int f) { Rising(cr, f, [&] { WalkingBeetle(cr, c, 0); }); }}},
        {"digger_walk",
         {0x8a6a9a, 8, kWormBox, [](cairo_t* cr, const ArtColour& c, int f) { Digger(cr, c, f); }}},
        {"digger_rise",
         {0x8a6a9a, 8, kWormBox,
          [](cairo_t* cr, const ArtColour& c, int f) { Rising(cr, f, [&] { Digger(cr, c, 0); }); }}},
        {"digger_burrow",
         {0x8a6a9a, 8, kWormBox, [](cairo_t* cr, const ArtColour& c, int f) { DiggerMound(cr, c, f, 1); }}},
        {"digger_surface",
         {0x8a6a9a, 8, kWormBox,
          [](cairo_t* cr, const ArtColour& c, int f) { DiggerMound(cr, c, f, (f + 1) / 8.0); }}},
        {"hit_puff", {0xf4f0e0, 6, 100, Puff}},
        {"worm_meadow",
         {0x6a9a48, 1, kMeadowBox, [](cairo_t* cr, const ArtColour& c, int) { WormMeadow(cr, c, false); }}},
        {"worm_field",
         {0x6a9a48, 1, 55, [](cairo_t* cr, const ArtColour& c, int) { WormMeadow(cr, c, true); }}},
        {"hole_open", {0x3a2414, 1, 110, [](cairo_t* cr, const ArtColour&, int) { FieldHole(cr, true); }}},
        {"hole_closed", {0x9a7a48, 1, 110, [](cairo_t* cr, const ArtColour&, int) { FieldHole(cr, false); }}},
        {"pennant", {0xe85a30, 1, 100, [](cairo_t* cr, const ArtColour& c, int) { Pennant(cr, c); }}},
        {"prize_burst",
         {0xfff0a0, 6, 100,
          [](cairo_t* cr, const ArtColour& c, int f) { Twinkles(cr, c, f, true, 100, 8); }}},
        {"prize_glow", {0xffe080, 6, kWideBox, PrizeGlow}},
        {"prize_shine", {0xfff0c0, 8, kWideBox, PrizeShine}},
        {"sparkle_burst",
         {0xffffff, 6, kWideBox,
          [](cairo_t* cr, const ArtColour& c, int f) { Twinkles(cr, c, f, true, kWideBox, 16); }}},
        {"sparkle_loop",
         {0xfff8d0, 4, kWideBox,
          [](cairo_t* cr, const ArtColour& c, int f) { Twinkles(cr, c, f, false, kWideBox, 12); }}},
    };
    return symbols;
}

// "NAME N" (or "NAME" for a single picture) of FramedSymbols: the symbol
// and its frame, or null.
const FramedDef* ParseFramed(const std::string& name, int& frame) {
    // Without a space this is npos, and the substr below then takes the whole name.
    const std::size_t space = name.find(' ');
    const auto found = FramedSymbols().find(name.substr(0, space));
    if (found == FramedSymbols().end()) return nullptr;
    // Set once the symbol is known; for an unknown one the caller's value is left alone.
    frame = 0;
    // A bare name is enough for a picture with one frame, while an animation needs its number:
    // "pennant" is accepted and "hit_puff" is not. A single picture may also be given with " 0".
    if (space == std::string::npos) return found->second.frames == 1 ? &found->second : nullptr;
    const std::string number = name.substr(space + 1);
    // Digits and at most two of them, so the conversion below can neither throw nor overflow, and
    // signs and spaces are turned away. A leading zero is allowed: "earthworm_crawl 07" is frame
    // 7.
    if (number.empty() || number.size() > 2 ||
        !std::all_of(number.begin(), number.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return nullptr;
    frame = std::stoi(number);
    // The pointer leads into the static table and stays valid for the whole run. For eight frames
    // 7 is the last number accepted.
    return frame < found->second.frames ? &found->second : nullptr;
}

// The codes that SymbolNames offers as "flag_" names. Flag has to know a code as well: one added
// here without a branch there is drawn as the union flag.
const char* const kFlags[] = {"en", "fr", "es", "it", "de", "pt", "ja", "ko", "zh", "ru"};

// A walking figure, "figure KIND POSE DIRECTION", in a 60 x 100 box standing
// on its lower edge. DIRECTION is the walker's (0 up-right, 1 down-right,
// 2 down-left, 3 up-left: the back shows going up, the face going down);
// POSE a stand, walk, carry, work or hit frame, 0 or 1, so that two frames
// in turn step, breathe or swing.
struct FigureSpec {
    // `pose` holds the word without its digit and `phase` holds the digit, so "walk1" becomes
    // "walk" and 1.
    std::string kind;
    std::string pose;
    int phase = 0;
    int direction = 0;
};

// ParseFigure accepts these kinds and FigureHelp lists them. Figure compares the names one by one,
// and a kind without a branch there, such as "villager", gets the plain brown-haired look.
const std::vector<std::string>& FigureKinds() {
    static const std::vector<std::string> kinds = {"villager", "longhair", "fairy", "mage",
                                                   "dwarf",    "hatted",   "goblin"};
    return kinds;
}

// Fills `out` as it goes, so its content is meaningful only when the result is true.
bool ParseFigure(const std::string& name, FigureSpec& out) {
    if (name.rfind("figure ", 0) != 0) return false;
    // The search starts at 7, the length of "figure " with its space.
    const std::size_t a = name.find(' ', 7);
    if (a == std::string::npos) return false;
    const std::size_t b = name.find(' ', a + 1);
    // Exactly one character must follow the last space. In "figure mage walk1 2" the spaces after
    // the prefix are at 11 and 17 and the size is 19 = 17 + 2; a longer direction or a further
    // word fails here.
    if (b == std::string::npos || b + 2 != name.size()) return false;
    out.kind = name.substr(7, a - 7);
    const std::string pose = name.substr(a + 1, b - a - 1);
    const char dir = name[b + 1];
    // The pose needs a word in front of its digit, hence the two characters at least. That the
    // word is a known one is checked at the end.
    if (pose.size() < 2 || (pose.back() != '0' && pose.back() != '1') || dir < '0' || dir > '3') return false;
    out.pose = pose.substr(0, pose.size() - 1);
    out.phase = pose.back() - '0';
    out.direction = dir - '0';
    const std::vector<std::string>& kinds = FigureKinds();
    if (std::find(kinds.begin(), kinds.end(), out.kind) == kinds.end()) return false;
    return out.pose == "stand" || out.pose == "walk" || out.pose == "carry" || out.pose == "work" ||
           out.pose == "hit";
}

void Limb(cairo_t* cr, double x, double y, double length, double angle, double width, const ArtColour& c) {
    // The limb hangs from its joint at (x, y), straight down at angle 0. Its end lies at x -
    // sin(angle) * length and y + cos(angle) * length, so positive angles swing it to the left and
    // angles past a quarter turn raise it: 16 long at 2.6 ends 8.2 to the left and 13.7 above the
    // joint. The outline is drawn after the restore.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    RoundRect(cr, -width / 2, 0, width, length, width / 2);
    cairo_restore(cr);
    Styled(cr, c, 2.5, false);
}

void Figure(cairo_t* cr, const FigureSpec& f, const ArtColour& clothes) {
    // The two directions going up show the back, and the two from 2 on face left. Both tests are
    // independent, so four directions come from one drawing.
    const bool back = f.direction == 0 || f.direction == 3;
    const bool left = f.direction >= 2;
    const bool goblin = f.kind == "goblin", dwarf = f.kind == "dwarf";
    const ArtColour skin = goblin ? Rgb(0x8cc152) : Rgb(0xf3c99d);
    const ArtColour trousers = Mix(clothes, -0.55);
    const ArtColour hair = f.kind == "longhair" ? Rgb(0xf2cf4a)
                           : f.kind == "fairy"  ? Rgb(0xe8a23c)
                                                : Rgb(0x6b4226);
    cairo_save(cr);
    if (left) {  // drawn facing right, mirrored
        // Mirrors about x = 30, the middle of the 60 wide box. Everything after this is drawn as
        // if facing right, and the sides named in the comments below swap when mirrored.
        cairo_translate(cr, 60, 0);
        cairo_scale(cr, -1, 1);
    }
    const bool walking = f.pose == "walk";
    // The sign changes with the phase, so the two walk frames swap the legs. In the other poses it
    // is 0 and the legs stand straight.
    const double stride = walking ? (f.phase == 0 ? 0.45 : -0.45) : 0;
    // Lowers the upper body by 1.5 on the second frame of standing and walking, which reads as
    // breathing or stepping. The hip does not use it, so the feet stay where they are.
    const double bob = (f.pose == "stand" && f.phase == 1) || (walking && f.phase == 1) ? 1.5 : 0;
    const double squash = dwarf ? 8 : 0;  // a dwarf is shorter and broader
    // Most other heights follow from these two. For a dwarf the hip is at 71.2 and the head begins
    // at 22 before the bob, against 68 and 14.
    const double hip = 68 + squash * 0.4, top = 14 + squash + bob;
    if (f.pose == "hit") cairo_rotate(cr, f.phase == 0 ? -0.12 : 0.12);
    // Shadow on the ground.
    cairo_save(cr);
    cairo_translate(cr, 30, 97);
    cairo_scale(cr, 18, 4);
    Circle(cr, 0, 0, 1);
    cairo_restore(cr);
    Source(cr, {0, 0, 0, 0.22});
    cairo_fill(cr);
    // Fairy wings behind the body.
    if (f.kind == "fairy") {
        const double flap = f.phase == 0 ? 0 : 3;
        for (int side = -1; side <= 1; side += 2) {
            cairo_save(cr);
            cairo_translate(cr, 30 + side * 4, top + 32);
            cairo_rotate(cr, side * (0.6 + flap * 0.05));
            cairo_scale(cr, 8, 15);
            // Centred one radius above the pivot, so the wing turns about its tip at the back. The
            // second frame opens it from 0.6 to 0.75 radians.
            Circle(cr, 0, -1, 1);
            cairo_restore(cr);
            Styled(cr, Rgb(0xd8f4ff, 0.8), 2, false);
        }
    }
    // Legs: the far one first; walking, they swing apart by turns.
    const double legLen = 100 - hip - 4;
    Limb(cr, 25, hip, legLen, stride, 9, trousers);
    Limb(cr, 35, hip, legLen, -stride, 9, trousers);
    // Arms swing against the legs; carrying, both hold a sack up; working, one is raised.
    const double shoulder = top + 26;
    const bool carry = f.pose == "carry", work = f.pose == "work";
    // Four fifths of the stride and opposite to it, so an arm moves against the leg on its side.
    const double armSwing = walking ? -stride * 0.8 : 0;
    // This arm is painted before the body and the other after it, which puts one behind and one in
    // front. When carrying, both are drawn later, with the sack.
    if (!carry) Limb(cr, 19, shoulder, 24, work ? 0.2 : 0.15 - armSwing, 7, Mix(clothes, -0.15));
    // Body: a tunic (a robe for the mage and the long-haired, to the ankles).
    const bool robe = f.kind == "mage" || f.kind == "longhair";
    // A robe ends at 90 and covers most of the legs; a tunic ends 6 below the hip.
    const double hem = robe ? 90 : hip + 6;
    const double half = dwarf ? 15 : 11;
    cairo_move_to(cr, 30 - half + 2, shoulder);
    cairo_line_to(cr, 30 + half - 2, shoulder);
    cairo_line_to(cr, 30 + half + (robe ? 5 : 2), hem);
    cairo_line_to(cr, 30 - half - (robe ? 5 : 2), hem);
    cairo_close_path(cr);
    Styled(cr, clothes, 3);
    // A belt.
    RoundRect(cr, 30 - half - 1, hip - 6, 2 * half + 2, 4, 1.5);
    Styled(cr, Rgb(0x5a3a1e), 0, false);
    if (carry) {
        const double lift = f.phase == 0 ? 0 : 2;
        // At 2.6 radians the arms point up and outwards, and the sack is painted after them. On
        // the second frame the sack rises by 2.
        Limb(cr, 22, shoulder, 16, 2.6, 7, Mix(clothes, -0.15));
        Limb(cr, 38, shoulder, 16, -2.6, 7, Mix(clothes, -0.15));
        cairo_save(cr);
        cairo_translate(cr, 30, top - 4 - lift);
        cairo_scale(cr, 14, 9);
        Circle(cr, 0, 0, 1);
        cairo_restore(cr);
        Styled(cr, Rgb(0xc8a165), 2.5);
    } else {
        const double raise = work ? (f.phase == 0 ? -2.2 : -2.8) : -0.15 + armSwing;
        Limb(cr, 41, shoulder, 24, raise, 7, Mix(clothes, 0.1));
        if (work) {  // a wand or tool in the raised hand
            // The end of the raised arm, by the rule that Limb turns with. With the shoulder at 40
            // and an angle of -2.2 the hand is at x = 60.4 and y = 25.9.
            const double hx = 41 + 24 * std::sin(-raise), hy = shoulder + 24 * std::cos(raise);
            Circle(cr, hx, hy, 4);
            Styled(cr, Rgb(0xfff07a), 2);
        }
    }
    // Head.
    const double hx = 30 + (back ? -1 : 1.5), hy = top + 12;
    if (goblin) {  // pointed ears
        // The ears come before the head, which covers their inner ends.
        Polygon(cr, {{hx - 10, hy - 2}, {hx - 22, hy - 8}, {hx - 9, hy + 5}});
        Styled(cr, skin, 2.5, false);
        Polygon(cr, {{hx + 10, hy - 2}, {hx + 22, hy - 8}, {hx + 9, hy + 5}});
        Styled(cr, skin, 2.5, false);
    }
    if (f.kind == "longhair") {  // the long braid down the back
        // On the left of the head, behind a figure that faces right. It lies over the robe, but
        // the head is painted over its upper end.
        RoundRect(cr, hx - 12, hy - 4, 10, 52, 5);
        Styled(cr, hair, 2.5);
    }
    Circle(cr, hx, hy, 12);
    Styled(cr, skin, 3);
    // Hair or a hat over the head; from behind, the hair covers it.
    if (f.kind == "mage") {
        Polygon(cr, {{hx - 15, hy - 4}, {hx + 15, hy - 4}, {hx + 4, hy - 34}});
        Styled(cr, clothes, 3);
    } else if (f.kind == "hatted") {
        RoundRect(cr, hx - 16, hy - 9, 32, 5, 2);
        Styled(cr, Mix(clothes, -0.5), 2.5);
        RoundRect(cr, hx - 9, hy - 25, 18, 18, 2);
        Styled(cr, Mix(clothes, -0.5), 2.5);
    } else if (dwarf) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, hx, hy - 2, 13, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        Styled(cr, Rgb(0xb0b4bc), 2.5);
    } else if (!goblin) {
        cairo_new_sub_path(cr);
        // From behind, the arc covers a little more than half of the head, from the front a little
        // less; closing it draws the hairline as a straight line.
        cairo_arc(cr, hx, hy - 1, 12.5, M_PI * (back ? 0.9 : 1.05), M_PI * (back ? 2.1 : 1.95));
        cairo_close_path(cr);
        Styled(cr, hair, 2.5);
        if (back) {
            // From behind, hair covers the skin of the head as well, so no bare face shows.
            Circle(cr, hx, hy + 1, 10);
            Styled(cr, hair, 0, false);
        }
    }
    if (!back) {  // the face looks the way it walks
        // The two eyes go into one path with one fill. They sit right of the middle, where the
        // figure is looking, and are mirrored with the rest for the left-hand directions.
        Source(cr, Rgb(0x2a1a10));
        Circle(cr, hx + 3, hy + 1, 1.8);
        Circle(cr, hx + 9, hy + 1, 1.8);
        cairo_fill(cr);
        Source(cr, Rgb(0xe07a6a, 0.7));
        Circle(cr, hx + 5, hy + 7, 2.2);
        cairo_fill(cr);
        if (dwarf) {  // the beard
            cairo_move_to(cr, hx - 6, hy + 4);
            cairo_curve_to(cr, hx - 4, hy + 22, hx + 14, hy + 22, hx + 12, hy + 4);
            cairo_close_path(cr);
            Styled(cr, Rgb(0xd9d2c5), 2.5);
        }
    }
    cairo_restore(cr);
}

}  // namespace

// Takes "#RRGGBB" or "#RRGGBBAA", in upper or lower case, and leaves `out` untouched when it
// returns false. Without the last pair the colour is opaque.
bool ParseArtColour(const std::string& s, ArtColour& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    // Checks each character after the "#". The conversions below rely on it: with two hex digits
    // at hand stoi cannot throw.
    if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
    const auto byte = [&](std::size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0; };
    // "#ff800080" gives 1, 0.502, 0 and an alpha of 0.502. An alpha of 0 has a meaning of its own
    // in DrawSymbol, which then uses the symbol's own colour.
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0};
    return true;
}

void DrawPlate(cairo_t* cr, double w, double h, const std::string& shape, const ArtColour& c,
               const std::string& piece) {
    // Line width, corner radius and the choice between the styles follow from the shorter side.
    const double side = std::min(w, h);
    // One 22nd of the side, but 1 at least and 4 at most: a side of 44 gives 2, and from 88 on it
    // is 4.
    const double line = std::clamp(side / 22.0, 1.0, 4.0);
    // Half the line. A stroke lies half on either side of its path, so shapes are inset by this to
    // keep the outline in the frame.
    const double in = line / 2;
    // Thin strips (a divider, a strip under tabs) are a plain gradient bar.
    if (side <= 8) {
        cairo_rectangle(cr, 0, 0, w, h);
        Styled(cr, c, 0, false);
        return;
    }
    // Buttons and icons shine a little; a long row or a window does not, so
    // the texts the game writes on them keep their contrast.
    const bool small = side <= 160 && std::max(w, h) <= 240;
    // A plate lifts its top less than a symbol: a caption the game writes on
    // it keeps its contrast from edge to edge.
    constexpr double kPlateShine = 0.2, kPlateLift = 0.12;
    // A middle piece is open to the left and right: its fill runs the full width, and only the
    // upper and lower edges are stroked. Copies placed side by side show no line between them.
    if (piece == "middle") {
        cairo_rectangle(cr, 0, in, w, h - 2 * in);
        Styled(cr, c, 0, small, kPlateShine, kPlateLift);
        cairo_move_to(cr, 0, in);
        cairo_line_to(cr, w, in);
        cairo_move_to(cr, 0, h - in);
        cairo_line_to(cr, w, h - in);
        const ArtColour edge = Mix(c, -0.6);
        // The same rule for the edge as in Styled, which was asked for no outline here because it
        // would close the open sides.
        cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, std::max(c.a, 0.85));
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
        return;
    }
    if (piece == "left" || piece == "right") {
        // Rounded on its outer side only; the open side runs past the frame.
        const double r = (h - 2 * in) / 2;
        const double x = piece == "left" ? in : -r;
        RoundRect(cr, x, in, w - in + r, h - 2 * in, r);
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        Styled(cr, c, line, small, kPlateShine, kPlateLift);
        cairo_restore(cr);
        return;
    }
    if (shape == "ellipse") {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_scale(cr, w / 2 - in, h / 2 - in);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    } else if (shape == "diamond") {
        Polygon(cr, {{w / 2, in}, {w - in, h / 2}, {w / 2, h - in}, {in, h / 2}});
    } else if (shape == "square") {
        cairo_rectangle(cr, in, in, w - 2 * in, h - 2 * in);
    } else {
        // Taken for a shape name that matches none of the above. The corners are 16 % of the
        // shorter side and at least 2.
        RoundRect(cr, in, in, w - 2 * in, h - 2 * in, std::max(2.0, side * 0.16));
    }
    // Small plates are finished by Styled; the code below is for the larger ones, which get a
    // gentler gradient of 12 % up and 10 % down and no highlight.
    if (small) {
        Styled(cr, c, line, true, kPlateShine, kPlateLift);
        return;
    }
    // A large panel: a gentle gradient, its outline, and a light inner rim.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    const ArtColour top = Mix(c, 0.12), bottom = Mix(c, -0.1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // Shrinks the outline about the middle so that it lies two line widths further in on each
    // side. The factors stay above 0, because plates with a side of 8 or less have already
    // returned.
    cairo_scale(cr, (w - 4 * line) / w, (h - 4 * line) / h);
    cairo_translate(cr, -w / 2, -h / 2);
    cairo_append_path(cr, path);
    // The points keep their shrunken places after the restore, while the stroke below is made in
    // the normal scale and has the same width all round.
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45 * c.a);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    // The outline is stroked last, over the fill's edge.
    const ArtColour edge = Mix(c, -0.55);
    cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, std::max(c.a, 0.85));
    cairo_set_line_width(cr, line * 1.5);
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

// Built once, on the first call. The table's names come first, in the map's alphabetical order,
// followed by the flags in the order of their list. Figures and animations are not in it, as they
// take arguments; FigureHelp describes them.
const std::vector<std::string>& SymbolNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, def] : Symbols()) out.push_back(name);
        for (const char* country : kFlags) out.push_back(std::string("flag_") + country);
        return out;
    }();
    return names;
}

// Starts with a semicolon so that it reads on from a text in front of it. The kinds and the names
// with their frame ranges come from the tables the parsers use, so the help follows a change
// there: an animation of eight frames is listed with " 0-7", a single picture by its name alone.
std::string FigureHelp() {
    std::string kinds;
    for (const std::string& k : FigureKinds()) kinds += (kinds.empty() ? "" : ", ") + k;
    std::string framed;
    for (const auto& [name, def] : FramedSymbols())
        framed += (framed.empty() ? "" : ", ") + name +
                  (def.frames > 1 ? " 0-" + std::to_string(def.frames - 1) : "");
    return "; or \"figure KIND POSE DIRECTION\": KIND one of " + kinds +
           ", POSE stand, walk, carry, work or hit followed by 0 or 1, DIRECTION 0 to 3; or \"NAME N\", one "
           "of " +
           framed;
}

bool IsSymbol(const std::string& name) {
    // The rest of the name is checked by the same rules, so figures and animations can be mirrored
    // too, and a repeated prefix is accepted.
    if (name.rfind("mirror ", 0) == 0) return IsSymbol(name.substr(7));
    FigureSpec figure;
    // Figures and animations are parsed before the list is searched, in the order DrawSymbol uses.
    if (ParseFigure(name, figure)) return true;
    int frame = 0;
    if (ParseFramed(name, frame) != nullptr) return true;
    const std::vector<std::string>& names = SymbolNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

void DrawSymbol(cairo_t* cr, const std::string& name, double x, double y, double w, double h,
                const ArtColour& colour, int turn) {
    const double side = std::min(w, h);
    // Nothing is drawn for an empty or negative frame, which also keeps the scales below above 0.
    if (side <= 0) return;
    if (name.rfind("mirror ", 0) == 0) {  // the same symbol facing the other way
        cairo_save(cr);
        // Maps x to x + w and back, so the picture stays in its frame: with x = 10 and w = 20 the
        // point 10 goes to 40 - 10 = 30. The call inside draws under this mirror, so a `turn` runs
        // the other way round as well.
        cairo_translate(cr, 2 * x + w, 0);
        cairo_scale(cr, -1, 1);
        DrawSymbol(cr, name.substr(7), x, y, w, h, colour, turn);
        cairo_restore(cr);
        return;
    }
    FigureSpec figure;
    if (ParseFigure(name, figure)) {
        // Tall, standing on the box's lower edge.
        const double scale = std::min(w / 60, h / 100);
        cairo_save(cr);
        // Centred across the frame but set on its lower edge, so figures of different frame
        // heights share a ground line. In a frame of 60 x 200 the scale is 1 and the figure begins
        // 100 down. `turn` is not applied to figures.
        cairo_translate(cr, x + (w - 60 * scale) / 2, y + h - 100 * scale);
        cairo_scale(cr, scale, scale);
        // An alpha of 0 asks for the default colour, here a blue for the clothes. The same
        // convention holds for the other symbols.
        Figure(cr, figure, colour.a > 0 ? colour : Rgb(0x4f7fc0));
        cairo_restore(cr);
        return;
    }
    int frame = 0;
    if (const FramedDef* framed = ParseFramed(name, frame)) {
        // Its design box fitted in, aspect kept, centred.
        const double scale = std::min(w / 100, h / framed->height);
        // The transforms act on a point in reverse order: the box is centred on the origin,
        // scaled, turned, and then moved to the middle of the frame. An earthworm in a 72 x 56
        // frame gets the smaller of 0.72 and 56 / 78 = 0.718, so it fits both ways.
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h / 2);
        cairo_rotate(cr, turn * M_PI / 180);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -50, -framed->height / 2);
        framed->paint(cr, colour.a > 0 ? colour : Rgb(framed->colour), frame);
        cairo_restore(cr);
        return;
    }
    // A beam and the placement grid take their frame's shape; the others keep theirs.
    // Birds, butterflies and clouds too: their frames are wide and they span them.
    const bool stretched = name == "ray" || name == "grid" || name.rfind("bird_", 0) == 0 ||
                           name.rfind("butterfly_", 0) == 0 || name.rfind("cloud_", 0) == 0 ||
                           name.rfind("pond_", 0) == 0 || name.rfind("stage_", 0) == 0 ||
                           name.rfind("lily_pad", 0) == 0 || name.rfind("pet_room_", 0) == 0;
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_rotate(cr, turn * M_PI / 180);
    // Stretched symbols take the frame's width and height separately; the others are scaled by the
    // shorter side and sit in a centred square. The scaling comes before the turn, so a stretched
    // symbol turned by 90 degrees keeps its proportions and lies across its frame.
    cairo_scale(cr, stretched ? w / 100 : side / 100, stretched ? h / 100 : side / 100);
    cairo_translate(cr, -50, -50);
    // A flag keeps its own colours, and neither `colour` nor its alpha has an effect on it.
    if (name.rfind("flag_", 0) == 0) {
        Flag(cr, name.substr(5));
    } else {
        const auto found = Symbols().find(name);
        // An unknown name leaves the frame empty without a report; IsSymbol tells beforehand
        // whether a name is known.
        if (found != Symbols().end())
            found->second.paint(cr, colour.a > 0 ? colour : Rgb(found->second.colour));
    }
    cairo_restore(cr);
}

}  // namespace larktool
