/*
 * Turns compressed rotations back into quaternions and packs floating-point values and key times
 * into the 16-bit forms that tracks store. Decode for a compressed key goes through
 * DecompressRotation, which CompressRotation mirrors on the writing side. The rotation and
 * texture-coordinate encoders share ToInt16 for rounding and range checks. When an encoder returns
 * false its output may be half written, so callers must drop it.
 */
#include "master_libs/Kesto/anim/AnimationUtil.h"

#include <cmath>
#include <cstring>

#include "master_libs/Kesto/core/FastMath.h"

namespace kesto {
namespace anim {

const core::Vector3f DefaultValues::position(0, 0, 0);
const core::Quaternion DefaultValues::rotation(0, 0, 0, 1);
const core::Vector3f DefaultValues::scale(1, 1, 1);
const core::Vector2f DefaultValues::uvPosition(0, 0);
const float DefaultValues::uvRotation = 0;
const core::Vector2f DefaultValues::uvScale(1, 1);

namespace {

using core::ApproxSqrt;
using core::BitsFloat;
using core::FloatBits;

// Scale of x in a compressed rotation: 15 bits for [-1, 1].
constexpr float kCompressedXScale = 6.103888e-05f;

// 1/sqrt(v) in one refinement step; the approximation is part of the result.
float ApproxInvSqrt(float v) {
    // Halving the exponent gives the first guess: for v = 1 the bits are (0xBE800000 - 0x3F800000)
    // >> 1 = 0x3F800000, so y0 is 1 and the result stays 1.
    const uint32_t bits = (0xBE800000u - static_cast<uint32_t>(FloatBits(v))) >> 1;
    const float y0 = BitsFloat(static_cast<int32_t>(bits));
    return y0 * (1.47f - 0.47f * v * y0 * y0);
}

bool ToInt16(double value, int32_t lo, int32_t hi, int16_t& out) {
    // Written as a negated test so that NaN fails too. Half a step beyond either limit is accepted
    // and clamped below: 32767.5 rounds to 32768 and is stored as 32767.
    if (!(value >= lo - 0.5 && value <= hi + 0.5)) return false;
    long rounded = std::lround(value);
    if (rounded < lo) rounded = lo;
    if (rounded > hi) rounded = hi;
    out = static_cast<int16_t>(rounded);
    return true;
}

}  // namespace

core::Quaternion DecompressRotation(int16_t s0, int16_t s1, int16_t s2) {
    const float x = static_cast<float>(s0 >> 1) * kCompressedXScale;
    const float y = static_cast<float>(s1) * kRotationScale;
    const float z = static_cast<float>(s2) * kRotationScale;
    float w = ApproxSqrt(1.0f - x * x - y * y - z * z);
    // Bit 0 set means w is not negative: s0 = 1 with s1 and s2 zero gives (0, 0, 0, 1), s0 = 0
    // gives w = -1.
    if ((s0 & 1) == 0) w = -w;
    core::Quaternion q(x, y, z, w);
    const float lengthSq = q.Dot(q);
    // The approximate root leaves the length slightly off 1, so all four components are rescaled.
    if (lengthSq != 1.0f) q = q * ApproxInvSqrt(lengthSq);
    return q;
}

core::Quaternion Decode(const CompressedRotKeyFrame& k) {
    return DecompressRotation(k.s0, k.s1, k.s2);
}

bool EncodeRotation(const core::Quaternion& q, RotKeyFrame& out) {
    return ToInt16(q.x * 32767.0, -32768, 32767, out.x) && ToInt16(q.y * 32767.0, -32768, 32767, out.y) &&
           ToInt16(q.z * 32767.0, -32768, 32767, out.z) && ToInt16(q.w * 32767.0, -32768, 32767, out.w);
}

bool CompressRotation(const core::Quaternion& q, CompressedRotKeyFrame& out) {
    int16_t x = 0;
    if (!ToInt16(q.x / static_cast<double>(kCompressedXScale), -16384, 16383, x)) return false;
    // The shift is done unsigned because x may be negative. With x = 3, s0 is 7 for w >= 0 and 6
    // otherwise; s0 >> 1 gives 3 back either way.
    out.s0 = static_cast<int16_t>(static_cast<uint16_t>(x) << 1 | (q.w >= 0 ? 1 : 0));
    return ToInt16(q.y * 32767.0, -32768, 32767, out.s1) && ToInt16(q.z * 32767.0, -32768, 32767, out.s2);
}

bool EncodeUV(float value, int16_t& out) {
    // Covers -8 up to just under 8; 1.5 is stored as 6144.
    return ToInt16(value * 4096.0, -32768, 32767, out);
}

bool EncodeKeyTime(uint32_t ms, bool step, uint16_t& out) {
    if (ms % 8 != 0 || ms > kMaxKeyTimeMs) return false;
    // A step key at 1000 ms becomes 125 | 0x8000; the range check keeps the time out of bit 15.
    out = static_cast<uint16_t>(ms / 8 | (step ? kStepKeyBit : 0));
    return true;
}

}  // namespace anim
}  // namespace kesto
