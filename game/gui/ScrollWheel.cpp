/*
 * Simulates a wheel that rolls through whole items and settles in the middle of one. Simulate
 * moves the fraction, lets Normalise carry it into the position, then applies spring and damping.
 * Both share m_crossed, which marks that the wheel passed a middle or an item's edge and lets a
 * slow wheel be braked once.
 */
#include "game/gui/ScrollWheel.h"

#include <algorithm>
#include <cmath>

#include "game/core/framework/Easing.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// The spring toward the item's middle, and the settling threshold.
constexpr float kSpring = 0.076f;
// Negative, so it turns speed and distance from the middle into an opposing acceleration: at rest
// at 0.7 it is 0.2 * 0.076 * -0.003, about -0.0000456.
constexpr float kDamping = -0.003f;
constexpr float kRest = 2e-7f;

}  // namespace

void CScrollWheel::SetRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_position = minimum;
}

void CScrollWheel::SetPosition(int position) {
    m_position = std::min(std::max(position, m_minimum), m_maximum);
}

void CScrollWheel::Nudge(float delta) {
    m_fraction += delta;
    Normalise();
}

void CScrollWheel::Release() {
    m_held = false;
    m_crossed = false;
    m_bounce = 0.8f;
}

void CScrollWheel::Stop() {
    // May still carry the fraction over and click. Only the speed is cleared, so the spring can
    // move a free wheel again.
    Normalise();
    m_velocity = 0.0f;
}

// A growing fraction lowers the position: position -2 with fraction 1.3 becomes -3 with about 0.3.
// At an end of the range the fraction stops at the item's edge.
void CScrollWheel::Normalise() {
    int passed = 0;
    while (m_fraction > 1.0f) {
        m_crossed = true;
        if (m_position <= m_minimum) {
            m_position = m_minimum;
            m_fraction = 1.0f;
            break;
        }
        m_fraction -= 1.0f;
        --m_position;
        ++passed;
    }
    while (m_fraction < 0.0f) {
        m_crossed = true;
        if (m_position >= m_maximum) {
            m_position = m_maximum;
            m_fraction = 0.0f;
            break;
        }
        m_fraction += 1.0f;
        ++m_position;
        ++passed;
    }
    if (passed > 0 && m_soundOn) {
        if (SoundMgr* sound = SoundMgr::GetInstance())
            sound->PlaySound(kesto::String(kScrollSound), kesto::stream::StreamManager::GetMainGroup());
    }
}

void CScrollWheel::Simulate(int ms) {
    if (m_held || ms <= 0) return;
    const int steps = std::min(ms, kMaxStepsPerCall);
    for (int i = 0; i < steps; ++i) {
        const float before = m_fraction;
        // Only the movement is capped; m_velocity keeps any excess and loses it through the
        // damping. A full call of 250 steps thus moves at most 2.75 items.
        m_fraction += std::min(std::max(m_velocity, m_minVelocity), m_maxVelocity);
        Normalise();
        const float a = (m_velocity + (m_fraction - 0.5f) * kSpring) * kDamping;
        m_velocity += a;
        m_lastAcceleration = a;
        // The product is negative when the step went from one side of the middle to the other, as
        // from 0.49 to 0.51.
        if ((before - 0.5f) * (m_fraction - 0.5f) < 0.0f) m_crossed = true;
        if (m_crossed) {
            if (std::fabs(m_velocity) < 0.01f) {
                const float k = EaseCosine(m_velocity * 100.0f, 0.1f, 1.0f);
                const float k2 = EaseCosine(m_bounce, k, 1.0f);
                m_velocity *= k2;
                m_bounce *= k2 * 0.5f;
            }
            m_crossed = false;
        }
        // Both must be tiny, because the speed alone is also near zero where a swing turns back.
        // The snap to the middle then moves less than 0.001 of an item.
        if (std::fabs(m_velocity) <= kRest && std::fabs(a) <= kRest) {
            m_velocity = 0.0f;
            m_lastAcceleration = 0.0f;
            m_fraction = std::floor(m_fraction) + 0.5f;
            return;
        }
    }
}

}  // namespace game
