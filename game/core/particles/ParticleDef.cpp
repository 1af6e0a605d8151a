/*
 * Picks the keyframe for an age and gives newly taken particles their lifetime, spin direction and
 * starting angle; position and velocity are not touched here.
 */
#include "game/core/particles/ParticleDef.h"

#include <algorithm>

#include "game/core/particles/Particle.h"
#include "master_libs/Kesto/core/Random.h"

namespace ps {

namespace {

// A shared random word whose low 31 bits are not all set.
std::uint32_t DrawWord() {
    std::uint32_t word = 0;
    do {
        word = kesto::core::RandomWord();
    } while ((word & 0x7FFFFFFFu) == 0x7FFFFFFFu);
    return word;
}

}  // namespace

const Keyframe& ParticleDef::KeyframeAt(std::int32_t age) const {
    const std::int32_t last = static_cast<std::int32_t>(keyframes.size()) - 1;
    // Age 130 gives keyframe 2; with three keyframes, age 200 gives 3, clamped to 2.
    return keyframes[static_cast<std::size_t>(std::clamp(age >> 6, 0, last))];
}

void ParticleDef::InitParticles(Particle* const* particles, std::size_t count) const {
    const std::int32_t lo = std::min(angleLow, angleHigh);
    const std::int32_t hi = std::max(angleLow, angleHigh);
    for (std::size_t i = 0; i < count; ++i) {
        Particle& p = *particles[i];
        p.definition = this;
        // Ten keyframes give 640 ms.
        p.lifetime = static_cast<std::int32_t>(keyframes.size()) * kMillisPerKeyframe;
        p.spinDirection = 1;
        if (randomSpin != 0) p.spinDirection = (DrawWord() & 0x8000u) != 0 ? -1 : 1;
        const std::uint32_t word = DrawWord();  // drawn also for an empty range
        if (lo == hi) {
            p.angle = lo;
        } else {
            // 64 bits keep the difference from overflowing. The upper bound is excluded: for 0 to
            // 512, a word of 5000 gives 1250 % 512 = 226.
            const std::int64_t range = static_cast<std::int64_t>(hi) - lo;
            p.angle =
                static_cast<std::int32_t>(lo + static_cast<std::int64_t>((word & 0x7FFFFFFFu) >> 2) % range);
        }
    }
}

}  // namespace ps
