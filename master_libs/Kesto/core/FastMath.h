#pragma once
// The engine's bit-pattern approximations. Level-of-detail, culling and
// rotation decompression depend on these exact values, so callers must not
// substitute the library functions.

#include <cstdint>
#include <cstring>

namespace kesto::core {

inline int32_t FloatBits(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline float BitsFloat(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// sqrt(v) from the float's bit pattern: exact for powers of 4, otherwise off
// by up to about 6 percent. Worked in wrapping 32-bit arithmetic, so a
// negative input gives a meaningless value rather than undefined behaviour.
inline float ApproxSqrt(float v) {
    const int32_t delta = static_cast<int32_t>(static_cast<uint32_t>(FloatBits(v)) - 0x3F800000u);
    return BitsFloat(static_cast<int32_t>(static_cast<uint32_t>(delta >> 1) + 0x3F800000u));
}

}  // namespace kesto::core
