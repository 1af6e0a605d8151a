#pragma once
// Easing, approach and placement helpers shared by the screens, the map and
// the effects, and the frame values they read (the last frame's length, the
// game's clock in milliseconds, the screen size), which the game's frame sets.

#include <cstdint>

#include "master_libs/Kesto/core/Rect.h"

struct FrameInfo {
    int32_t lastFrameMs = 0;
    // A double: a float of today's milliseconds would move in steps of minutes.
    double nowMs = 0.0;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
};
// The process-wide frame values.
FrameInfo& GetFrameInfo();

// (1 - cos(pi * elapsed / duration)) / 2; `duration` must not be 0.
float CosineEaseRatio(uint32_t elapsed, uint32_t duration);
// `from` at t = 0 to `to` at t = 1 on a cosine curve.
float EaseCosine(float t, float from, float to);

// A value eased between two numbers over a time.
class CosineFade {
public:
    float GetValue() const;
    // Fades from the current value to 1 (in) or 0 (out) over `durationMs`.
    void FadeIn(int32_t durationMs);
    void FadeOut(int32_t durationMs);
    // Advances by the last frame's length until the fade has run.
    void Update();

    float from = 0.0f;
    float to = 0.0f;
    int32_t elapsedMs = 0;
    int32_t durationMs = 0;
};

// A value leaving `start` at 0 that closes half its distance to `target`
// every `period`, smoothed within each period; `target` once within
// `threshold`. A period of 0 or less gives `target`.
int32_t ExpDecayInt(int32_t start, int32_t target, int32_t elapsed, int32_t period, uint32_t threshold);
// `current` moved towards `target` by speed * elapsed / divisor, never past it.
int16_t MoveTowardsInt(int16_t current, int16_t target, int32_t speed, int32_t elapsed, int32_t divisor);
float MoveTowardsFloat(float current, float target, float speed, float elapsed, float divisor);

// The largest scale at which `inner` fits inside `outer`.
float FitScale(const kesto::core::TRect<float>& inner, const kesto::core::TRect<float>& outer);
struct CoverLayout {
    float x = 0.0f;
    float y = 0.0f;
    float scale = 0.0f;
};
// The scale at which `picture` covers width x height, centred on the screen.
void CoverScreenLayout(CoverLayout& out, const kesto::core::TRect<float>& picture, float width, float height);
