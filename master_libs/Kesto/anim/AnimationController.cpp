/*
 * Moves a playback time on by scaled steps, then wraps it into the loop range or holds it at the
 * end. SetPlayRange supplies those bounds and Rewind restarts the count.
 */
#include "master_libs/Kesto/anim/AnimationController.h"

#include <algorithm>

namespace kesto {
namespace anim {

void AnimationController::Advance(int32_t dt) {
    previousTime = time;
    const int32_t step = static_cast<int32_t>(static_cast<float>(dt) * speed);
    time += step;
    elapsed += step;
    const int32_t limit = looping ? std::min(end, loopEnd) : end;
    if (time < limit) return;
    if (looping) {
        ++loopCount;
        const int32_t wrapStart = std::max(start, loopStart);
        const int32_t loopLength = loopEnd - wrapStart;
        // With a loop from 200 to 1000, a time of 1030 wraps to 200 + 30 = 230.
        time = loopLength > 0 ? wrapStart + (time - limit) % loopLength : wrapStart;
    } else {
        time = end;
    }
    reachedEnd = true;
}

void AnimationController::SetPlayRange(int32_t duration) {
    start = 0;
    loopStart = 0;
    end = duration;
    loopEnd = duration;
}

void AnimationController::Rewind() {
    loopCount = 0;
    reachedEnd = false;
    time = 0;
    previousTime = -1;
}

}  // namespace anim
}  // namespace kesto
