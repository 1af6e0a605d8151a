#pragma once
// A screenshot of a headless program run read back as pixels, top row
// first, for the program tests to check colours in.

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/graphics/StbImage.h"

namespace larktest {

// Whether the build draws the test set's labelled placeholders, whose
// colours the checks count; a build of the play set draws other pictures
// and plays a player's configuration (LARK_TEST_SET_ART=0, given to every
// source of these tests).
#if defined(LARK_TEST_SET_ART) && LARK_TEST_SET_ART == 0
inline constexpr bool kTestSetArt = false;
#else
inline constexpr bool kTestSetArt = true;
#endif

// The first statement of a test that plays the test set: it counts its
// pictures' colours or taps its layout with its configuration (no tutorial
// after the story, 12 game seconds a second). A build of the play set
// skips it.
#define LARK_TEST_SET_ONLY()                                                                             \
    do {                                                                                                 \
        if (!larktest::kTestSetArt) GTEST_SKIP() << "plays the test set; this build draws the play set"; \
    } while (false)

struct Colour {
    int r, g, b;
};

// A screenshot's pixels, top row first.
class Shot {
public:
    explicit Shot(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        const std::vector<unsigned char> png((std::istreambuf_iterator<char>(file)),
                                             std::istreambuf_iterator<char>());
        m_pixels = LarkImageDecode(png.data(), static_cast<int>(png.size()), &width, &height, &m_channels);
    }
    ~Shot() {
        if (m_pixels != nullptr) LarkImageFree(m_pixels);
    }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;

    bool Valid() const { return m_pixels != nullptr && m_channels >= 3; }
    Colour At(int x, int y) const {
        const unsigned char* p = m_pixels + (static_cast<std::size_t>(y) * width + x) * m_channels;
        return {p[0], p[1], p[2]};
    }
    bool Near(int x, int y, Colour c, int tolerance = 12) const {
        const Colour p = At(x, y);
        return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
               std::abs(p.b - c.b) <= tolerance;
    }
    // Pixels of the colour in the rectangle [x0, x1) x [y0, y1).
    int Count(int x0, int y0, int x1, int y1, Colour c, int tolerance = 12) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Near(x, y, c, tolerance) ? 1 : 0;
        return n;
    }

    int width = 0;
    int height = 0;

private:
    unsigned char* m_pixels = nullptr;
    int m_channels = 0;
};

}  // namespace larktest
