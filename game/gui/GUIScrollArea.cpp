/*
 * Turns touches and a scroll wheel's position into the offset of a list of equal cells. Setup
 * measures the pitch and limits from layout elements; presses and drags then push the wheel, and
 * Update alone turns its position into the offset that GetItemOffset and ItemAt read. Wheel
 * positions run opposite to items: 0 shows item 0 first, -2 shows item 2 first. An item count of
 * -1 marks an area that is not usable, which Update and OnTouchPress check. Callbacks run
 * synchronously inside these calls.
 */
#include "game/gui/GUIScrollArea.h"

#include <algorithm>
#include <cmath>

#include "game/core/framework/Easing.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutScreen.h"

namespace game {

namespace {

// Size words are those of text boxes, boxes, colour boxes and touch zones.
bool HasSize(int type) {
    return type == kLayoutTextBox || type == kLayoutBox || IsFilledBox(type) || type == kLayoutTouchZone;
}

// The word every cell reference is anchored by (that of a box).
constexpr int kReferenceAnchorWord = 7;

}  // namespace

GUIScrollArea::GUIScrollArea(GUILayout* layout, float dragMultiplier, float pixelsPerItem)
    : TouchReceiver(false),
      m_layout(layout),
      m_dragMultiplier(dragMultiplier),
      m_pixelsPerItem(pixelsPerItem) {}

GUIScrollArea::~GUIScrollArea() {
    m_onItemClicked = nullptr;
    m_onItemPressed = nullptr;
    m_onRelease = nullptr;
    m_onScrollStart = nullptr;
    m_onScrollStopped = nullptr;
    m_onScrollMoved = nullptr;
}

// Comparing `along` with m_vertical picks the axis: along a horizontal list or across a vertical
// one is x, the other two cases are y.
float GUIScrollArea::AxisStart(int element, bool along) const {
    const bool x = along != m_vertical;
    return (x ? m_layout->GetOffsetX() : m_layout->GetOffsetY()) +
           static_cast<float>(m_layout->GetWord(element, x ? kLayoutWordX : kLayoutWordY));
}

// Elements without size words give 0, which GetVisibleItemCount catches before dividing.
float GUIScrollArea::AxisLength(int element, bool along) const {
    if (!HasSize(m_layout->GetType(element))) return 0.0f;
    const bool x = along != m_vertical;
    return static_cast<float>(
        m_layout->GetWord(element, x ? layout_word::kBoxWidth : layout_word::kBoxHeight));
}

// m_layout and m_vertical are set first because AxisLength reads them. The count stays -1 on each
// early return, so a failed Setup also disables an area that worked before.
void GUIScrollArea::Setup(bool vertical, int alignment, int count, int layoutIndex, int viewport,
                          int firstReference, int secondReference, bool keep) {
    GUIMgr* mgr = GUIMgr::GetInstance();
    m_layout = mgr != nullptr ? mgr->GetLayout(layoutIndex) : nullptr;
    m_vertical = vertical;
    m_viewport = viewport;
    m_firstReference = firstReference;
    m_secondReference = secondReference;
    m_offset = 0.0f;
    m_itemCount = -1;
    if (m_layout == nullptr || count < 0) return;
    const int word = vertical ? kLayoutWordY : kLayoutWordX;
    m_pitch = static_cast<float>(m_layout->GetWord(secondReference, word) -
                                 m_layout->GetWord(firstReference, word));
    // Cells on top of each other have no pitch to divide by.
    if (m_pitch == 0.0f) return;
    m_itemCount = count;

    // Example: pitch 100, 10 items and a viewport of 350 give a content of 1000, a length cut to 3
    // whole cells (300), a maximum offset of 700 and a lowest wheel position of 3 - 10 = -7, which
    // is offset -700.
    const float viewLength = AxisLength(viewport, true);
    float length = viewLength;
    const float content = static_cast<float>(count) * m_pitch;
    if (length > content) {
        // Only a list shorter than its viewport is shifted: 2 cells of 100 in 350 start at 75 when
        // centred and at 150 when placed at the end. Its maximum offset is then negative, which
        // keeps OnTouchDrag from scrolling it.
        m_offset = alignment == 2 ? length - content : alignment == 1 ? (length - content) / 2.0f : 0.0f;
    } else {
        length = m_pitch * std::trunc(length / m_pitch);
    }
    m_length = length;
    m_maxOffset = content - length;
    m_upperOffsetLimit = length - m_pitch;
    m_alignOffset = m_offset;

    const int visible = static_cast<int>(viewLength / m_pitch);
    // Read before the range changes, so `keep` restores the position held under the old range.
    const int previous = m_wheel.GetPosition();
    m_wheel.SetRange(std::min(visible - count, 0), m_maxWheelPosition);
    m_wheel.SetPosition(keep ? previous : 0);
}

void GUIScrollArea::Update(int stepMs) {
    // ScrollBy divides by the stored step, so zero and negative steps are not kept.
    if (stepMs > 0) m_stepMs = stepMs;
    m_wheel.Simulate(stepMs);
    if (m_itemCount < 0) return;
    const float before = m_offset;
    const float content = m_maxOffset + m_length;
    // A fraction of 0.5 cancels the added half: position -2 with pitch 100 then gives exactly
    // -200.
    float offset = m_pitch * (static_cast<float>(m_wheel.GetPosition()) - m_wheel.GetFraction() + 0.5f);
    // The limits leave room to pull past the ends: with 10 cells of 100 and a length of 300, the
    // offset can run from -900 (last item in the first place) to 200 (first item in the last whole
    // place).
    offset = std::min(std::max(offset, m_pitch - content), m_upperOffsetLimit);
    // A list shorter than its viewport keeps the place its alignment gave it.
    m_offset = offset + m_alignOffset;
    // The list counts as stopped at the first update that leaves the offset exactly unchanged.
    // Release and GlideToItem arm this, and clearing the flag before the callback gives one report
    // per arming.
    if (m_settling && m_offset == before) {
        m_settling = false;
        if (m_onScrollStopped) m_onScrollStopped(m_wheel.GetPosition());
    }
    if (m_offset != before && m_onScrollMoved) m_onScrollMoved();
}

void GUIScrollArea::ScrollBy(float dx, float dy) {
    const float step = static_cast<float>(m_stepMs);
    float d = (m_vertical ? -dy : dx) / m_pixelsPerItem;
    // At 215 pixels per item this ignores moves under about 0.11 pixels along the list, including
    // drags purely across it; they only let the estimate decay.
    if (std::fabs(d) <= 0.0005f) {
        m_velocityEstimate = MoveTowardsFloat(m_velocityEstimate, 0.0f, 1.0f, step, 100.0f);
        return;
    }
    d *= m_dragMultiplier;
    m_wheel.Nudge(d);
    const float v = d / step;
    // A faster move or a reversal takes effect at once. A slower one in the same direction leaves
    // the wheel the earlier estimate, which then eases toward v, so one slow move just before the
    // release does not end the fling.
    if ((v >= 0.0f && v >= m_velocityEstimate) || (v < 0.0f && v <= m_velocityEstimate)) {
        m_wheel.SetVelocity(v);
        m_velocityEstimate = v;
    } else {
        m_wheel.SetVelocity(m_velocityEstimate);
        m_velocityEstimate =
            MoveTowardsFloat(m_velocityEstimate, v, std::fabs(v - m_velocityEstimate), step, 100.0f);
    }
}

// Long side over short side makes the test independent of orientation: 960 by 640 gives 1.5, and y
// 400 becomes 440.
GUIScrollArea::Point GUIScrollArea::Corrected(Point position) const {
    const LayoutScreen& screen = LayoutScreen::Current();
    const float longSide = std::max(screen.width, screen.height);
    const float shortSide = std::min(screen.width, screen.height);
    const float aspect = shortSide > 0.0f ? longSide / shortSide : 0.0f;
    if (aspect >= 1.4f && aspect < 1.6f && m_firstReference == 17 && m_secondReference == 18)
        position.y *= 1.1f;
    return position;
}

TouchReceiver* GUIScrollArea::OnTouchPress(int /*touch*/, Point position) {
    if (m_itemCount < 0 || m_layout == nullptr) return nullptr;
    m_velocityEstimate = 0.0f;
    m_wheel.SetVelocity(0.0f);
    m_wheel.SetHeld(true);
    float r[4];
    m_layout->GetScreenRect(
        m_layout->GetOffsetX() + static_cast<float>(m_layout->GetWord(m_viewport, kLayoutWordX)),
        m_layout->GetOffsetY() + static_cast<float>(m_layout->GetWord(m_viewport, kLayoutWordY)),
        static_cast<float>(m_layout->GetWord(m_viewport, layout_word::kBoxWidth)),
        static_cast<float>(m_layout->GetWord(m_viewport, layout_word::kBoxHeight)),
        m_layout->GetElementAnchor(m_viewport), r);
    // The viewport is tested with the raw point, while the item lookup below uses the corrected
    // one.
    if (position.x < r[0] || position.x > r[0] + r[2] || position.y < r[1] || position.y > r[1] + r[3])
        return nullptr;
    m_touch = Corrected(position);
    m_dragging = false;
    if (m_onItemPressed) {
        const int item = ItemAt(m_touch);
        if (item >= 0) m_onItemPressed(item, m_touch);
    }
    return this;
}

void GUIScrollArea::OnTouchDrag(int /*touch*/, Point position) {
    const float dx = position.x - m_touch.x;
    const float dy = position.y - m_touch.y;
    // Compares squares to avoid a root: a move of (5, 6) gives 61, under 64, and is still a tap;
    // (6, 6) gives 72 and drags. Once dragging, shorter moves count too, until the next press.
    if (!m_dragging && dx * dx + dy * dy < kDragThreshold * kDragThreshold) return;
    m_dragging = true;
    if (m_onScrollStart) m_onScrollStart();
    if (m_maxOffset > 0.0f) {
        ScrollBy(m_touch.x - position.x, position.y - m_touch.y);
        m_touch = position;
    }
}

void GUIScrollArea::OnTouchRelease(int touch, Point position) {
    Release(touch, Corrected(position), position);
}

void GUIScrollArea::OnTouchCancel(int touch) {
    // The last position seen was corrected when it was stored.
    Release(touch, m_touch, m_touch);
}

// A click goes to the cell under the release point, not the pressed one, and is reported before
// the release itself.
void GUIScrollArea::Release(int touch, Point corrected, Point delivered) {
    m_settling = true;
    m_wheel.Release();
    if (m_onItemClicked && !m_dragging) {
        const int item = ItemAt(corrected);
        if (item >= 0) m_onItemClicked(item, corrected);
    }
    if (m_onRelease) m_onRelease(touch, delivered);
}

GUIScrollArea::Point GUIScrollArea::GetItemOffset(int item) {
    const float along = m_offset + static_cast<float>(item) * m_pitch;
    return m_vertical ? Point(0.0f, along) : Point(along, 0.0f);
}

// Forward lowers the position, since later items lie at negative positions.
void GUIScrollArea::Step(bool forward) {
    m_wheel.SetPosition(m_wheel.GetPosition() + (forward ? -1 : 1));
}

bool GUIScrollArea::CanStep(int direction) const {
    // The 3 is fixed rather than measured from the viewport: with 10 items, a step ahead is
    // possible down to position -6 but not at -7.
    if (direction == 1) return m_itemCount - 3 > -m_wheel.GetPosition();
    return m_wheel.GetPosition() <= -1;
}

// `item` is compared directly with the wheel position, so it is on that scale: from 0 to -2, d is
// 2 and the velocity 0.0125. At distance 0 the speed is 0, yet settling is still armed, so a stop
// is reported.
void GUIScrollArea::GlideToItem(int item) {
    m_wheel.Stop();
    const int d = m_wheel.GetPosition() - item;
    const int distance = d < 0 ? -d : d;
    float speed = distance == 0 ? 0.0f : distance == 1 ? 0.009f : distance == 2 ? 0.0125f : 0.017f;
    if (d <= -1) speed = -speed;
    m_wheel.SetVelocity(speed);
    m_settling = true;
}

// Needs the item count from Setup: 10 items with 4 visible give a lowest position of -6. A later
// Setup keeps this maximum but works out the lower end anew.
void GUIScrollArea::SetScrollRange(int maximumPosition, int visibleItems) {
    m_maxWheelPosition = maximumPosition;
    m_wheel.SetRange(std::min(visibleItems - m_itemCount, 0), maximumPosition);
}

int GUIScrollArea::ItemAt(Point position) const {
    if (m_layout == nullptr || m_itemCount <= 0) return -1;
    const float x =
        m_layout->GetOffsetX() + static_cast<float>(m_layout->GetWord(m_firstReference, kLayoutWordX));
    const float y =
        m_layout->GetOffsetY() + static_cast<float>(m_layout->GetWord(m_firstReference, kLayoutWordY));
    const float w = static_cast<float>(m_layout->GetWord(m_firstReference, layout_word::kBoxWidth));
    const float h = static_cast<float>(m_layout->GetWord(m_firstReference, layout_word::kBoxHeight));
    const int anchor = m_layout->GetWord(m_firstReference, kReferenceAnchorWord);
    // Each cell is the first reference cell shifted in layout units, then converted to the screen
    // for comparison with the touch. On a shared edge the lower item wins.
    for (int item = 0; item < m_itemCount; ++item) {
        const float shift = m_offset + static_cast<float>(item) * m_pitch;
        float r[4];
        m_layout->GetScreenRect(m_vertical ? x : x + shift, m_vertical ? y + shift : y, w, h, anchor, r);
        if (position.x >= r[0] && position.x <= r[0] + r[2] && position.y >= r[1] &&
            position.y <= r[1] + r[3])
            return item;
    }
    return -1;
}

int GUIScrollArea::GetVisibleItemCount() const {
    if (m_layout == nullptr) return 0;
    const float cell = AxisLength(m_firstReference, true);
    // Rounds up so that a partly visible cell counts: 350 over cells of 90 gives 4.
    return cell > 0.0f ? static_cast<int>(std::ceil(AxisLength(m_viewport, true) / cell)) : 0;
}

float GUIScrollArea::GetVisibleSpan() const {
    if (m_layout == nullptr || m_pitch == 0.0f) return 0.0f;
    const float view = AxisLength(m_viewport, true);
    // Adds the gap between cells, as the last one needs none after it. With the viewport starting
    // 20 before the first cell, a view of 350, pitch 100 and cells of 90, the span is (-20 + 360)
    // / 100 = 3.4 items.
    float span = (AxisStart(m_viewport, true) - AxisStart(m_firstReference, true)) +
                 (view + m_pitch - AxisLength(m_firstReference, true));
    if (view > static_cast<float>(m_itemCount) * m_pitch) span += m_offset;
    return span / m_pitch;
}

}  // namespace game
