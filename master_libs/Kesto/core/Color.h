#pragma once
// 32-bit ARGB colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.

#include <cstdint>

namespace kesto {
namespace video {

class Color {
public:
    std::uint32_t value = 0;

    constexpr Color() = default;
    constexpr explicit Color(std::uint32_t argb) : value(argb) {}

    constexpr unsigned GetAlpha() const { return (value >> 24) & 0xFF; }
    constexpr unsigned GetRed() const { return (value >> 16) & 0xFF; }
    constexpr unsigned GetGreen() const { return (value >> 8) & 0xFF; }
    constexpr unsigned GetBlue() const { return value & 0xFF; }
    // Byte order of vertex buffers: red and blue swapped.
    constexpr std::uint32_t GetAsABGR() const {
        return GetAlpha() << 24 | GetBlue() << 16 | GetGreen() << 8 | GetRed();
    }
    constexpr bool operator!=(const Color& o) const { return value != o.value; }
    constexpr bool operator==(const Color& o) const { return value == o.value; }

    static const Color DarkGreen, LightGreen, White, LightGrey, Green, LightCyan, Yellow, DarkBlue,
        LightYellow, Grey, LightBlue, Blue, Red, DarkCyan, Cyan, LightRed, Black, DarkMagenta, DarkRed,
        DarkYellow, LightMagenta, DarkGrey, Magenta;
};

}  // namespace video
}  // namespace kesto
