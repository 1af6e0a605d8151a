#include "lib/aurik/src/Limiter.h"

#include <algorithm>
#include <cmath>

namespace aurik {

namespace {
// Closer to 1 than this the gain is 1 again, and the mix passes untouched.
constexpr float kUnity = 1.0f - 1e-5f;
}  // namespace

void Limiter::SetRate(int rate) {
    m_holdFrames = static_cast<int>(kHoldSeconds * rate);
    m_release = static_cast<float>(1.0 - std::exp(-1.0 / (static_cast<double>(kReleaseSeconds) * rate)));
}

void Limiter::Process(float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        float* frame = stereo + 2 * i;
        const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        if (m_gain == 1.0f && peak <= kCeiling) continue;
        if (m_held > 0) {
            --m_held;
        } else {
            m_gain += (1.0f - m_gain) * m_release;
            if (m_gain > kUnity) m_gain = 1.0f;
        }
        if (peak * m_gain > kCeiling) {
            m_gain = kCeiling / peak;
            m_held = m_holdFrames;
        }
        // The clamp only catches the rounding of peak x (ceiling / peak).
        frame[0] = std::clamp(frame[0] * m_gain, -kCeiling, kCeiling);
        frame[1] = std::clamp(frame[1] * m_gain, -kCeiling, kCeiling);
    }
}

}  // namespace aurik
