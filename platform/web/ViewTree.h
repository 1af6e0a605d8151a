#pragma once
// The views the native screens are built of: each has a frame in its
// parent's coordinates (kept as a centre, bounds and an affine transform
// about the centre, as the phone keeps it), alpha, a hidden flag, a
// background colour, a text, an image name or a picture of its own (pixels
// the view holds, shared with its owner), and its subviews in order,
// the last drawn on top. A layer transition (push, move-in or reveal from a
// side) may run on a view; the animator moves it on the clock. Screen
// rectangles are computed through the parents, so tests read where a thing
// lands. Views are named by ids; 0 is none. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/web/WebGeometry.h"

namespace platform {

using ViewId = std::uint32_t;

enum class TransitionKind { kPush, kMoveIn, kReveal };
enum class TransitionSide { kNone, kFromRight, kFromLeft, kFromTop, kFromBottom };

// A layer transition under way: how far it has come (0 to 1, after its timing).
struct ViewTransition {
    bool running = false;
    TransitionKind kind = TransitionKind::kPush;
    TransitionSide side = TransitionSide::kNone;
    float progress = 0.0f;
};

// Pixels a view shows: width × height, four bytes each (R G B A), rows from the top.
struct ViewPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

class ViewTree {
public:
    // A new view without a parent; `frame` in the coordinates of the parent it will get.
    ViewId Create(const Rect& frame);
    // Removes the view from its parent and forgets it and its subviews.
    void Destroy(ViewId view);
    bool Exists(ViewId view) const;

    // Appends `child` on top of `parent`'s subviews (moving it from its old parent).
    void AddSubview(ViewId parent, ViewId child);
    // Inserts `child` at `index` (0 the bottom; past the end: the top).
    void InsertSubview(ViewId parent, ViewId child, std::size_t index);
    void RemoveFromParent(ViewId view);
    void BringToFront(ViewId view);
    ViewId Parent(ViewId view) const;
    const std::vector<ViewId>& Subviews(ViewId view) const;

    // The frame: the bounds' size around the centre, turned by the
    // transform; with a turned view, the rectangle around the turned bounds.
    Rect Frame(ViewId view) const;
    // Sets the centre and the bounds' size; the transform stays.
    void SetFrame(ViewId view, const Rect& frame);
    Rect Bounds(ViewId view) const;
    void SetBounds(ViewId view, const Rect& bounds);
    Point Centre(ViewId view) const;
    void SetCentre(ViewId view, Point centre);
    Affine Transform(ViewId view) const;
    void SetTransform(ViewId view, const Affine& transform);

    float Alpha(ViewId view) const;
    void SetAlpha(ViewId view, float alpha);
    bool Hidden(ViewId view) const;
    void SetHidden(ViewId view, bool hidden);
    Colour Background(ViewId view) const;
    void SetBackground(ViewId view, Colour colour);
    const std::string& Text(ViewId view) const;
    void SetText(ViewId view, const std::string& text);
    // The colour the text is drawn in; white unless set.
    Colour TextColour(ViewId view) const;
    void SetTextColour(ViewId view, Colour colour);
    const std::string& ImageName(ViewId view) const;
    void SetImageName(ViewId view, const std::string& name);
    // The picture drawn over the background (instead of the named image); null for none.
    const std::shared_ptr<const ViewPicture>& Picture(ViewId view) const;
    void SetPicture(ViewId view, std::shared_ptr<const ViewPicture> picture);
    const ViewTransition& Transition(ViewId view) const;
    void SetTransition(ViewId view, const ViewTransition& transition);

    // A point of the view's own coordinates (its bounds) on the screen,
    // through every parent; a view without a parent is placed on the screen.
    Point ToScreen(ViewId view, Point local) const;
    // The rectangle around the view's bounds on the screen.
    Rect ScreenRect(ViewId view) const;
    // Not hidden and not fully transparent, nor any of its parents.
    bool IsVisible(ViewId view) const;
    // Its alpha times its parents'.
    float EffectiveAlpha(ViewId view) const;

    std::size_t Count() const { return m_views.size(); }

private:
    struct View {
        ViewId parent = 0;
        std::vector<ViewId> subviews;
        Point centre;
        Rect bounds;
        Affine transform;
        float alpha = 1.0f;
        bool hidden = false;
        Colour background{0.0f, 0.0f, 0.0f, 0.0f};
        std::string text;
        Colour textColour{1.0f, 1.0f, 1.0f, 1.0f};
        std::string image;
        std::shared_ptr<const ViewPicture> picture;
        ViewTransition transition;
    };
    View* Find(ViewId view);
    const View* Find(ViewId view) const;
    // A point of the view's coordinates in its parent's.
    static Point ToParent(const View& view, Point local);
    // The rectangle around the view's bounds' corners taken through `map`.
    static Rect AroundBounds(const View& view, const std::function<Point(Point)>& map);

    std::unordered_map<ViewId, View> m_views;
    ViewId m_next = 1;
};

}  // namespace platform
