/*
 * Places the recipient strip's views where its model says, and answers hit tests and width
 * estimates for the composers. LayOutStrip first works out the scroll offset from the lowest item,
 * then passes every token, the add button, the caption and the entry through the same shift. Token
 * views are rebuilt on each call, so ids kept from an earlier layout are stale.
 */
#include "lib/ovlive2/screens/ComposerViews.h"

#include <algorithm>

namespace ovlive2::composer {

bool Touches(const platform::ViewTree& tree, platform::ViewId view, platform::Point point) {
    if (view == 0 || tree.Parent(view) == 0 || !tree.IsVisible(view)) return false;
    const platform::Rect r = tree.ScreenRect(view);
    // The right and bottom edges are outside, so a point on a shared edge belongs to one neighbour
    // only.
    return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
}

float EstimatedWidth(const std::string& text, float box) {
    return std::min(box, 13.0f * static_cast<float>(text.size()));
}

float LayOutStrip(platform::ViewTree& tree, const RecipientStrip& model, StripViews& views, bool addShown,
                  platform::ViewId entry, const platform::Rect& entryFrame) {
    const platform::Rect strip = model.Frame();
    tree.SetFrame(views.strip, strip);
    float bottom = 0.0f;
    if (entry != 0)
        bottom = entryFrame.y + entryFrame.height;
    else if (!model.Tokens().empty())
        bottom = model.Tokens().back().frame.y + RecipientStrip::kTokenHeight;
    // An entry ending at 120 in a strip 100 high scrolls by 20; a shorter list gives 0.
    const float scrolled = std::max(0.0f, bottom - strip.height);
    const auto place = [&tree, &strip, scrolled](platform::ViewId view, platform::Rect frame, bool shown) {
        frame.y -= scrolled;
        tree.SetFrame(view, frame);
        // A row cut by either edge is hidden whole.
        tree.SetHidden(view, !shown || frame.y < 0.0f || frame.y + frame.height > strip.height);
    };
    for (const platform::ViewId token : views.tokens) tree.Destroy(token);
    views.tokens.clear();
    for (const RecipientStrip::Token& token : model.Tokens()) {
        const platform::ViewId view = tree.Create(platform::Rect{});
        tree.SetText(view, token.name);
        tree.SetTextColour(view, kTokenInk);
        tree.SetBackground(view, kToken);
        tree.AddSubview(views.strip, view);
        place(view, token.frame, true);
        views.tokens.push_back(view);
    }
    place(views.add, model.AddButton(), addShown);
    tree.BringToFront(views.add);
    place(views.caption, model.Caption(), true);
    if (entry != 0) {
        tree.AddSubview(views.strip, entry);
        place(entry, entryFrame, true);
    }
    return scrolled;
}

}  // namespace ovlive2::composer
