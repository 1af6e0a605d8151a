#pragma once
// GUIScrollArea: a row or column of repeated layout cells as a list the
// player drags and flings. Three layout elements shape it: the viewport (the
// visible area, also where presses are taken) and the cells of items 0 and 1
// (their distance is the pitch). Its position is a CScrollWheel: a drag of
// `pixelsPerItem` moves it one item, a release lets it run on and settle on
// an item. The owning window offers it touches and calls Update every update
// step, and draws its cells at GetItemOffset. Main thread only.

#include <functional>

#include "game/gui/ScrollWheel.h"
#include "game/input/TouchReceiver.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {

class GUILayout;

class GUIScrollArea : public TouchReceiver {
public:
    using Point = kesto::core::TVector2D<float>;
    using ItemCallback = std::function<void(int item, Point position)>;
    using ReleaseCallback = std::function<void(int touch, Point position)>;
    using StoppedCallback = std::function<void(int position)>;
    using Callback = std::function<void()>;

    // A move shorter than this (in pixels) is still a tap.
    static constexpr float kDragThreshold = 8.0f;
    // The update step before the first Update (the game's).
    static constexpr int kDefaultStepMs = 17;

    // Windows pass 1.0 and 215.0.
    GUIScrollArea(GUILayout* layout, float dragMultiplier, float pixelsPerItem);
    ~GUIScrollArea() override;

    // `alignment` places a list shorter than its viewport: 0 start, 1
    // centre, 2 end. `keep` stays at the current wheel position. Without the
    // layout, or with two reference cells at the same place, the area stays
    // unusable (it takes no touches).
    void Setup(bool vertical, int alignment, int count, int layoutIndex, int viewport, int firstReference,
               int secondReference, bool keep);
    // Runs the wheel for the game's update step and moves the offset.
    void Update(int stepMs);
    // A drag by (dx, dy) pixels.
    void ScrollBy(float dx, float dy);

    TouchReceiver* OnTouchPress(int touch, Point position) override;
    void OnTouchDrag(int touch, Point position) override;
    void OnTouchRelease(int touch, Point position) override;
    // A release where the finger was last seen.
    void OnTouchCancel(int touch) override;

    float GetOffset() const { return m_offset; }
    float GetMaxOffset() const { return m_maxOffset; }
    float GetPitch() const { return m_pitch; }
    int GetItemCount() const { return m_itemCount; }
    int GetCurrentItem() const { return m_wheel.GetPosition(); }
    Point GetItemOffset(int item);
    void ScrollToItem(int position) { m_wheel.SetPosition(position); }
    // One item on (forward) or back.
    void Step(bool forward);
    // Direction 1: more items lie ahead; else: the list moved on.
    bool CanStep(int direction) const;
    // Sets the wheel spinning toward `item`; it settles there by itself.
    void GlideToItem(int item);
    void SetScrollRange(int maximumPosition, int visibleItems);
    // The item whose cell holds the screen point (edges included), or -1.
    int ItemAt(Point position) const;
    int GetVisibleItemCount() const;
    float GetVisibleSpan() const;
    bool IsDragging() const { return m_dragging; }
    bool IsSettling() const { return m_settling; }
    CScrollWheel& GetWheel() { return m_wheel; }

    void SetOnItemClicked(ItemCallback callback) { m_onItemClicked = std::move(callback); }
    void SetOnItemPressed(ItemCallback callback) { m_onItemPressed = std::move(callback); }
    void SetOnRelease(ReleaseCallback callback) { m_onRelease = std::move(callback); }
    void SetOnScrollStart(Callback callback) { m_onScrollStart = std::move(callback); }
    void SetOnScrollStopped(StoppedCallback callback) { m_onScrollStopped = std::move(callback); }
    void SetOnScrollMoved(Callback callback) { m_onScrollMoved = std::move(callback); }

private:
    // Start and length of an element along the list's axis, or across it.
    float AxisStart(int element, bool along) const;
    float AxisLength(int element, bool along) const;
    // The 3:2 screen's correction of touches on the reference pair 17/18.
    Point Corrected(Point position) const;
    // The release at `corrected` (clicks), reported at `delivered`.
    void Release(int touch, Point corrected, Point delivered);

    bool m_vertical = false;
    float m_offset = 0.0f;
    float m_maxOffset = 0.0f;
    float m_upperOffsetLimit = 0.0f;
    float m_length = 0.0f;
    float m_alignOffset = 0.0f;
    int m_maxWheelPosition = 0;
    int m_itemCount = -1;
    float m_pitch = 0.0f;
    GUILayout* m_layout = nullptr;  // GUIMgr's
    CScrollWheel m_wheel;
    int m_viewport = 0;
    int m_firstReference = 0;
    int m_secondReference = 0;
    float m_velocityEstimate = 0.0f;
    Point m_touch;
    bool m_dragging = false;
    bool m_settling = false;
    int m_stepMs = kDefaultStepMs;
    ItemCallback m_onItemClicked;
    ItemCallback m_onItemPressed;
    ReleaseCallback m_onRelease;
    Callback m_onScrollStart;
    StoppedCallback m_onScrollStopped;
    Callback m_onScrollMoved;
    float m_dragMultiplier = 1.0f;
    float m_pixelsPerItem = 215.0f;
};

}  // namespace game
