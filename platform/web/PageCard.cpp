#include <algorithm>
#include <functional>
#include <string>

#include "platform/web/OverlayPainter.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace platform {

void DrawPageCard(const WebView& view, Size screen, OverlayPainter& painter) {
    if (view.Hidden()) return;
    using Look = PageCardLook;
    if (view.BackdropAlpha() > 0.0f)
        painter.FillRect(Rect{0.0f, 0.0f, screen.width, screen.height},
                         Colour{0.0f, 0.0f, 0.0f, std::min(view.BackdropAlpha(), 1.0f)});
    const Rect& card = view.Frame();
    if (card.width <= 0.0f || card.height <= 0.0f) return;
    painter.FillRect(card, Look::kCard);
    const PageModel& page = view.Page();
    const float inner = card.width - 2.0f * Look::kPadding;
    float y = card.y + Look::kPadding;
    const float bottom = card.y + card.height - Look::kPadding;
    if (!page.title.empty() && y + Look::kTitleHeight <= bottom) {
        painter.DrawText(Rect{card.x + Look::kPadding, y, inner, Look::kTitleHeight}, page.title,
                         Look::kTitle, TextStyle::kTitle);
        y += Look::kTitleHeight;
    }
    // The links take the card's foot; the text what is left above them.
    const int links = std::min<int>(Look::kMaxLinks, static_cast<int>(page.links.size()));
    const float linkRows = static_cast<float>(links) * (Look::kLinkHeight + Look::kPadding / 2.0f);
    const float textBottom = std::min(bottom - linkRows, y + Look::kTextLines * Look::kLineHeight);
    // The links have their buttons and the title its heading: neither is
    // said again in the text.
    std::string text = page.prose;
    if (!page.title.empty() && text.compare(0, page.title.size(), page.title) == 0 &&
        (text.size() == page.title.size() || text[page.title.size()] == '\n'))
        text.erase(0, std::min(text.size(), page.title.size() + 1));
    if (!text.empty() && textBottom > y)
        painter.DrawText(Rect{card.x + Look::kPadding, y, inner, textBottom - y}, text, Look::kText,
                         TextStyle::kBody);
    float linkY = std::max(textBottom, y) + Look::kPadding / 2.0f;
    for (int i = 0; i < links; ++i) {
        if (linkY + Look::kLinkHeight > bottom) break;
        const PageLink& link = page.links[static_cast<std::size_t>(i)];
        const Rect box{card.x + Look::kPadding, linkY, inner, Look::kLinkHeight};
        painter.FillRect(box, Look::kLinkBox);
        painter.DrawText(Rect{box.x + 4.0f, box.y + 4.0f, box.width - 8.0f, box.height - 8.0f},
                         link.text.empty() ? link.href : link.text, Look::kLinkText, TextStyle::kLabel);
        linkY += Look::kLinkHeight + Look::kPadding / 2.0f;
    }
}

void DrawWebViews(const WebViewStack& stack, Size screen, OverlayPainter& painter) {
    for (const WebView* view : stack.Views()) DrawPageCard(*view, screen, painter);
}

void DrawPagesAndViews(const WebViewStack& stack, const ViewTree& views,
                       const std::vector<OverGameView>& shown, Size screen, OverlayPainter& painter) {
    for (const OverGameView& view : shown)
        if (view.underPages) DrawOverGameView(views, view, screen, painter);
    DrawWebViews(stack, screen, painter);
    for (const OverGameView& view : shown)
        if (!view.underPages) DrawOverGameView(views, view, screen, painter);
}

}  // namespace platform

namespace platform {

Rect OnScreen(const Rect& r, const OverGameView& shown, Size screen) {
    if (screen.width <= screen.height) return r;
    if (shown.orientation == 3) return Rect{r.y, shown.portrait.width - (r.x + r.width), r.height, r.width};
    if (shown.orientation == 4) return Rect{shown.portrait.height - (r.y + r.height), r.x, r.height, r.width};
    return r;
}

void DrawOverGameView(const ViewTree& views, const OverGameView& shown, Size screen,
                      OverlayPainter& painter) {
    if (!views.Exists(shown.view) || !views.IsVisible(shown.view)) return;
    const std::function<void(ViewId)> draw = [&](ViewId view) {
        if (views.Hidden(view) || views.Alpha(view) <= 0.0f) return;
        const Rect rect = OnScreen(views.ScreenRect(view), shown, screen);
        const float alpha = views.EffectiveAlpha(view);
        Colour background = views.Background(view);
        background.a *= alpha;
        if (background.a > 0.0f) painter.FillRect(rect, background);
        if (const auto& picture = views.Picture(view))
            painter.DrawPixels(rect, picture->rgba, picture->width, picture->height);
        else if (!views.ImageName(view).empty())
            painter.DrawImage(rect, views.ImageName(view), alpha);
        if (!views.Text(view).empty()) {
            Colour ink = views.TextColour(view);
            ink.a *= alpha;
            painter.DrawText(rect, views.Text(view), ink, TextStyle::kLabel);
        }
        for (const ViewId child : views.Subviews(view)) draw(child);
    };
    draw(shown.view);
}

}  // namespace platform
