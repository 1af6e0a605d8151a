#pragma once
// Search hints of one sampling user (a node of a model): the key indices the
// last samplings found, so forward playback finds the next key in a step.

#include <cstdint>

namespace kesto {
namespace anim {

class AnimationCache {
public:
    AnimationCache() = default;
    virtual ~AnimationCache() = default;

    // Kind of cache, so users can tell caches of different animation classes apart.
    virtual int GetType() const { return 1; }
    // Forgets every hint; used after playback jumped back.
    virtual void Reset() {
        posKey = -1;
        rotKey = -1;
        scaleKey = -1;
    }

    // Positions and texture offsets.
    int32_t posKey = -1;
    // Rotations and texture rotations.
    int32_t rotKey = -1;
    // Scales and texture scales.
    int32_t scaleKey = -1;
};

}  // namespace anim
}  // namespace kesto
