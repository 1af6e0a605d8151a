#pragma once
// The mouse wheel as the phone's pinch: a turn of the wheel becomes two
// fingers about the pointer that spread apart (the wheel turned away from
// the user: zoom in) or close in (towards the user: zoom out), so the game
// zooms about the pointer as it does for a pinch there. Each notch scales
// the fingers' distance by kNotchScale. The fingers land, move a few
// refreshes later (the game measures their first distance in between) and
// are cancelled, never lifted, so the gesture taps nothing it lands on.

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/input/InputEvent.h"

namespace platform {

// One event of the gesture and the refreshes after the gesture's first
// event that it comes at.
struct WheelPinchStep {
    long afterRefreshes = 0;
    InputEvent event;
};

class WheelPinch {
public:
    // Half the fingers' first distance, in view points.
    static constexpr float kHalfSpread = 60.0f;
    // What one notch scales the distance (and so the zoom) by.
    static constexpr float kNotchScale = 1.25f;
    // Notches in one gesture at most; the rest come in the next.
    static constexpr int kMostNotches = 4;
    // Refreshes between the gesture's events.
    static constexpr long kStepRefreshes = 2;
    // The fingers' identities, clear of the mouse's and the touch screen's.
    static constexpr std::int32_t kFingerOne = 0x7FFF0001;
    static constexpr std::int32_t kFingerTwo = 0x7FFF0002;

    // The gesture of `notches` (positive: away from the user) at view point
    // (x, y): its landing, its move and its cancel. Nothing for 0 notches.
    static std::vector<WheelPinchStep> Gesture(float x, float y, int notches);

    // A turn of the window's wheel: queued behind a gesture still running.
    void Turn(float x, float y, int notches);
    // One refresh: appends the events due at it.
    void Poll(std::vector<InputEvent>& out);
    bool IsIdle() const { return m_due.empty() && m_pendingNotches == 0; }

private:
    std::deque<WheelPinchStep> m_due;  // afterRefreshes counted from m_refresh
    long m_refresh = 0;
    int m_pendingNotches = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
};

}  // namespace platform
