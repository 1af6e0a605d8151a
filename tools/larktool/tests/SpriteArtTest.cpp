#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <set>
#include <string>

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteArt.h"

namespace {

using kesto::Pellis::SpriteFile;
namespace video = kesto::video;

Json::Value Spec(const std::string& text) {
    Json::Value spec;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(text, spec, error)) << error;
    return spec;
}

struct Rgba {
    int r, g, b, a;
};

Rgba PixelAt(const std::vector<std::uint8_t>& file, int x, int y) {
    video::PvrHeader header;
    EXPECT_TRUE(video::ReadPvrHeader(file.data(), file.size(), header));
    const std::uint8_t* p =
        &file[video::kPvrHeaderSize + (std::size_t(y) * header.width + std::size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(SpriteArt, CountsFramesAndAnimationsAndPacksThemIntoOneTexture) {
    const Json::Value spec = Spec(R"({
      "frames": [
        {"label": "tablet", "width": 64, "height": 48, "colour": "#204080", "origin": "top-left"},
        {"label": "icon", "count": 2, "width": 40, "height": 40, "shape": "ellipse"}
      ],
      "animations": [{"label": "walk", "count": 3, "time": 2, "width": 30, "height": 20, "shape": "diamond"}]})");
    SpriteFile sprite;
    std::vector<std::uint8_t> texture;
    std::string error;
    ASSERT_TRUE(larktool::DrawSprite(spec, ".", sprite, texture, error)) << error;
    EXPECT_EQ(sprite.Check(), nullptr);

    // 1 + 2 frames, then the animation's 3: one module and one entry each.
    ASSERT_EQ(sprite.frames.size(), 6u);
    ASSERT_EQ(sprite.modules.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sprite.frames[i].moduleCount, 1);
        EXPECT_EQ(sprite.frames[i].firstModule, i);
        EXPECT_EQ(sprite.frameModules[i].module, i);
    }
    EXPECT_EQ(sprite.modules[0].width, 64);
    EXPECT_EQ(sprite.modules[0].height, 48);
    EXPECT_EQ(sprite.frameModules[0].x, 0);  // top-left origin
    EXPECT_EQ(sprite.frameModules[0].y, 0);
    EXPECT_EQ(sprite.frameModules[1].x, -20);  // centred
    EXPECT_EQ(sprite.frameModules[5].y, -10);
    ASSERT_EQ(sprite.animations.size(), 1u);
    EXPECT_EQ(sprite.animations[0].frameCount, 3);
    ASSERT_EQ(sprite.aframes.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sprite.aframes[std::size_t(k)].frame, 3 + k);
        EXPECT_EQ(sprite.aframes[std::size_t(k)].time, 2);
    }

    // The modules do not overlap and lie inside the texture.
    video::PvrHeader header;
    ASSERT_TRUE(video::ReadPvrHeader(texture.data(), texture.size(), header));
    for (std::size_t i = 0; i < 6; ++i) {
        const SpriteFile::Module& m = sprite.modules[i];
        EXPECT_LE(m.x + m.width, header.width);
        EXPECT_LE(m.y + m.height, header.height);
        for (std::size_t j = i + 1; j < 6; ++j) {
            const SpriteFile::Module& n = sprite.modules[j];
            EXPECT_TRUE(m.x + m.width <= n.x || n.x + n.width <= m.x || m.y + m.height <= n.y ||
                        n.y + n.height <= m.y)
                << i << " and " << j;
        }
    }
    // Frame 0 is filled with its colour inside the rim, away from the label.
    const SpriteFile::Module& m = sprite.modules[0];
    const Rgba fill = PixelAt(texture, m.x + 4, m.y + 4);
    EXPECT_NEAR(fill.r, 0x20, 1);
    EXPECT_NEAR(fill.g, 0x40, 1);
    EXPECT_NEAR(fill.b, 0x80, 1);
    EXPECT_EQ(fill.a, 255);
    // The label is drawn: the frame's middle row holds light ink on the dark fill.
    bool ink = false;
    for (int x = 0; x < m.width; ++x) ink = ink || PixelAt(texture, m.x + x, m.y + m.height / 3).r > 200;
    EXPECT_TRUE(ink);
    // An ellipse leaves its corners clear; frames without a colour differ in hue.
    EXPECT_EQ(PixelAt(texture, sprite.modules[1].x, sprite.modules[1].y).a, 0);
    const Rgba a = PixelAt(texture, sprite.modules[3].x + 15, sprite.modules[3].y + 10);
    const Rgba b = PixelAt(texture, sprite.modules[4].x + 15, sprite.modules[4].y + 10);
    EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 40);
}

TEST(SpriteArt, PictureFilesArePackedBesideDrawnFrames) {
    kesto_test::TempDir dir;
    // 3 x 2: red, green, blue over three shades of grey.
    const std::uint8_t pixels[] = {255, 0,  0,  255, 0,   255, 0,   255, 0,   0,   255, 255,
                                   10,  10, 10, 255, 128, 128, 128, 128, 250, 250, 250, 0};
    ASSERT_NE(stbi_write_png((dir / "p.png").c_str(), 3, 2, 4, pixels, 12), 0);
    SpriteFile sprite;
    std::vector<std::uint8_t> texture;
    std::string error;
    ASSERT_TRUE(larktool::DrawSprite(
        Spec(R"({"frames": [{"width": 8, "height": 8}, {"image": "p.png", "origin": "top-left"}]})"),
        dir.Path(), sprite, texture, error))
        << error;
    ASSERT_EQ(sprite.modules.size(), 2u);
    const SpriteFile::Module& m = sprite.modules[1];
    EXPECT_EQ(m.width, 3);
    EXPECT_EQ(m.height, 2);
    for (int i = 0; i < 6; ++i) {
        const Rgba p = PixelAt(texture, m.x + i % 3, m.y + i / 3);
        EXPECT_EQ(p.r, pixels[i * 4]) << i;
        EXPECT_EQ(p.g, pixels[i * 4 + 1]) << i;
        EXPECT_EQ(p.a, pixels[i * 4 + 3]) << i;
    }
    // A size that the picture does not have, or no picture, is refused.
    EXPECT_FALSE(larktool::DrawSprite(Spec(R"({"frames": [{"image": "p.png", "width": 4}]})"), dir.Path(),
                                      sprite, texture, error));
    EXPECT_NE(error.find("not the size"), std::string::npos) << error;
    EXPECT_FALSE(larktool::DrawSprite(Spec(R"({"frames": [{"image": "none.png"}]})"), dir.Path(), sprite,
                                      texture, error));
}

TEST(SpriteArt, RefusesDescriptionsItCannotDraw) {
    const struct {
        const char* spec;
        const char* why;
    } cases[] = {
        {R"({})", "frames"},
        {R"({"frames": [{"width": 8}]})", "frames[0].height"},
        {R"({"frames": [{"width": 8, "height": 8, "shape": "star"}]})", "frames[0].shape"},
        {R"({"frames": [{"width": 8, "height": 8, "colour": "red"}]})", "frames[0].colour"},
        {R"({"frames": [{"width": 8, "height": 8, "origin": "middle"}]})", "frames[0].origin"},
        {R"({"frames": [{"width": 8, "height": 8, "count": 0}]})", "frames[0].count"},
        {R"({"frames": [{"width": 8, "height": 8, "count": 200}, {"width": 8, "height": 8, "count": 100}]})",
         "at most 256"},
        {R"({"animations": [{"width": 8, "height": 8}]})", "animations[0].count"},
        {R"({"format": "rgb9", "frames": [{"width": 8, "height": 8}]})", "format"},
        {R"({"face": "none/missing.ttf", "frames": [{"width": 8, "height": 8}]})", "cannot open"},
        {R"({"frames": [{"width": 4000, "height": 8}]})", "frames[0].width"},
    };
    for (const auto& c : cases) {
        SpriteFile sprite;
        std::vector<std::uint8_t> texture;
        std::string error;
        EXPECT_FALSE(larktool::DrawSprite(Spec(c.spec), ".", sprite, texture, error)) << c.spec;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.spec << " gave " << error;
    }
}

}  // namespace
