/*
 * Turns wheel notches into a timed two-finger gesture. Turn adds up notches and keeps the latest
 * point; Poll, run once a refresh, builds the next gesture when none is running and appends the
 * steps that have come due.
 */
#include "platform/input/WheelPinch.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

InputEvent Fingers(InputEventType type, float x, float y, float half) {
    InputEvent event;
    event.type = type;
    event.touches.push_back(TouchPoint{WheelPinch::kFingerOne, x - half, y});
    event.touches.push_back(TouchPoint{WheelPinch::kFingerTwo, x + half, y});
    return event;
}

}  // namespace

std::vector<WheelPinchStep> WheelPinch::Gesture(float x, float y, int notches) {
    std::vector<WheelPinchStep> steps;
    if (notches == 0) return steps;
    const int n = std::clamp(notches, -kMostNotches, kMostNotches);
    // The sign of the exponent gives the direction: 1 notch ends at 60 * 1.25 = 75, -1 at 60 /
    // 1.25 = 48, so the half distance stays above zero.
    const float end = kHalfSpread * std::pow(kNotchScale, static_cast<float>(n));
    steps.push_back({0, Fingers(InputEventType::TouchDown, x, y, kHalfSpread)});
    steps.push_back({kStepRefreshes, Fingers(InputEventType::TouchMove, x, y, end)});
    steps.push_back({2 * kStepRefreshes, Fingers(InputEventType::TouchCancel, x, y, end)});
    return steps;
}

void WheelPinch::Turn(float x, float y, int notches) {
    m_x = x;
    m_y = y;
    m_pendingNotches += notches;
}

void WheelPinch::Poll(std::vector<InputEvent>& out) {
    if (m_due.empty() && m_pendingNotches != 0) {
        const int n = std::clamp(m_pendingNotches, -kMostNotches, kMostNotches);
        m_pendingNotches -= n;
        // Steps are counted from their own gesture's start; without this reset a later gesture's
        // three events would all be due at once.
        m_refresh = 0;
        for (WheelPinchStep& step : Gesture(m_x, m_y, n)) m_due.push_back(std::move(step));
    }
    while (!m_due.empty() && m_due.front().afterRefreshes <= m_refresh) {
        out.push_back(std::move(m_due.front().event));
        m_due.pop_front();
    }
    ++m_refresh;
}

}  // namespace platform
