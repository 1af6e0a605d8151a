/*
 * Keeps a tree of views in a map by id and works out where each one lands on the screen. A view
 * stores bounds, a centre in its parent's space and a transform; frames and screen rectangles are
 * computed from these by mapping corners upwards through ToParent. Parent ids and subview lists
 * mirror each other, and InsertSubview, RemoveFromParent and Destroy keep them in step. Calls on
 * an unknown id change nothing and return a fallback value.
 */
#include "platform/web/ViewTree.h"

#include <algorithm>
#include <cmath>

namespace platform {

// A quarter turn takes (1, 0) to about (0, 1).
Affine Affine::Rotation(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Affine t;
    t.a = c;
    t.b = s;
    t.c = -s;
    t.d = c;
    return t;
}

Affine Affine::Scale(float sx, float sy) {
    Affine t;
    t.a = sx;
    t.d = sy;
    return t;
}

Affine Affine::Translation(float x, float y) {
    Affine t;
    t.tx = x;
    t.ty = y;
    return t;
}

// Applies this transform first and `next` second, and the order matters: Translation(10,
// 0).Then(Scale(2, 2)) takes (1, 0) to (22, 0), while the reverse order gives (12, 0).
Affine Affine::Then(const Affine& next) const {
    Affine out;
    out.a = next.a * a + next.c * b;
    out.b = next.b * a + next.d * b;
    out.c = next.a * c + next.c * d;
    out.d = next.b * c + next.d * d;
    out.tx = next.a * tx + next.c * ty + next.tx;
    out.ty = next.b * tx + next.d * ty + next.ty;
    return out;
}

Point Affine::Apply(Point p) const {
    return Point{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

// Compares exactly, so a full turn made by Rotation may miss because of rounding.
bool Affine::IsIdentity() const {
    return a == 1.0f && b == 0.0f && c == 0.0f && d == 1.0f && tx == 0.0f && ty == 0.0f;
}

namespace {

// Getters that return references hand these out for unknown views, so they have to outlive the
// call.
const std::vector<ViewId> kNoViews;
const std::string kNoText;
const ViewTransition kNoTransition;

// Needs at least one point, as the first one seeds all four edges.
Rect Around(const Point* points, int count) {
    float left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    return Rect{left, top, right - left, bottom - top};
}

}  // namespace

// All four corners are mapped because a turn can make any of them the outermost.
Rect ViewTree::AroundBounds(const View& view, const std::function<Point(Point)>& map) {
    const Rect& b = view.bounds;
    const Point corners[4] = {map({b.x, b.y}), map({b.x + b.width, b.y}),
                              map({b.x + b.width, b.y + b.height}), map({b.x, b.y + b.height})};
    return Around(corners, 4);
}

ViewTree::View* ViewTree::Find(ViewId view) {
    const auto it = m_views.find(view);
    return it == m_views.end() ? nullptr : &it->second;
}

const ViewTree::View* ViewTree::Find(ViewId view) const {
    const auto it = m_views.find(view);
    return it == m_views.end() ? nullptr : &it->second;
}

ViewId ViewTree::Create(const Rect& frame) {
    const ViewId id = m_next++;
    m_views[id] = View();
    SetFrame(id, frame);
    return id;
}

// Takes the whole subtree along. The view is detached first, so its parent's list keeps no dead
// id.
void ViewTree::Destroy(ViewId view) {
    if (Find(view) == nullptr) return;
    RemoveFromParent(view);
    std::vector<ViewId> doomed{view};
    // Walked by index because the list grows underway: each view appends its subviews, which are
    // visited in turn. Erasing waits until the walk no longer needs their lists.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        const View* found = Find(doomed[i]);
        if (found != nullptr) doomed.insert(doomed.end(), found->subviews.begin(), found->subviews.end());
    }
    for (const ViewId gone : doomed) m_views.erase(gone);
}

bool ViewTree::Exists(ViewId view) const {
    return Find(view) != nullptr;
}

void ViewTree::AddSubview(ViewId parent, ViewId child) {
    // The largest index is cut to the list's size, which means the end.
    InsertSubview(parent, child, static_cast<std::size_t>(-1));
}

void ViewTree::InsertSubview(ViewId parent, ViewId child, std::size_t index) {
    View* up = Find(parent);
    View* down = Find(child);
    if (up == nullptr || down == nullptr || parent == child) return;
    // A view never becomes a subview of its own subviews.
    for (ViewId above = parent; above != 0; above = Find(above)->parent)
        if (above == child) return;
    // Detaching first keeps a child from being listed twice, and `index` then counts the list
    // without it: moving A to 2 in A, B, C gives B, C, A.
    RemoveFromParent(child);
    std::vector<ViewId>& list = up->subviews;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), child);
    down->parent = parent;
}

// Clears both sides of the link; a view without a parent is left alone.
void ViewTree::RemoveFromParent(ViewId view) {
    View* found = Find(view);
    if (found == nullptr || found->parent == 0) return;
    if (View* up = Find(found->parent)) {
        std::vector<ViewId>& list = up->subviews;
        list.erase(std::remove(list.begin(), list.end(), view), list.end());
    }
    found->parent = 0;
}

void ViewTree::BringToFront(ViewId view) {
    const View* found = Find(view);
    // The last subview is the front one, so adding the view again moves it there.
    if (found != nullptr && found->parent != 0) AddSubview(found->parent, view);
}

ViewId ViewTree::Parent(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? found->parent : 0;
}

// This is the live list: a caller that adds or removes subviews while walking it needs a copy.
const std::vector<ViewId>& ViewTree::Subviews(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? found->subviews : kNoViews;
}

// The middle of the bounds lands on `centre`, and the transform acts around that point. With
// bounds (0, 0, 100, 50), centre (200, 100) and no transform, local (0, 0) becomes (150, 75).
Point ViewTree::ToParent(const View& view, Point local) {
    const Point fromCentre{local.x - (view.bounds.x + view.bounds.width / 2.0f),
                           local.y - (view.bounds.y + view.bounds.height / 2.0f)};
    const Point turned = view.transform.Apply(fromCentre);
    return Point{view.centre.x + turned.x, view.centre.y + turned.y};
}

// Computed, not stored: for a turned view it is the upright box around it, so 100 by 50 after a
// quarter turn reads about 50 by 100.
Rect ViewTree::Frame(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? AroundBounds(*found, [found](Point p) { return ToParent(*found, p); }) : Rect();
}

void ViewTree::SetFrame(ViewId view, const Rect& frame) {
    View* found = Find(view);
    if (found == nullptr) return;
    // Frame (10, 20, 100, 50) gives centre (60, 45). The transform is not taken into account, so
    // under a scale of 2 Frame then reads 200 by 100 around that centre.
    found->centre = Point{frame.x + frame.width / 2.0f, frame.y + frame.height / 2.0f};
    // Only the size changes; the bounds' origin, which shifts the subviews, is kept.
    found->bounds.width = frame.width;
    found->bounds.height = frame.height;
}

Rect ViewTree::Bounds(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? found->bounds : Rect();
}

// The centre stays, so a new size grows or shrinks the view evenly around it. Raising the origin's
// y by 30 moves the subviews up by 30.
void ViewTree::SetBounds(ViewId view, const Rect& bounds) {
    if (View* found = Find(view)) found->bounds = bounds;
}

Point ViewTree::Centre(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? found->centre : Point();
}

void ViewTree::SetCentre(ViewId view, Point centre) {
    if (View* found = Find(view)) found->centre = centre;
}

Affine ViewTree::Transform(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? found->transform : Affine();
}

void ViewTree::SetTransform(ViewId view, const Affine& transform) {
    if (View* found = Find(view)) found->transform = transform;
}

float ViewTree::Alpha(ViewId view) const {
    const View* found = Find(view);
    // An unknown view reads as fully transparent, and likewise as hidden in Hidden.
    return found != nullptr ? found->alpha : 0.0f;
}

void ViewTree::SetAlpha(ViewId view, float alpha) {
    if (View* found = Find(view)) found->alpha = std::clamp(alpha, 0.0f, 1.0f);
}

bool ViewTree::Hidden(ViewId view) const {
    const View* found = Find(view);
    return found == nullptr || found->hidden;
}

void ViewTree::SetHidden(ViewId view, bool hidden) {
    if (View* found = Find(view)) found->hidden = hidden;
}

Colour ViewTree::Background(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? found->background : Colour{0.0f, 0.0f, 0.0f, 0.0f};
}

void ViewTree::SetBackground(ViewId view, Colour colour) {
    if (View* found = Find(view)) found->background = colour;
}

const std::string& ViewTree::Text(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? found->text : kNoText;
}

void ViewTree::SetText(ViewId view, const std::string& text) {
    if (View* found = Find(view)) found->text = text;
}

Colour ViewTree::TextColour(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? found->textColour : Colour{1.0f, 1.0f, 1.0f, 1.0f};
}

void ViewTree::SetTextColour(ViewId view, Colour colour) {
    if (View* found = Find(view)) found->textColour = colour;
}

const std::string& ViewTree::ImageName(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? found->image : kNoText;
}

void ViewTree::SetImageName(ViewId view, const std::string& name) {
    if (View* found = Find(view)) found->image = name;
}

const std::shared_ptr<const ViewPicture>& ViewTree::Picture(ViewId view) const {
    static const std::shared_ptr<const ViewPicture> kNoPicture;
    const View* found = Find(view);
    return found != nullptr ? found->picture : kNoPicture;
}

void ViewTree::SetPicture(ViewId view, std::shared_ptr<const ViewPicture> picture) {
    if (View* found = Find(view)) found->picture = std::move(picture);
}

const ViewTransition& ViewTree::Transition(ViewId view) const {
    const View* found = Find(view);
    return found != nullptr ? found->transition : kNoTransition;
}

void ViewTree::SetTransition(ViewId view, const ViewTransition& transition) {
    if (View* found = Find(view)) found->transition = transition;
}

// Climbs one parent at a time; the space around a view without a parent is the screen. An unknown
// view gives the point back unchanged.
Point ViewTree::ToScreen(ViewId view, Point local) const {
    Point p = local;
    for (const View* found = Find(view); found != nullptr;) {
        p = ToParent(*found, p);
        if (found->parent == 0) break;
        const View* up = Find(found->parent);
        if (up == nullptr) break;
        found = up;
    }
    return p;
}

Rect ViewTree::ScreenRect(ViewId view) const {
    const View* found = Find(view);
    // Each corner goes all the way to the screen before the box is drawn. Boxing at every level
    // would make the result too large under nested turns.
    return found != nullptr ? AroundBounds(*found, [this, view](Point p) { return ToScreen(view, p); })
                            : Rect();
}

// One hidden or fully transparent view anywhere up the chain hides everything below it.
bool ViewTree::IsVisible(ViewId view) const {
    for (const View* found = Find(view); found != nullptr; found = Find(found->parent)) {
        if (found->hidden || found->alpha <= 0.0f) return false;
        // Parent 0 means none, so the answer is given here, before the walk would look for a view
        // 0.
        if (found->parent == 0) return true;
    }
    return false;
}

// Multiplies the alphas up to the top: 0.5 inside 0.5 gives 0.25. Hidden flags are not looked at,
// so IsVisible has to be asked separately.
float ViewTree::EffectiveAlpha(ViewId view) const {
    float alpha = 1.0f;
    for (const View* found = Find(view); found != nullptr; found = Find(found->parent)) {
        alpha *= found->alpha;
        if (found->parent == 0) break;
    }
    return alpha;
}

}  // namespace platform
