/*
 * Draws web views as page cards, and native views over the game, using nothing but the painter's
 * rectangles, texts and images. For a card, DrawPageCard takes the repeated title off the text,
 * has PageCardTextLines estimate its lines, lets LayOutPageCard place the parts and then paints
 * those that got room. For a native view, DrawOverGameView walks the view tree and maps each
 * rectangle through OnScreen. Later drawing covers earlier drawing, so the order of calls decides
 * what is on top. No state is kept between calls.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/web/OverlayPainter.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace platform {

namespace {

using Look = PageCardLook;

// `rect` filled with its corners rounded to `radius`, one row of points at
// a time along the curve; `bottomCorners` false leaves its foot square (the
// upper part of a plate).
void FillRounded(OverlayPainter& painter, const Rect& rect, float radius, Colour colour,
                 bool bottomCorners = true) {
    // Held to half the shorter side, so the upper and lower curves cannot cross and no row gets a
    // negative width.
    radius = std::min(radius, std::min(rect.width, rect.height) / 2.0f);
    const int rows = radius > 0.0f ? static_cast<int>(std::ceil(radius)) : 0;
    for (int i = 0; i < rows; ++i) {
        // The height of the row's middle from the centre of the corner's circle. With radius 8,
        // row 0 has dy 7.5 and an inset of about 5.2, row 7 has dy 0.5 and an inset near 0. For a
        // radius under 0.25 dy exceeds the radius, hence the floor of 0 under the root.
        const float dy = radius - (static_cast<float>(i) + 0.5f);
        const float inset = radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy));
        const float rowY[2] = {rect.y + static_cast<float>(i),
                               rect.y + rect.height - 1.0f - static_cast<float>(i)};
        for (int end = 0; end < (bottomCorners ? 2 : 1); ++end)
            painter.FillRect(Rect{rect.x + inset, rowY[end], rect.width - 2.0f * inset, 1.0f}, colour);
    }
    // The straight part between the curved rows is one rectangle: a plate 36 high with radius 8
    // has 8 rows at each end and 20 in the middle. With a square foot it runs down to the lower
    // edge.
    const float top = static_cast<float>(rows);
    const float foot = bottomCorners ? top : 0.0f;
    if (rect.height > top + foot)
        painter.FillRect(Rect{rect.x, rect.y + top, rect.width, rect.height - top - foot}, colour);
}

// A button 24 high gets a radius of 4; from 48 on the shorter side the full 8 holds.
float Radius(const Rect& rect) {
    return std::min(Look::kCornerRadius, std::min(rect.width, rect.height) / 6.0f);
}

// A rectangle narrower than twice `by` becomes empty, not negative.
Rect Inset(const Rect& rect, float by) {
    return Rect{rect.x + by, rect.y + by, std::max(0.0f, rect.width - 2.0f * by),
                std::max(0.0f, rect.height - 2.0f * by)};
}

// A rounded plate in its outline: the plate's rectangle, its corners' radius in innerRadius.
Rect FillOutlined(OverlayPainter& painter, const Rect& box, Colour outline, Colour fill, float& innerRadius) {
    const float radius = Radius(box);
    // The outline is a full plate whose middle the fill then covers, so it must be painted first.
    // Taking the outline's width off the radius (8 becomes 6) keeps the border even around the
    // corners.
    FillRounded(painter, box, radius, outline);
    const Rect inner = Inset(box, Look::kOutline);
    innerRadius = std::max(0.0f, radius - Look::kOutline);
    FillRounded(painter, inner, innerRadius, fill);
    return inner;
}

// The card's panel: its outline, its parchment, a light rim along its straight edges.
void DrawPanel(OverlayPainter& painter, const Rect& card) {
    float innerRadius = 0.0f;
    const Rect inner = FillOutlined(painter, card, Look::kCardOutline, Look::kCard, innerRadius);
    // The rim strips start past the curve, 7 points from each corner for an inner radius of 6, so
    // they stay on the straight edges. A plate too small to leave any straight edge gets no rim.
    const float along = innerRadius + Look::kRim;
    if (inner.width > 2.0f * along && inner.height > 2.0f * along) {
        painter.FillRect(Rect{inner.x + along, inner.y, inner.width - 2.0f * along, Look::kRim},
                         Look::kCardRim);
        painter.FillRect(Rect{inner.x + along, inner.y + inner.height - Look::kRim,
                              inner.width - 2.0f * along, Look::kRim},
                         Look::kCardRim);
        painter.FillRect(Rect{inner.x, inner.y + along, Look::kRim, inner.height - 2.0f * along},
                         Look::kCardRim);
        painter.FillRect(Rect{inner.x + inner.width - Look::kRim, inner.y + along, Look::kRim,
                              inner.height - 2.0f * along},
                         Look::kCardRim);
    }
}

// A link's button: its outline, its plate, the plate's lighter upper half.
void DrawButton(OverlayPainter& painter, const Rect& box) {
    float innerRadius = 0.0f;
    const Rect inner = FillOutlined(painter, box, Look::kLinkOutline, Look::kLinkBox, innerRadius);
    // Rounding down keeps the seam on a whole height: a button 40 high has a plate of 36 and a
    // lighter part of 18. Its foot is square because it meets the plate's lower half.
    FillRounded(painter, Rect{inner.x, inner.y, inner.width, std::floor(inner.height / 2.0f)}, innerRadius,
                Look::kLinkTop, false);
}

}  // namespace

int PageCardTextLines(const std::string& text, float width) {
    if (text.empty() || width <= 0.0f) return 0;
    // At width 240 with 12 points a glyph, 20 glyphs fit, so 45 glyphs count as 3 lines. The
    // minimum of 1 prevents a division by zero on a very narrow card.
    const float perLine = std::max(1.0f, std::floor(width / (Look::kLineHeight * 0.5f)));
    int lines = 0;
    std::size_t start = 0;
    // The test includes text.size() so that a final line break adds an empty line: "a\n" counts as
    // 2.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        int glyphs = 0;
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so a character counts once however many
        // bytes it takes.
        for (std::size_t i = start; i < end; ++i)
            glyphs += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
        // A blank line still takes up one line.
        lines += std::max(1, static_cast<int>(std::ceil(static_cast<float>(glyphs) / perLine)));
        if (lines >= Look::kTextLines || end == text.size()) break;
        start = end + 1;
    }
    return std::min(lines, Look::kTextLines);
}

// Places the parts from the top down, with `y` as the next free height. A part without room stays
// an empty rectangle, which DrawPageCard recognises by its height of 0.
PageCardParts LayOutPageCard(const Rect& card, bool titled, int textLines, int links) {
    PageCardParts parts;
    const float left = card.x + Look::kPadding;
    const float inner = card.width - 2.0f * Look::kPadding;
    float y = card.y + Look::kPadding;
    const float bottom = card.y + card.height - Look::kPadding;
    // A short card (a banner) keeps its heading and its buttons, lower.
    const float titleHeight = std::min(Look::kTitleHeight, bottom - y);
    // With less than 24 points between the paddings the heading is dropped, and `y` stays put for
    // what follows.
    if (titled && titleHeight >= Look::kMinTitleHeight) {
        parts.title = Rect{left, y, inner, titleHeight};
        y += titleHeight + Look::kRuleHeight + Look::kPadding / 2.0f;
    }
    // The links follow the text, the text the heading; a long text gives
    // way to the links.
    links = std::clamp(links, 0, Look::kMaxLinks);
    const float gap = Look::kPadding / 2.0f;
    // Each link gets an equal share of the remaining height, less its gap. An untitled banner 50
    // high with one link has 34 left, so the button is 30 high. The lower bound can ask for more
    // than there is; the loop below then drops buttons.
    const float linkHeight = links > 0 ? std::clamp((bottom - y) / static_cast<float>(links) - gap,
                                                    Look::kMinLinkHeight, Look::kLinkHeight)
                                       : Look::kLinkHeight;
    // A full button has an inset of 8 and a caption 24 high; one of 24 has 4.8 and 14.4.
    const float captionInsetY = Look::kCaptionInsetY * linkHeight / Look::kLinkHeight;
    const float linkRows = static_cast<float>(links) * (linkHeight + gap);
    // The links' rows are reserved first and the text takes what is left. In a titled card 240
    // high at y 0, with two links and six lines, the text runs from 50 to 144, not 194, and the
    // buttons end exactly at 232.
    const float textBottom =
        std::min(bottom - linkRows, y + static_cast<float>(std::max(textLines, 0)) * Look::kLineHeight);
    if (textBottom > y) {
        parts.text = Rect{left, y, inner, textBottom - y};
        y = textBottom + gap;
    }
    for (int i = 0; i < links; ++i) {
        // The small allowance keeps float rounding from dropping a last button that fits exactly.
        // Links and captions are added together, so their indices match.
        if (y + linkHeight > bottom + 0.01f) break;
        const Rect box{left, y, inner, linkHeight};
        parts.links.push_back(box);
        parts.captions.push_back(Rect{box.x + Look::kCaptionInsetX, box.y + captionInsetY,
                                      box.width - 2.0f * Look::kCaptionInsetX,
                                      box.height - 2.0f * captionInsetY});
        y += linkHeight + gap;
    }
    return parts;
}

void DrawPageCard(const WebView& view, Size screen, OverlayPainter& painter) {
    if (view.Hidden()) return;
    // Painted before the card's size is tested, so a view with an empty frame still darkens the
    // screen.
    if (view.BackdropAlpha() > 0.0f)
        painter.FillRect(Rect{0.0f, 0.0f, screen.width, screen.height},
                         Colour{0.0f, 0.0f, 0.0f, std::min(view.BackdropAlpha(), 1.0f)});
    const Rect& card = view.Frame();
    if (card.width <= 0.0f || card.height <= 0.0f) return;
    DrawPanel(painter, card);
    const PageModel& page = view.Page();
    // The links have their buttons and the title its heading: neither is
    // said again in the text.
    std::string text = page.prose;
    // The title must be the whole first line: "News" is cut from "News\nToday" but not from
    // "Newsletter". The extra character erased is the line break, and the minimum covers a text
    // that is the title alone.
    if (!page.title.empty() && text.compare(0, page.title.size(), page.title) == 0 &&
        (text.size() == page.title.size() || text[page.title.size()] == '\n'))
        text.erase(0, std::min(text.size(), page.title.size() + 1));
    // The width passed here must equal the inner width LayOutPageCard uses, or the estimated lines
    // would not match the band.
    const PageCardParts parts =
        LayOutPageCard(card, !page.title.empty(), PageCardTextLines(text, card.width - 2.0f * Look::kPadding),
                       static_cast<int>(page.links.size()));
    if (parts.title.height > 0.0f) {
        painter.DrawText(parts.title, page.title, Look::kTitle, TextStyle::kTitle);
        painter.FillRect(
            Rect{parts.title.x, parts.title.y + parts.title.height, parts.title.width, Look::kRuleHeight},
            Look::kRule);
    }
    if (parts.text.height > 0.0f) painter.DrawText(parts.text, text, Look::kText, TextStyle::kBody);
    // Runs over the laid-out buttons, not the page's links, because the layout may have dropped
    // the last ones.
    for (std::size_t i = 0; i < parts.links.size(); ++i) {
        const PageLink& link = page.links[i];
        DrawButton(painter, parts.links[i]);
        // A link without text shows its address, so its button is never captionless for want of a
        // text alone.
        painter.DrawText(parts.captions[i], link.text.empty() ? link.href : link.text, Look::kLinkText,
                         TextStyle::kLabel);
    }
}

void DrawWebViews(const WebViewStack& stack, Size screen, OverlayPainter& painter) {
    for (const WebView* view : stack.Views()) DrawPageCard(*view, screen, painter);
}

void DrawPagesAndViews(const WebViewStack& stack, const ViewTree& views,
                       const std::vector<OverGameView>& shown, Size screen, OverlayPainter& painter) {
    // Two passes over the same list put the cards between the two kinds of view; within a pass the
    // list's order holds.
    for (const OverGameView& view : shown)
        if (view.underPages) DrawOverGameView(views, view, screen, painter);
    DrawWebViews(stack, screen, painter);
    for (const OverGameView& view : shown)
        if (!view.underPages) DrawOverGameView(views, view, screen, painter);
}

}  // namespace platform

namespace platform {

Rect OnScreen(const Rect& r, const OverGameView& shown, Size screen) {
    // Only a screen wider than high is turned. With a portrait of 320 x 480, the rectangle 10, 20,
    // 100 x 50 becomes 20, 210, 50 x 100 in orientation 3 and 410, 10, 50 x 100 in orientation 4.
    // Width and height swap, and the portrait's top edge lies at the left or at the right.
    if (screen.width <= screen.height) return r;
    if (shown.orientation == 3) return Rect{r.y, shown.portrait.width - (r.x + r.width), r.height, r.width};
    if (shown.orientation == 4) return Rect{shown.portrait.height - (r.y + r.height), r.x, r.height, r.width};
    return r;
}

void DrawOverGameView(const ViewTree& views, const OverGameView& shown, Size screen,
                      OverlayPainter& painter) {
    if (!views.Exists(shown.view) || !views.IsVisible(shown.view)) return;
    // A std::function, because the lambda has to call itself by name for the subviews.
    const std::function<void(ViewId)> draw = [&](ViewId view) {
        // Returning here skips the whole subtree, so a subview of a hidden or fully transparent
        // view is not drawn either.
        if (views.Hidden(view) || views.Alpha(view) <= 0.0f) return;
        const Rect rect = OnScreen(views.ScreenRect(view), shown, screen);
        const float alpha = views.EffectiveAlpha(view);
        Colour background = views.Background(view);
        background.a *= alpha;
        if (background.a > 0.0f) painter.FillRect(rect, background);
        // A picture takes precedence over an image name; either one covers the background and lies
        // under the text.
        if (const auto& picture = views.Picture(view))
            painter.DrawPixels(rect, picture->rgba, picture->width, picture->height);
        else if (!views.ImageName(view).empty())
            painter.DrawImage(rect, views.ImageName(view), alpha);
        if (!views.Text(view).empty()) {
            Colour ink = views.TextColour(view);
            ink.a *= alpha;
            painter.DrawText(rect, views.Text(view), ink, TextStyle::kLabel);
        }
        // Subviews come after their parent's own content, so they lie over it, and later ones over
        // earlier ones.
        for (const ViewId child : views.Subviews(view)) draw(child);
    };
    draw(shown.view);
}

}  // namespace platform
