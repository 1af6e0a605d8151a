/*
 * Builds a four-colour test image in memory as RGBA pixels and encodes it through stb_image_write,
 * whose callback gathers the finished PNG bytes in the returned vector.
 */
#pragma once
// A PNG of four quadrants for the avatar tests: red, green (top), blue,
// white (bottom); flipped: white, blue, green, red.
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace ovlive2_test {

inline std::vector<std::uint8_t> QuadrantPng(int w, int h, bool flipped = false) {
    std::array<std::uint8_t, 4> colours[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    if (flipped) std::reverse(std::begin(colours), std::end(colours));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Adds 2 for the lower half and 1 for the right half. An odd size gives the middle
            // line to the lower or right side: with w 3, w / 2 is 1, so columns 1 and 2 are right.
            const auto& c = colours[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
            std::copy(c.begin(), c.end(), rgba.begin() + (static_cast<std::ptrdiff_t>(y) * w + x) * 4);
        }
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // The encoder may hand its output over in several pieces, so each one is appended.
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + size);
        },
        &png, w, h, 4, rgba.data(), w * 4);
    return png;
}

}  // namespace ovlive2_test
