#pragma once
// The vector, rotation and random arithmetic of the particle code. Results
// must repeat bit for bit (effects are tuned against them), so rotations use
// the one turning formula below, normalising uses the bit-pattern inverse
// square root, and per-shape randomness is a seeded multiplicative sequence.

#include <cmath>
#include <cstdint>

#include "master_libs/Kesto/core/FastMath.h"
#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/Vector.h"

namespace ps {

using Vec3 = kesto::core::Vector3f;
using Quat = kesto::core::Quaternion;

// Hamilton product with `a` on the left.
inline Quat Mul(const Quat& a, const Quat& b) {
    return Quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// v + 2w(v x u) + 2 u x (u x v), u the vector part of q.
inline Vec3 Rotate(const Vec3& v, const Quat& q) {
    const Vec3 u(q.x, q.y, q.z);
    return v + v.Cross(u) * (2.0f * q.w) + u.Cross(u.Cross(v)) * 2.0f;
}

// q divided by its length unless its squared length is exactly 1 (or 0).
inline Quat NormalizeQuat(const Quat& q) {
    const float l2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (l2 == 1.0f || l2 == 0.0f) return q;
    const float inv = 1.0f / std::sqrt(l2);
    return q * inv;
}

// 1/sqrt(x) from the float's bits with one refining step.
inline float ApproxInvSqrt(float x) {
    const std::uint32_t bits = (0xBE800000u - static_cast<std::uint32_t>(kesto::core::FloatBits(x))) >> 1;
    const float y0 = kesto::core::BitsFloat(static_cast<std::int32_t>(bits));
    return y0 * (1.47f - 0.47f * x * y0 * y0);
}

// Multiplied by the approximate inverse length; a zero vector stays zero.
inline Vec3 ApproxNormalize(const Vec3& v) {
    const float l2 = v.Dot(v);
    if (l2 == 0.0f) return v;
    return v * ApproxInvSqrt(l2);
}

// seed <- seed * 16807 (mod 2^32); a value in [-1, 1) from the new seed.
inline float SeedRandom(std::uint32_t& seed) {
    seed *= 16807u;
    return kesto::core::BitsFloat(static_cast<std::int32_t>(0x40000000u | (seed & 0x007FFFFFu))) - 3.0f;
}

// A value in [0, 1) from the next seed step.
inline float SeedFraction(std::uint32_t& seed) {
    return SeedRandom(seed) * 0.5f + 0.5f;
}

}  // namespace ps
