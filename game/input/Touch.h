#pragma once
// One touch: a slot of the touch manager or a queued touch event. The phase
// values are single bits so that phase masks can be or-ed.

#include <cstdint>

#include "master_libs/Kesto/core/Vector.h"

namespace game {

enum TouchPhase : std::int32_t {
    kTouchNone = 0,
    kTouchPressed = 1,
    kTouchMoved = 2,
    kTouchReleased = 4,
    kTouchCancelled = 8,
};

struct Touch {
    std::int32_t id = -1;  // the platform's touch identifier; -1 marks a free slot
    std::int32_t phase = kTouchNone;
    kesto::core::TVector2D<float> startPos;
    kesto::core::TVector2D<float> pos;
    bool changed = false;  // the phase changed in the current update step
};

}  // namespace game
