#pragma once
// Playback state of one animation on one model: time, speed, play and loop
// ranges and the loop count. The model advances it once per update and
// samples its animation at `time`; the game writes speed, looping and playing.

#include <cstdint>

namespace kesto {
namespace anim {

class AnimationController {
public:
    AnimationController() = default;
    AnimationController(const AnimationController&) = default;
    AnimationController& operator=(const AnimationController&) = default;

    // Moves `time` on by dt x speed (truncated toward zero) and wraps or stops
    // it at the end of the range.
    void Advance(int32_t dt);
    // Plays the whole of an animation of `duration` ms: play and loop ranges
    // become [0, duration].
    void SetPlayRange(int32_t duration);
    // Back to the start: time 0, no loops, end not reached.
    void Rewind();

    int32_t time = 0;
    int32_t previousTime = -1;
    // Total advanced time, never wrapped.
    int32_t elapsed = 0;
    float speed = 1.0f;
    int32_t start = 0;
    int32_t end = 0;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    // Wraps since the animation was started.
    int32_t loopCount = 0;
    bool looping = true;
    // Set when `time` reached the end; stays set until a rewind.
    bool reachedEnd = false;
    bool playing = true;
};

}  // namespace anim
}  // namespace kesto
