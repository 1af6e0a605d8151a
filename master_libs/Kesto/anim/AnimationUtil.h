#pragma once
// Decoding, key search and sampling of keyframe tracks, and the encoders the
// file writer uses. Sampling finds the key at or before the time (starting
// from a hint, so forward playback costs a step rather than a search) and
// interpolates towards the next key unless the key is a step key.

#include <cstdint>

#include "master_libs/Kesto/anim/KeyFrame.h"

namespace kesto {
namespace anim {

inline core::Vector3f Decode(const PosKeyFrame& k) {
    return core::Vector3f(k.x, k.y, k.z);
}
inline core::Vector3f Decode(const ScaleKeyFrame& k) {
    return core::Vector3f(k.x, k.y, k.z);
}
inline core::Quaternion Decode(const RotKeyFrame& k) {
    return core::Quaternion(k.x * kRotationScale, k.y * kRotationScale, k.z * kRotationScale,
                            k.w * kRotationScale);
}
core::Quaternion Decode(const CompressedRotKeyFrame& k);
inline core::Vector2f Decode(const UVPosKeyFrame& k) {
    return core::Vector2f(k.u * kUVScale, k.v * kUVScale);
}
inline float Decode(const UVRotKeyFrame& k) {
    return k.r * kUVScale;
}
inline core::Vector2f Decode(const UVScaleKeyFrame& k) {
    return core::Vector2f(k.u * kUVScale, k.v * kUVScale);
}

// The quaternion of a compressed rotation (x, y and the sign of w from s0, y
// and z from s1 and s2), with the engine's approximate square root and
// renormalisation.
core::Quaternion DecompressRotation(int16_t s0, int16_t s1, int16_t s2);

// Encoders: the nearest stored values. Rotation components are taken as they
// are (callers pass unit quaternions); false when a value does not fit.
bool EncodeRotation(const core::Quaternion& q, RotKeyFrame& out);
bool CompressRotation(const core::Quaternion& q, CompressedRotKeyFrame& out);
bool EncodeUV(float value, int16_t& out);
// Stored time of a key at `ms` (a multiple of 8, at most kMaxKeyTimeMs).
bool EncodeKeyTime(uint32_t ms, bool step, uint16_t& out);

// Interpolation between two decoded values at f in [0, 1].
inline core::Vector3f Interpolate(const core::Vector3f& a, const core::Vector3f& b, float f) {
    return core::Vector3f(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z));
}
inline core::Vector2f Interpolate(const core::Vector2f& a, const core::Vector2f& b, float f) {
    return core::Vector2f(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y));
}
inline float Interpolate(float a, float b, float f) {
    return a + f * (b - a);
}
inline core::Quaternion Interpolate(const core::Quaternion& a, const core::Quaternion& b, float f) {
    core::Quaternion r;
    r.Nlerp(a, b, f);
    return r;
}

template <class K>
struct AnimationUtil {
    using Value = typename K::Value;

    // Index of the last key at or before `t` ms (0 when every key is later).
    // A hint at or before the time is walked forward; any other hint falls back
    // to a binary search. The hint receives the index found.
    static uint32_t FindStartKeyFrame(uint32_t t, const KeyFrameSequence<K>& seq, uint32_t count,
                                      int32_t* hint) {
        const uint32_t t8 = t >> 3;
        auto keyTime = [&seq](uint32_t i) -> uint32_t { return seq.times[i] & kKeyTimeMask; };
        uint32_t i = 0;
        if (hint != nullptr && *hint >= 0 && static_cast<uint32_t>(*hint) < count &&
            t8 >= keyTime(static_cast<uint32_t>(*hint))) {
            i = static_cast<uint32_t>(*hint);
        } else {
            uint32_t lo = 0, hi = count;  // the answer is the last index below hi with time <= t8
            while (hi - lo > 1) {
                const uint32_t mid = lo + (hi - lo) / 2;
                if (keyTime(mid) <= t8) {
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
            i = lo;
        }
        while (i + 1 < count && keyTime(i + 1) <= t8) ++i;
        if (hint != nullptr) *hint = static_cast<int32_t>(i);
        return i;
    }

    // The track's value at `t` ms; `count` must be at least 1.
    static Value Sample(uint32_t t, const KeyFrameSequence<K>& seq, uint32_t count, int32_t* hint) {
        const uint32_t i = FindStartKeyFrame(t, seq, count, hint);
        const Value a = Decode(seq.keys[i]);
        if (i + 1 >= count || IsStepKey(seq.times[i])) return a;
        const uint32_t t0 = KeyTimeMs(seq.times[i]);
        const uint32_t t1 = KeyTimeMs(seq.times[i + 1]);
        // Before a first key that is not at 0 the first key holds.
        if (t < t0) return a;
        const float f = static_cast<float>(t - t0) / static_cast<float>(t1 - t0);
        return Interpolate(a, Decode(seq.keys[i + 1]), f);
    }

    static void SampleVector3D(core::Vector3f& out, uint32_t t, const KeyFrameSequence<K>& seq,
                               uint32_t count, int32_t* hint) {
        out = Sample(t, seq, count, hint);
    }
    static void SampleQuaternion(core::Quaternion& out, uint32_t t, const KeyFrameSequence<K>& seq,
                                 uint32_t count, int32_t* hint) {
        out = Sample(t, seq, count, hint);
    }
    static void SampleVector2DC(core::Vector2f& out, uint32_t t, const KeyFrameSequence<K>& seq,
                                uint32_t count, int32_t* hint) {
        out = Sample(t, seq, count, hint);
    }
    static void SampleFloatC(float& out, uint32_t t, const KeyFrameSequence<K>& seq, uint32_t count,
                             int32_t* hint) {
        out = Sample(t, seq, count, hint);
    }
    static core::Quaternion DecompressRotation(int16_t s0, int16_t s1, int16_t s2) {
        return anim::DecompressRotation(s0, s1, s2);
    }
};

}  // namespace anim
}  // namespace kesto
