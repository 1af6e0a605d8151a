/*
 * Integer colour arithmetic on packed 32-bit values. The two HSV conversions share a hue scale of
 * six 43-step sectors and round down, so a round trip can shift a channel slightly. The other
 * helpers work on single bytes and keep results from spilling into the neighbouring channel.
 */
#include "game/core/framework/ColorUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/core/framework/Easing.h"

uint32_t ArgbToHsv(uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    const int v = std::max({r, g, b});
    if (v == 0) return 0;
    const int d = v - std::min({r, g, b});
    const uint32_t s = static_cast<uint32_t>(d * 255 / v) & 0xFF;
    // Saturation is 0 only when all channels are equal; leaving here keeps the hue divisions below
    // from dividing by zero.
    if (s == 0) return static_cast<uint32_t>(v);
    int h;
    if (v == r) {
        h = (g - b) * 43 / d;
    } else if (v == g) {
        h = (b - r) * 43 / d + 85;
    } else {
        h = (r - g) * 43 / d + 171;
    }
    // The mask wraps a negative hue from the red case: -21 becomes 235, in the last sector. Orange
    // 0xFFFF8000 gives hue 128 * 43 / 255 = 21, so 0xFF15FFFF.
    return (argb & 0xFF000000u) | (static_cast<uint32_t>(h) & 0xFF) << 16 | s << 8 | static_cast<uint32_t>(v);
}

uint32_t HsvToArgb(uint32_t hsv) {
    const int h = (hsv >> 16) & 0xFF, s = (hsv >> 8) & 0xFF, v = hsv & 0xFF;
    if (v == 0) return 0;
    if (s == 0) return static_cast<uint32_t>(v) * 0x010101u;
    const int c = s * v / 255;
    const int sector = h / 43;
    // A triangle wave, rising over even sectors and falling over odd ones. Hue 21 gives t = 21 and
    // x = 255 * 21 / 43 = 124 at full chroma.
    const int t = 43 - std::abs(h % 86 - 43);
    const int x = c * t / 43;
    const int m = v - c;
    int r = 0, g = 0, b = 0;
    switch (sector) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    auto channel = [m](int value) { return static_cast<uint32_t>(std::min(value + m, 255)); };
    return (hsv & 0xFF000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
}

uint32_t PulseColorChannel(uint32_t color, int amplitude, uint32_t periodMs, int shift) {
    if (periodMs == 0 || shift < 0 || shift > 24) return color;
    const double phase = std::fmod(GetFrameInfo().nowMs, static_cast<double>(periodMs)) / periodMs;
    const float s = std::sin(static_cast<float>(phase) * 6.2831855f);
    const int byte = static_cast<int>((color >> shift) & 0xFF);
    const int64_t swing = static_cast<int64_t>(static_cast<double>(amplitude) * s);
    // The sine is shifted down by the amplitude, so the channel never exceeds its own value: byte
    // 200 with amplitude 40 starts at 160 and swings between 200 and 120.
    const int64_t v = std::clamp<int64_t>(swing - amplitude + byte, 0, 255);
    return (color & ~(0xFFu << shift)) | static_cast<uint32_t>(v) << shift;
}

uint32_t AddColors(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) & 0xFF) << shift;
    return out;
}

uint32_t ScaleColor(uint32_t color, float factor) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float channel = static_cast<float>((color >> shift) & 0xFF) * factor;
        // Clamping comes before the cast, since converting an out-of-range float to an integer is
        // undefined.
        out += static_cast<uint32_t>(std::clamp(channel, 0.0f, 255.0f)) << shift;
    }
    return out;
}
