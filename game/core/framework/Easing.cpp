/*
 * Time-based interpolation and placement arithmetic. CosineFade keeps its own elapsed time, which
 * Update advances from the shared frame values, while the free functions take their progress as
 * arguments. CoverScreenLayout reads the same frame values for the screen size.
 */
#include "game/core/framework/Easing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr float kPi = 3.1415927f;
}

FrameInfo& GetFrameInfo() {
    static FrameInfo info;
    return info;
}

float CosineEaseRatio(uint32_t elapsed, uint32_t duration) {
    return (1.0f - std::cos(kPi * static_cast<float>(elapsed) / static_cast<float>(duration))) * 0.5f;
}

float EaseCosine(float t, float from, float to) {
    const float x = (1.0f - std::cos(t * kPi)) * 0.5f;
    return to * x + from * (1.0f - x);
}

float CosineFade::GetValue() const {
    // Tested first, so a zero duration yields the end value and never reaches the division.
    if (elapsedMs >= durationMs) return to;
    if (elapsedMs < 0) return from;
    const float x = CosineEaseRatio(static_cast<uint32_t>(elapsedMs), static_cast<uint32_t>(durationMs));
    return from * (1.0f - x) + to * x;
}

void CosineFade::FadeIn(int32_t duration) {
    // Must run before the other fields change: it samples the running fade, so a reversal midway
    // continues without a jump.
    from = GetValue();
    to = 1.0f;
    elapsedMs = 0;
    durationMs = duration;
}

void CosineFade::FadeOut(int32_t duration) {
    from = GetValue();
    to = 0.0f;
    elapsedMs = 0;
    durationMs = duration;
}

void CosineFade::Update() {
    // The last step may overshoot the duration; GetValue then returns the end value.
    if (elapsedMs < durationMs) elapsedMs += GetFrameInfo().lastFrameMs;
}

// Example: 0 to 1000 with period 100 at elapsed 150. One whole halving leaves 500, the factor for
// the other 50 is 187, 500 * 187 >> 8 = 365 remains, and the result is 635.
int32_t ExpDecayInt(int32_t start, int32_t target, int32_t elapsed, int32_t period, uint32_t threshold) {
    if (period <= 0) return target;
    // 64-bit intermediates: the distance of two ints and the smoothing
    // products do not fit 32 bits for every input.
    const int64_t k = static_cast<int64_t>(elapsed) / period;
    const uint64_t distance = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(target) - start));
    // Shifting a 64-bit value by 64 or more is undefined, so that case is 0 outright; a negative
    // count keeps the full distance.
    uint64_t remaining = k >= 64 || k < 0 ? (k < 0 ? distance : 0) : distance >> k;
    if (remaining <= threshold) return target;
    const int64_t f = static_cast<int64_t>(elapsed) - k * period;
    if (f >= 1) {
        const int64_t factor = 256 - (f * 150 - (f * f * 22) / period) / period;
        remaining = (remaining * static_cast<uint64_t>(factor)) >> 8;
        if (remaining <= threshold) return target;
    }
    const int64_t result = target > start ? static_cast<int64_t>(target) - static_cast<int64_t>(remaining)
                                          : static_cast<int64_t>(target) + static_cast<int64_t>(remaining);
    return static_cast<int32_t>(result);
}

int16_t MoveTowardsInt(int16_t current, int16_t target, int32_t speed, int32_t elapsed, int32_t divisor) {
    if (divisor == 0) return target;
    const int32_t step = static_cast<uint16_t>(static_cast<int64_t>(speed) * elapsed / divisor);
    if (current > target) return static_cast<int16_t>(std::max<int32_t>(current - step, target));
    // The sum is formed in 32 bits and limited to the target before narrowing, so it cannot wrap.
    return static_cast<int16_t>(std::min<int32_t>(current + step, target));
}

float MoveTowardsFloat(float current, float target, float speed, float elapsed, float divisor) {
    const float step = speed * elapsed / divisor;
    if (current > target) return std::max(current - step, target);
    return std::min(current + step, target);
}

float FitScale(const kesto::core::TRect<float>& inner, const kesto::core::TRect<float>& outer) {
    // The smaller ratio wins, so neither side overflows.
    return std::min(outer.GetWidth() / inner.GetWidth(), outer.GetHeight() / inner.GetHeight());
}

void CoverScreenLayout(CoverLayout& out, const kesto::core::TRect<float>& picture, float width,
                       float height) {
    // The larger ratio leaves no gap; the other side may overhang, making its offset negative. A
    // 100x50 picture over a 200x200 screen scales by 4 and gets x = -100.
    const float scale = std::max(width / picture.GetWidth(), height / picture.GetHeight());
    const FrameInfo& frame = GetFrameInfo();
    out.x = (frame.screenWidth - picture.GetWidth() * scale) * 0.5f;
    out.y = (frame.screenHeight - picture.GetHeight() * scale) * 0.5f;
    out.scale = scale;
}
