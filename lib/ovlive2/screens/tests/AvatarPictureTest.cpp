// The avatar made of a chosen picture, with pictures written in memory.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovlive2/screens/AvatarPicture.h"
#include "lib/ovlive2/screens/tests/QuadrantPng.h"

namespace ovlive2_test {
namespace {

using ovlive2::AvatarPicture;
using Rgba = std::array<std::uint8_t, 4>;

// This version has no `flipped` argument, so in each picture here red is top left, green top
// right, blue bottom left and white bottom right.
std::vector<std::uint8_t> Quadrants(int w, int h) {
    return QuadrantPng(w, h);
}

TEST(AvatarPicture, APictureBecomesA64SquarePng) {
    const std::vector<std::uint8_t> picture = Quadrants(640, 480);
    const AvatarPicture avatar = ovlive2::MakeAvatar(picture.data(), picture.size());
    ASSERT_EQ(avatar.outcome, AvatarPicture::kMade);
    int w = 0, h = 0, channels = 0;
    // The last argument asks stb_image for four channels whatever the file holds, which is what
    // lets `at` step by four bytes a pixel.
    unsigned char* pixels =
        stbi_load_from_memory(avatar.png.data(), static_cast<int>(avatar.png.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    // Rows lie one after another without padding: (63, 63) starts at byte (63 * 64 + 63) * 4 =
    // 16380, the last pixel of the 16384 bytes.
    const auto at = [&](int x, int y) {
        const unsigned char* p = pixels + (y * 64 + x) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(63, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(0, 63), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(63, 63), (Rgba{255, 255, 255, 255}));
    // The two pixels on either side of the centre keep pure colours, so the scaling must not blend
    // across the quadrants' edge.
    EXPECT_EQ(at(31, 31), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(32, 32), (Rgba{255, 255, 255, 255}));
    stbi_image_free(pixels);

    const std::vector<std::uint8_t> tiny = Quadrants(2, 2);  // stretched up as well
    EXPECT_EQ(ovlive2::MakeAvatar(tiny.data(), tiny.size()).outcome, AvatarPicture::kMade);
}

TEST(AvatarPicture, LargeAndBrokenFilesAreRefused) {
    // A small picture whose header claims another size: stb_image reads the
    // size from the header, so a refusal by size happens before decoding.
    const auto claiming = [](std::uint32_t w, std::uint32_t h) {
        std::vector<std::uint8_t> png = Quadrants(4, 4);
        for (int i = 0; i < 4; ++i) {
            // The PNG header keeps width at byte 16 and height at byte 20, most significant byte
            // first: 10000 is written as 00 00 27 10.
            png[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
            png[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
        }
        return png;
    };
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        AvatarPicture::Outcome outcome;
    };
    const std::string text = "this is no picture";
    std::vector<std::uint8_t> cut = Quadrants(8, 8);
    // Forty bytes keep the signature and the whole size header, 33 bytes together, so the size
    // still reads well and the missing picture data is what fails.
    cut.resize(40);
    const Case cases[] = {
        {"10000 a side", claiming(10000, 10000), AvatarPicture::kTooLarge},
        {"4097 wide", claiming(4097, 1), AvatarPicture::kTooLarge},
        {"claims 4096 but holds 4 x 4", claiming(4096, 4096), AvatarPicture::kNotAPicture},
        {"text", std::vector<std::uint8_t>(text.begin(), text.end()), AvatarPicture::kNotAPicture},
        {"empty", {}, AvatarPicture::kNotAPicture},
        {"cut", cut, AvatarPicture::kNotAPicture},
    };
    for (const Case& c : cases) {
        const AvatarPicture avatar = ovlive2::MakeAvatar(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(avatar.outcome, c.outcome) << c.label;
        // A refused file must leave no bytes behind, whichever of the two refusals it met.
        EXPECT_TRUE(avatar.png.empty()) << c.label;
    }
}

}  // namespace
}  // namespace ovlive2_test
