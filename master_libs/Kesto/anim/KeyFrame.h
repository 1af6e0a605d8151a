#pragma once
// Stored forms of the keyframe kinds of an animation file, the sequences that
// hold them, and the stored key time: a u16 whose low 15 bits are the time in
// 8 ms units and whose bit 15 marks a step key (held, not interpolated, up to
// the next key).

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace anim {

constexpr uint16_t kStepKeyBit = 0x8000;
constexpr uint16_t kKeyTimeMask = 0x7FFF;
// The largest key time a file can hold, in ms.
constexpr uint32_t kMaxKeyTimeMs = kKeyTimeMask * 8u;

inline uint32_t KeyTimeMs(uint16_t stored) {
    return (stored & kKeyTimeMask) * 8u;
}
inline bool IsStepKey(uint16_t stored) {
    return (stored & kStepKeyBit) != 0;
}

// Scale of the 16-bit rotation components: each is divided by 32767.
constexpr float kRotationScale = 3.0518509e-05f;
// Scale of the 16-bit texture-coordinate values: each is divided by 4096.
constexpr float kUVScale = 1.0f / 4096.0f;

// Node position: 3 x f32.
struct PosKeyFrame {
    using Value = core::Vector3f;
    float x = 0;
    float y = 0;
    float z = 0;
};

// Node rotation: 4 x s16, each / 32767.
struct RotKeyFrame {
    using Value = core::Quaternion;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    int16_t w = 0;
};

// Node rotation in 3 x s16: x in the upper 15 bits of s0 (bit 0 is the sign of
// w), y and z / 32767; w is rebuilt from the unit length.
struct CompressedRotKeyFrame {
    using Value = core::Quaternion;
    int16_t s0 = 0;
    int16_t s1 = 0;
    int16_t s2 = 0;
};

// Node scale: 3 x f32.
struct ScaleKeyFrame {
    using Value = core::Vector3f;
    float x = 0;
    float y = 0;
    float z = 0;
};

// Texture-coordinate offset: 2 x s16, each / 4096.
struct UVPosKeyFrame {
    using Value = core::Vector2f;
    int16_t u = 0;
    int16_t v = 0;
};

// Texture-coordinate rotation: 1 x s16, / 4096.
struct UVRotKeyFrame {
    using Value = float;
    int16_t r = 0;
};

// Texture-coordinate scale: 2 x s16, each / 4096.
struct UVScaleKeyFrame {
    using Value = core::Vector2f;
    int16_t u = 0;
    int16_t v = 0;
};

// The keys of one track; the key count is kept by the channel.
template <class K>
struct KeyFrameSequence {
    std::vector<uint16_t> times;
    std::vector<K> keys;
};

// Values of tracks that are neither keyed nor stored apart: one object of each
// kind for the whole process, shared by every animation.
struct DefaultValues {
    static const core::Vector3f position;
    static const core::Quaternion rotation;
    static const core::Vector3f scale;
    static const core::Vector2f uvPosition;
    static const float uvRotation;
    static const core::Vector2f uvScale;
};

}  // namespace anim
}  // namespace kesto
