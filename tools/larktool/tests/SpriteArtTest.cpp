#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>

#include "game/map/format/TileMapFile.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/PlayArt.h"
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

// A frame drawn in nine pieces writes its number in its corner square, which
// is never stretched, and leaves the rest its plain colour: no label, no rim.
TEST(SpriteArt, ACornerFrameIsNumberedInItsCornerAndPlainElsewhere) {
    kesto_test::TempDir dir;
    SpriteFile sprite;
    std::vector<std::uint8_t> texture;
    std::string error;
    ASSERT_TRUE(larktool::DrawSprite(Spec(R"({"frames": [
        {"label": "green button", "width": 48, "height": 48, "colour": "#ffffff", "origin": "top-left",
         "corner": 14},
        {"label": "green button", "width": 48, "height": 48, "colour": "#ffffff", "origin": "top-left"}]})"),
                                     dir.Path(), sprite, texture, error))
        << error;
    ASSERT_EQ(sprite.modules.size(), 2u);
    const auto inked = [&](const SpriteFile::Module& m, int x0, int y0, int x1, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgba p = PixelAt(texture, m.x + x, m.y + y);
                dark += p.a > 128 && p.r < 100 ? 1 : 0;
            }
        return dark;
    };
    const SpriteFile::Module& corner = sprite.modules[0];
    EXPECT_GT(inked(corner, 0, 0, 14, 14), 5) << "no number in the corner";
    EXPECT_EQ(inked(corner, 14, 0, 48, 48) + inked(corner, 0, 14, 14, 48), 0) << "ink past the corner";
    // Without a corner the label and number stand in the middle.
    EXPECT_GT(inked(sprite.modules[1], 14, 14, 34, 34), 5);
    EXPECT_FALSE(larktool::DrawSprite(Spec(R"({"frames": [{"width": 8, "height": 8, "corner": -1}]})"),
                                      dir.Path(), sprite, texture, error));
}

// Hit rectangles and markers go with every frame of an entry, or only with
// the frames "marked" names; one marker module serves them all.
TEST(SpriteArt, FramesKeepTheirHitRectanglesAndMarkers) {
    const Json::Value spec = Spec(R"({
      "frames": [{"label": "plain", "width": 16, "height": 16}],
      "animations": [{"label": "hop", "count": 3, "time": 1, "width": 32, "height": 32,
                      "rects": [{"x": -8, "y": -6, "width": 16, "height": 12}],
                      "markers": [{"x": 3, "y": -4}, {"x": -3, "y": 5}], "marked": [0, 2]}]})");
    SpriteFile sprite;
    std::vector<std::uint8_t> texture;
    std::string error;
    ASSERT_TRUE(larktool::DrawSprite(spec, ".", sprite, texture, error)) << error;
    EXPECT_EQ(sprite.Check(), nullptr);
    EXPECT_TRUE(sprite.HasFrameRects());
    ASSERT_EQ(sprite.frames.size(), 4u);
    ASSERT_EQ(sprite.modules.size(), 5u);
    EXPECT_EQ(sprite.modules[4].type, 0xFD);
    const struct {
        int modules;
        int rects;
    } expected[] = {{1, 0}, {3, 1}, {1, 0}, {3, 1}};
    for (std::size_t f = 0; f < 4; ++f) {
        EXPECT_EQ(sprite.frames[f].moduleCount, expected[f].modules) << f;
        EXPECT_EQ(sprite.frames[f].rectCount, expected[f].rects) << f;
    }
    const SpriteFile::FModule& marker = sprite.frameModules[sprite.frames[3].firstModule + 2];
    EXPECT_EQ(marker.module, 4);
    EXPECT_EQ(marker.x, -3);
    EXPECT_EQ(marker.y, 5);
    ASSERT_EQ(sprite.rects.size(), 2u);
    EXPECT_EQ(sprite.rects[1].x, -8);
    EXPECT_EQ(sprite.rects[1].height, 12);
}

TEST(SpriteArt, ZoneRectanglesGoWithTheirFramesInOrder) {
    const Json::Value spec = Spec(R"({"frames": [
        {"width": 8, "height": 8},
        {"width": 40, "height": 20, "rects": [{"x": -18, "y": -8, "width": 24, "height": 16},
                                              {"x": 8, "y": -6, "width": 10, "height": 12}]},
        {"count": 2, "width": 8, "height": 8, "rects": [{"x": 1, "y": 2, "width": 3, "height": 4}]}]})");
    SpriteFile sprite;
    std::vector<std::uint8_t> texture;
    std::string error;
    ASSERT_TRUE(larktool::DrawSprite(spec, ".", sprite, texture, error)) << error;
    EXPECT_EQ(sprite.Check(), nullptr);
    EXPECT_TRUE(sprite.HasFrameRects());
    ASSERT_EQ(sprite.frames.size(), 4u);
    const int counts[] = {0, 2, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sprite.frames[i].rectCount, counts[i]) << i;
    ASSERT_EQ(sprite.rects.size(), 4u);
    EXPECT_EQ(sprite.rects[0].x, -18);
    EXPECT_EQ(sprite.rects[1].x, 8);
    EXPECT_EQ(sprite.rects[1].height, 12);
    EXPECT_EQ(sprite.rects[3].y, 2);
    EXPECT_EQ(sprite.rects[3].width, 3);

    // Without zones the file keeps no rectangle table.
    ASSERT_TRUE(larktool::DrawSprite(Spec(R"({"frames": [{"width": 8, "height": 8}]})"), ".", sprite, texture,
                                     error));
    EXPECT_FALSE(sprite.HasFrameRects());
}

TEST(SpriteArt, OriginsAndAnimationsThatShowListedFrames) {
    const Json::Value spec = Spec(R"({
      "frames": [
        {"label": "plain", "width": 8, "height": 8, "origin": [4, 30]},
        {"label": "bubble", "width": 40, "height": 60, "origin": "bottom"}
      ],
      "animations": [{"frame": 0, "repeat": 2}, {"frame": 1, "time": 3},
                     {"label": "walk", "count": 2, "width": 8, "height": 8}]})");
    SpriteFile sprite;
    std::vector<std::uint8_t> texture;
    std::string error;
    ASSERT_TRUE(larktool::DrawSprite(spec, ".", sprite, texture, error)) << error;
    EXPECT_EQ(sprite.Check(), nullptr);
    // The shown frames draw nothing new: 2 listed, 2 of the walk.
    ASSERT_EQ(sprite.frames.size(), 4u);
    EXPECT_EQ(sprite.frameModules[0].x, -4);  // a point of the frame at the origin
    EXPECT_EQ(sprite.frameModules[0].y, -30);
    EXPECT_EQ(sprite.frameModules[1].x, -20);  // bottom: its bottom edge's middle at the origin
    EXPECT_EQ(sprite.frameModules[1].y, -60);
    // Animations 0 and 1 show frame 0, 2 shows frame 1, 3 the walk's frames.
    ASSERT_EQ(sprite.animations.size(), 4u);
    const std::vector<std::vector<int>> shown = {{0}, {0}, {1}, {2, 3}};
    for (std::size_t a = 0; a < shown.size(); ++a) {
        ASSERT_EQ(sprite.animations[a].frameCount, shown[a].size()) << a;
        for (std::size_t k = 0; k < shown[a].size(); ++k)
            EXPECT_EQ(sprite.aframes[sprite.animations[a].firstFrame + k].frame, shown[a][k]) << a;
    }
    EXPECT_EQ(sprite.aframes[sprite.animations[2].firstFrame].time, 3);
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
        {R"({"frames": [{"width": 8, "height": 8, "origin": [1]}]})", "frames[0].origin"},
        {R"({"frames": [{"width": 8, "height": 8}], "animations": [{"frame": 1}]})", "shows frame 1 of 1"},
        {R"({"frames": [{"width": 8, "height": 8}], "animations": [{"frame": 0, "label": "x"}]})",
         "animations[0]"},
        {R"({"frames": [{"width": 8, "height": 8, "count": 0}]})", "frames[0].count"},
        {R"({"frames": [{"width": 2, "height": 2, "count": 255}, {"width": 2, "height": 2, "count": 255},
                        {"width": 2, "height": 2, "count": 255}, {"width": 2, "height": 2, "count": 255},
                        {"width": 2, "height": 2, "count": 5}]})",
         "at most 1024"},
        {R"({"frames": [{"width": 8, "height": 8, "count": 250}],
             "animations": [{"width": 8, "height": 8, "count": 7}]})",
         "animations[0]"},
        {R"({"animations": [{"width": 8, "height": 8}]})", "animations[0].count"},
        {R"({"format": "rgb9", "frames": [{"width": 8, "height": 8}]})", "format"},
        {R"({"face": "none/missing.ttf", "frames": [{"width": 8, "height": 8}]})", "cannot open"},
        {R"({"frames": [{"width": 4000, "height": 8}]})", "frames[0].width"},
        {R"({"frames": [{"width": 8, "height": 8, "rects": {}}]})", "frames[0].rects"},
        {R"({"frames": [{"width": 8, "height": 8, "rects": [{"x": 1, "y": 1, "width": 2}]}]})",
         "frames[0].rects[0].height"},
        {R"({"frames": [{"width": 8, "height": 8, "markers": [{"x": 1, "y": 1, "z": 0}]}]})", "markers[0]"},
        {R"({"frames": [{"width": 8, "height": 8, "count": 2, "markers": [{"x": 1, "y": 1}], "marked": [2]}]})",
         "frames[0].marked"},
        {R"({"frames": [{"width": 8, "height": 8, "rects": [{"x": 0, "y": 0, "width": -1, "height": 4}]}]})",
         "frames[0].rects[0].width"},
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

namespace {

// A play-set table over one package folder, `dir`.
void ReadTable(larktool::PlayArt& art, const std::string& dir, const std::string& sprites,
               const std::string& terrain = "{}") {
    std::string error;
    EXPECT_TRUE(art.Read(Spec(R"({"packages": {"pkg": ")" + dir + R"("}, "sprites": )" + sprites +
                              R"(, "terrain": )" + terrain + "}"),
                         error))
        << error;
}

// Every frame of the description `frames` drawn as the table `sprites` gives
// sprite "s", in RGBA rows.
std::vector<std::vector<std::uint8_t>> DrawnFrames(const std::string& frames, const std::string& sprites) {
    kesto_test::TempDir dir;
    const Json::Value spec = Spec(frames);
    larktool::PlayArt art;
    ReadTable(art, dir.Path(), sprites);
    std::vector<std::vector<std::uint8_t>> out(spec["frames"].size());
    int width = 0, height = 0;
    std::string error;
    for (std::size_t f = 0; f < out.size(); ++f)
        EXPECT_TRUE(larktool::DrawPlayFrame(spec, art, "s", f, width, height, out[f], error)) << error;
    return out;
}

// 8 x 4: the left half red, the right half blue, all opaque.
void WriteHalves(const std::string& path) {
    std::uint8_t pixels[8 * 4 * 4];
    for (int i = 0; i < 32; ++i) {
        const bool left = i % 8 < 4;
        const std::uint8_t p[4] = {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255), 255};
        std::memcpy(&pixels[i * 4], p, 4);
    }
    ASSERT_NE(stbi_write_png(path.c_str(), 8, 4, 4, pixels, 32), 0);
}

}  // namespace

TEST(PlayArt, MappedFramesAreDrawnFromTheirPicturesAndTheOthersStayPlaceholders) {
    kesto_test::TempDir dir;
    WriteHalves(dir / "halves.png");
    const Json::Value spec =
        Spec(R"({"frames": [{"label": "a", "width": 40, "height": 20, "colour": "#204080"},
      {"label": "b", "count": 3, "width": 16, "height": 16}]})");
    SpriteFile plain, played;
    std::vector<std::uint8_t> plainTexture, texture;
    std::string error;
    ASSERT_TRUE(larktool::DrawSprite(spec, dir.Path(), plain, plainTexture, error)) << error;
    // Frame 0 fitted (aspect kept, standing on the lower edge), frames 2-3
    // anchored: the picture's middle on the frame's middle, twice as large,
    // in a frame of their own size.
    larktool::PlayArt art;
    ReadTable(art, dir.Path(), R"({"s": {
      "0": {"picture": "pkg/halves.png"},
      "2-3": {"picture": "pkg/halves.png", "crop": [2, 0, 4, 4], "anchor": [2, 2], "scale": 2, "size": [12, 10]}}})");
    ASSERT_TRUE(larktool::DrawSprite(spec, dir.Path(), played, texture, error, &art, "s")) << error;
    ASSERT_EQ(played.modules.size(), 4u);

    // Frame 0 keeps its size: 40 x 20 holds the 8 x 4 picture at 5 x, red then blue.
    const SpriteFile::Module& m0 = played.modules[0];
    EXPECT_EQ(m0.width, 40);
    EXPECT_EQ(m0.height, 20);
    const Rgba left = PixelAt(texture, m0.x + 5, m0.y + 10), right = PixelAt(texture, m0.x + 35, m0.y + 10);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.b, 0);
    EXPECT_EQ(right.r, 0);
    EXPECT_EQ(right.b, 255);
    // Frame 1 is not mapped: the same placeholder as without the table.
    const SpriteFile::Module& p1 = plain.modules[1];
    const SpriteFile::Module& m1 = played.modules[1];
    ASSERT_EQ(m1.width, p1.width);
    ASSERT_EQ(m1.height, p1.height);
    for (int y = 0; y < m1.height; ++y) {
        for (int x = 0; x < m1.width; ++x) {
            const Rgba a = PixelAt(plainTexture, p1.x + x, p1.y + y),
                       b = PixelAt(texture, m1.x + x, m1.y + y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << x << "," << y;
        }
    }
    // Frames 2 and 3: 12 x 10 around the same origin; the 4 x 4 crop (2 red
    // columns, 2 blue) doubled to 8 x 8 about the middle: clear at the
    // corners, red left of the middle, blue right of it.
    for (std::size_t f : {2u, 3u}) {
        const SpriteFile::Module& m = played.modules[f];
        EXPECT_EQ(m.width, 12);
        EXPECT_EQ(m.height, 10);
        EXPECT_EQ(played.frameModules[f].x, -6);
        EXPECT_EQ(played.frameModules[f].y, -5);
        EXPECT_EQ(PixelAt(texture, m.x, m.y).a, 0);
        EXPECT_EQ(PixelAt(texture, m.x + 4, m.y + 5).r, 255);
        EXPECT_EQ(PixelAt(texture, m.x + 7, m.y + 5).b, 255);
        EXPECT_EQ(PixelAt(texture, m.x + 11, m.y + 5).a, 0);
    }
}

TEST(PlayArt, RefusesTablesAndPicturesItCannotUse) {
    kesto_test::TempDir dir;
    WriteHalves(dir / "halves.png");
    dir.Put("broken.svg", "<svg");
    const struct {
        const char* sprites;
        const char* why;
    } tables[] = {
        {R"({"s": {"0": {"picture": "other/halves.png"}}})", "\"other\" is not in \"packages\""},
        {R"({"s": {"0": {"picture": "pkg/../halves.png"}}})", "leaves its package"},
        {R"({"s": {"0": {"picture": "/halves.png"}}})", "expected \"<package>/<path>\""},
        {R"({"s": {"x": {"picture": "pkg/halves.png"}}})", "frame number or A-B"},
        {R"({"s": {"3-1": {"picture": "pkg/halves.png"}}})", "frame number or A-B"},
        {R"({"s": {"0": {"picture": "pkg/halves.png", "crop": [0, 0, 0, 4]}}})", "with a size"},
        {R"({"s": {"0": {"picture": "pkg/halves.png", "scale": 2}}})", "needs an anchor"},
        {R"({"s": {"0": {"picture": "pkg/halves.png", "align": "top"}}})", "bottom or centre"},
        {R"({"s": {"0": {"picture": "pkg/halves.png", "tint": 1}}})", "tint"},
        // Drawn entries: a plate, a symbol, their boxes and panels, another sprite's frames.
        {R"({"s": {"0": {}}})", "a picture, a plate or a symbol"},
        {R"({"s": {"0": {"symbol": "unicorn"}}})", "expected one of"},
        {R"({"s": {"0": {"symbol": "figure unicorn walk0 1"}}})", "KIND one of villager"},
        {R"({"s": {"0": {"symbol": "figure villager walk2 1"}}})", "followed by 0 or 1"},
        {R"({"s": {"0": {"symbol": "figure villager dance0 1"}}})", "POSE stand, walk"},
        {R"({"s": {"0": {"symbol": "figure villager walk0 4"}}})", "DIRECTION 0 to 3"},
        {R"({"s": {"0": {"symbol": "earthworm_crawl 8"}}})", "earthworm_crawl 0-7"},
        {R"({"s": {"0": {"plate": {}, "colour": "#ffffff"}}})", "a colour needs a symbol"},
        {R"({"s": {"0": {"symbol": "star", "colour": "white"}}})", "#rrggbb"},
        {R"({"s": {"0": {"symbol": "arrow", "turn": 45}}})", "0, 90, 180 or 270"},
        {R"({"s": {"0": {"symbol": "star", "inset": 0.5}}})", "below 0.5"},
        {R"({"s": {"0": {"plate": {"piece": "top"}}}})", "left, middle or right"},
        {R"({"s": {"0": {"plate": {"shape": "star"}}}})", "rect, ellipse, diamond or square"},
        {R"({"s": {"0": {"plate": {"colour": "#12"}}}})", "#rrggbb"},
        {R"({"s": {"0": {"plate": {}, "crop": [0, 0, 2, 2]}}})", "needs a picture"},
        {R"({"s": {"0": {"symbol": "star"}}, "t": "u"})", "\"u\" names no sprite with frames"},
        {R"({"s": {"0": {"symbol": "star"}}, "t": {"like": "s"}, "u": {"like": "t"}})",
         "\"t\" names no sprite"},
        {R"({"s": {"0": {"plate": {"box": [0, 0, 0, 4]}}}})", "with a size"},
        {R"({"s": {"0": {"plate": {"panel": [[0, 0, 2, 2]]}}}})", "needs its box and its panelColour"},
        {R"({"s": {"0": {"symbol": "star"}}, "t": 3})", "or a sprite's name"},
    };
    for (const auto& t : tables) {
        larktool::PlayArt art;
        std::string error;
        EXPECT_FALSE(art.Read(
            Spec(R"({"packages": {"pkg": ")" + dir.Path() + R"("}, "sprites": )" + t.sprites + "}"), error))
            << t.sprites;
        EXPECT_NE(error.find(t.why), std::string::npos) << t.sprites << " gave " << error;
    }
    // Read, but not drawable: a missing picture, a crop outside it, a frame the sprite lacks.
    const Json::Value spec = Spec(R"({"frames": [{"width": 8, "height": 8}]})");
    const struct {
        const char* sprites;
        const char* why;
    } drawn[] = {
        {R"({"s": {"0": {"picture": "pkg/none.png"}}})", "is its package installed?"},
        {R"({"s": {"0": {"picture": "pkg/halves.png", "crop": [4, 0, 8, 4]}}})", "outside"},
        {R"({"s": {"1": {"picture": "pkg/halves.png"}}})", "frame 1 of 1"},
        {R"({"s": {"0": {"picture": "pkg/broken.svg"}}})", "broken.svg"},
    };
    for (const auto& t : drawn) {
        larktool::PlayArt art;
        ReadTable(art, dir.Path(), t.sprites);
        SpriteFile sprite;
        std::vector<std::uint8_t> texture;
        std::string error;
        EXPECT_FALSE(larktool::DrawSprite(spec, dir.Path(), sprite, texture, error, &art, "s")) << t.sprites;
        EXPECT_NE(error.find(t.why), std::string::npos) << t.sprites << " gave " << error;
    }
}

TEST(PlayArt, GroundPicturesLayTheTerrainTilesWithoutLinesOrLabels) {
    kesto_test::TempDir dir;
    // A 2:1 diamond of one green; its corners clear.
    std::uint8_t pixels[16 * 8 * 4] = {};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (std::abs(x - 7.5) / 8 + std::abs(y - 3.5) / 4 > 1) continue;
            const std::uint8_t p[4] = {40, 160, 60, 255};
            std::memcpy(&pixels[(y * 16 + x) * 4], p, 4);
        }
    }
    ASSERT_NE(stbi_write_png((dir / "grass.png").c_str(), 16, 8, 4, pixels, 64), 0);
    larktool::PlayArt art;
    ReadTable(art, dir.Path(), "{}", R"({"grass": [{"picture": "pkg/grass.png"}]})");
    const Json::Value spec = Spec(R"({"label": "grass", "colour": "#ff00ff", "format": "rgba8888"})");
    std::vector<std::uint8_t> texture;
    std::string error;
    ASSERT_TRUE(larktool::DrawTerrainAtlas(spec, dir.Path(), texture, error, &art, "grass")) << error;
    for (int t = 0; t < game::kTerrainTilesPerKind; ++t) {
        const std::array<float, 8> p = game::TerrainAtlasCorners(t);
        // Across the middle row, where the placeholder draws its label, and
        // just past the left and right corners, every pixel is the picture's green (within
        // what the smooth scaling adds): no label ink, no placeholder colour.
        const int y = static_cast<int>(p[7]);
        for (int x = static_cast<int>(p[6]) - 1; x <= static_cast<int>(p[2]) + 1; ++x) {
            const Rgba c = PixelAt(texture, x, y);
            ASSERT_TRUE(std::abs(c.r - 40) <= 12 && std::abs(c.g - 160) <= 12 && std::abs(c.b - 60) <= 12 &&
                        c.a == 255)
                << "tile " << t << " at " << x << "," << y << ": " << c.r << " " << c.g << " " << c.b;
        }
    }
    // Another kind keeps its placeholder colour.
    ASSERT_TRUE(larktool::DrawTerrainAtlas(spec, dir.Path(), texture, error, &art, "sea")) << error;
    const std::array<float, 8> p = game::TerrainAtlasCorners(0);
    const Rgba c = PixelAt(texture, static_cast<int>(p[0]), static_cast<int>(p[1]) + 20);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.b, 255);
}

namespace {

// Pixel (x, y) of straight RGBA rows `width` wide.
Rgba RowPixel(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(PlayArt, PlatesSymbolsAndSvgPicturesDrawFramesWithoutLabels) {
    kesto_test::TempDir dir;
    // A red square drawn in the middle of a larger page: the picture is
    // trimmed to its drawing, which then fills its box.
    std::FILE* svg = std::fopen((dir / "square.svg").c_str(), "w");
    ASSERT_NE(svg, nullptr);
    std::fputs(R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">
      <rect x="150" y="150" width="100" height="100" fill="#ff0000"/></svg>)",
               svg);
    std::fclose(svg);
    const Json::Value spec = Spec(R"({"frames": [
      {"label": "plate", "width": 120, "height": 40, "colour": "#3060c0"},
      {"label": "coin", "width": 48, "height": 48, "shape": "ellipse", "colour": "#ffffff"},
      {"label": "picture", "width": 40, "height": 40, "colour": "#ffffff"},
      {"label": "button", "width": 100, "height": 100, "colour": "#30a030"},
      {"label": "boxed", "width": 100, "height": 60, "colour": "#30a030"}]})");
    larktool::PlayArt art;
    ReadTable(art, dir.Path(), R"({"s": {
      "0": {"plate": {}},
      "1": {"symbol": "coin"},
      "2": {"picture": "pkg/square.svg", "align": "centre"},
      "3": {"plate": {"colour": "#c03030"}, "symbol": "check", "colour": "#ffffff", "inset": 0.25},
      "4": {"plate": {"colour": "#c03030", "box": [0, 0, 100, 30], "panel": [[10, 36, 80, 20], [20, 10, 20, 10]],
                      "panelColour": "#20c020"}}}})");
    std::vector<std::vector<std::uint8_t>> frames(5);
    int width = 0, height = 0;
    std::string error;
    for (std::size_t f = 0; f < frames.size(); ++f)
        ASSERT_TRUE(larktool::DrawPlayFrame(spec, art, "s", f, width, height, frames[f], error)) << error;

    // The plate: the frame's own blue in its middle (the gradient within
    // reach), opaque, no white or black label across it.
    const Rgba middle = RowPixel(frames[0], 120, 60, 24);
    EXPECT_LT(std::abs(middle.r - 0x30), 40);
    EXPECT_LT(std::abs(middle.b - 0xc0), 40);
    EXPECT_EQ(middle.a, 255);
    for (int x = 12; x < 108; ++x) {
        const Rgba p = RowPixel(frames[0], 120, x, 24);
        ASSERT_FALSE(p.r > 200 && p.g > 200 && p.b > 200) << "white label ink at " << x;
    }
    // The coin: gold, not the frame's white; its corners clear.
    const Rgba gold = RowPixel(frames[1], 48, 10, 24);
    EXPECT_GT(gold.r, 180);
    EXPECT_LT(gold.b, 120);
    EXPECT_EQ(RowPixel(frames[1], 48, 0, 0).a, 0);
    // The SVG square fills the 40 x 40 frame.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{37, 37}, std::pair{20, 20}}) {
        const Rgba p = RowPixel(frames[2], 40, x, y);
        EXPECT_TRUE(p.r > 240 && p.g < 20 && p.a == 255)
            << x << "," << y << ": " << p.r << " " << p.g << " " << p.a;
    }
    // The button: its plate in the colour the entry gives, the white check
    // inside the inset, the plate alone near its rim.
    const Rgba rim = RowPixel(frames[3], 100, 12, 70);
    EXPECT_GT(rim.r, rim.g + 60);
    int white = 0;
    for (std::size_t i = 0; i < frames[3].size(); i += 4)
        white += frames[3][i] > 230 && frames[3][i + 1] > 230 && frames[3][i + 2] > 230;
    EXPECT_GT(white, 200);

    // A plate in a box of its frame, with panels inside and beside it, each
    // over the plate: red at the top, green below, clear between.
    const Rgba plate = RowPixel(frames[4], 100, 70, 15), panel = RowPixel(frames[4], 100, 50, 46),
               over = RowPixel(frames[4], 100, 30, 15), between = RowPixel(frames[4], 100, 50, 33);
    EXPECT_GT(plate.r, plate.g + 60);
    EXPECT_GT(panel.g, panel.r + 60);
    EXPECT_GT(over.g, over.r + 60);
    EXPECT_EQ(between.a, 0);

    // The placeholder of the plate's frame has its label: the drawn plate has none of its ink.
    SpriteFile plain;
    std::vector<std::uint8_t> texture;
    ASSERT_TRUE(larktool::DrawSprite(spec, dir.Path(), plain, texture, error)) << error;
    int labelInk = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const Rgba p = PixelAt(texture, plain.modules[0].x + x, plain.modules[0].y + y);
            labelInk += p.r > 230 && p.g > 230 && p.b > 230;
        }
    EXPECT_GT(labelInk, 30);
}

TEST(PlayArt, WalkingFiguresStepAndFaceTheWayTheyWalkAndWingsBeat) {
    const std::vector<std::vector<std::uint8_t>> frames = DrawnFrames(R"({"frames": [
      {"label": "a", "width": 60, "height": 100, "colour": "#ffffff"},
      {"label": "b", "width": 60, "height": 100, "colour": "#ffffff"},
      {"label": "c", "width": 60, "height": 100, "colour": "#ffffff"},
      {"label": "d", "width": 60, "height": 100, "colour": "#ffffff"},
      {"label": "e", "width": 40, "height": 30, "colour": "#ffffff"},
      {"label": "f", "width": 40, "height": 30, "colour": "#ffffff"},
      {"label": "g", "width": 160, "height": 40, "colour": "#ffffff"}]})",
                                                                      R"({"s": {
      "0": {"symbol": "figure villager walk0 1", "colour": "#c03030"},
      "1": {"symbol": "figure villager walk1 1", "colour": "#c03030"},
      "2": {"symbol": "figure villager walk0 2", "colour": "#c03030"},
      "3": {"symbol": "figure villager walk0 0", "colour": "#c03030"},
      "4": {"symbol": "butterfly_open", "colour": "#3060f0"},
      "5": {"symbol": "butterfly_closed", "colour": "#3060f0"},
      "6": {"symbol": "cloud_a"}}})");
    ASSERT_EQ(frames.size(), 7u);

    // It stands on the frame's lower edge, its tunic in the entry's colour,
    // the frame's corners clear.
    const Rgba tunic = RowPixel(frames[0], 60, 30, 60);
    EXPECT_GT(tunic.r, tunic.g + 60);
    EXPECT_EQ(tunic.a, 255);
    int feet = 0;
    for (int y = 90; y < 98; ++y)
        for (int x = 0; x < 60; ++x) feet += RowPixel(frames[0], 60, x, y).a > 200;
    EXPECT_GT(feet, 10);
    EXPECT_EQ(RowPixel(frames[0], 60, 1, 1).a, 0);
    // The two steps differ (the legs swing); going left is going right mirrored.
    int stepped = 0, unmirrored = 0, faceDiffers = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 60; ++x) {
            const Rgba a = RowPixel(frames[0], 60, x, y), b = RowPixel(frames[1], 60, x, y);
            const Rgba m = RowPixel(frames[2], 60, 59 - x, y), back = RowPixel(frames[3], 60, x, y);
            stepped += std::abs(a.a - b.a) > 128;
            unmirrored += std::abs(a.a - m.a) > 128 || std::abs(a.r - m.r) > 64;
            faceDiffers += y < 40 && (std::abs(a.r - back.r) > 64 || std::abs(a.g - back.g) > 64);
        }
    EXPECT_GT(stepped, 40);
    EXPECT_LT(unmirrored, 20);
    // Going up shows the back of the head, going down the face.
    EXPECT_GT(faceDiffers, 30);
    // A butterfly's wings, spread across its wide frame, close to a narrow stroke.
    int open = 0, closed = 0, blue = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgba o = RowPixel(frames[4], 40, x, y);
            open += o.a > 128;
            blue += o.a > 128 && o.b > o.r + 60;
            closed += RowPixel(frames[5], 40, x, y).a > 128;
        }
    EXPECT_GT(RowPixel(frames[4], 40, 6, 12).a, 128);
    EXPECT_GT(open, closed * 2);
    EXPECT_GT(blue, 100);
    // A cloud spans its wide frame: white puffs near both ends, clear corners.
    EXPECT_GT(RowPixel(frames[6], 160, 12, 25).a, 200);
    EXPECT_GT(RowPixel(frames[6], 160, 140, 25).a, 200);
    EXPECT_GT(RowPixel(frames[6], 160, 80, 18).g, 220);
    EXPECT_EQ(RowPixel(frames[6], 160, 1, 1).a, 0);
}

TEST(PlayArt, FrogsCatchAndLeapFacingEitherWayOverTheirPondsAndInsectsBeatTheirWings) {
    const std::vector<std::vector<std::uint8_t>> frames = DrawnFrames(R"({"frames": [
      {"label": "a", "width": 128, "height": 112, "colour": "#ffffff"},
      {"label": "b", "width": 128, "height": 112, "colour": "#ffffff"},
      {"label": "c", "width": 128, "height": 112, "colour": "#ffffff"},
      {"label": "d", "width": 128, "height": 112, "colour": "#ffffff"},
      {"label": "e", "width": 128, "height": 112, "colour": "#ffffff"},
      {"label": "f", "width": 40, "height": 32, "colour": "#ffffff"},
      {"label": "g", "width": 40, "height": 32, "colour": "#ffffff"},
      {"label": "h", "width": 256, "height": 160, "colour": "#ffffff"}]})",
                                                                      R"({"s": {
      "0": {"symbol": "frog_sit", "colour": "#48a848"},
      "1": {"symbol": "frog_tongue_c", "colour": "#48a848"},
      "2": {"symbol": "mirror frog_sit", "colour": "#48a848"},
      "3": {"symbol": "frog_crouch", "colour": "#48a848"},
      "4": {"symbol": "frog_leap", "colour": "#48a848"},
      "5": {"symbol": "bee_0"},
      "6": {"symbol": "bee_1"},
      "7": {"symbol": "pond_scene", "colour": "#c8a84a"}}})");
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_TRUE(larktool::IsSymbol("mirror frog_leap"));
    EXPECT_FALSE(larktool::IsSymbol("mirror frog_swim"));

    const auto opaque = [&](std::size_t f, int x, int y) { return RowPixel(frames[f], 128, x, y).a > 128; };
    const auto topRow = [&](std::size_t f) {
        for (int y = 0; y < 112; ++y)
            for (int x = 0; x < 128; ++x)
                if (opaque(f, x, y)) return y;
        return 112;
    };
    // A green frog sits on the frame's lower edge, the corners clear.
    const Rgba body = RowPixel(frames[0], 128, 64, 80);
    EXPECT_GT(body.g, body.r + 40);
    EXPECT_EQ(RowPixel(frames[0], 128, 1, 1).a, 0);
    int feet = 0, pink = 0, unmirrored = 0, leapMoved = 0;
    for (int x = 0; x < 128; ++x) feet += opaque(0, x, 104);
    EXPECT_GT(feet, 20);
    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 128; ++x) {
            // Catching, its tongue reaches out ahead, pink where sitting shows none.
            const Rgba t = RowPixel(frames[1], 128, x, y), s = RowPixel(frames[0], 128, x, y);
            pink += x > 96 && t.a > 128 && t.r > t.g + 60 && !(s.a > 128 && s.r > s.g + 60);
            const Rgba m = RowPixel(frames[2], 128, 127 - x, y);
            unmirrored += std::abs(s.a - m.a) > 128 || std::abs(s.g - m.g) > 64;
            leapMoved += opaque(4, x, y) != opaque(0, x, y);
        }
    EXPECT_GT(pink, 20);
    EXPECT_LT(unmirrored, 30);
    // Crouching to jump presses it down; in flight its shape changes all over.
    EXPECT_GT(topRow(3), topRow(0) + 4);
    EXPECT_GT(leapMoved, 1000);
    // A bee's wings beat: the two frames differ above its body.
    int beat = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x)
            beat += (RowPixel(frames[5], 40, x, y).a > 100) != (RowPixel(frames[6], 40, x, y).a > 100);
    EXPECT_GT(beat, 10);
    // The pond's backdrop spans its frame: sky above, the water in the entry's colour below,
    // and a dark sign where the play writes its help in white (4.5:1 at least).
    const Rgba sky = RowPixel(frames[7], 256, 16, 8), water = RowPixel(frames[7], 256, 128, 120);
    EXPECT_GT(sky.b, sky.r + 40);
    const auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    for (const int x : {64, 128, 192}) {
        const Rgba sign = RowPixel(frames[7], 256, x, 17);
        const double lum = 0.2126 * linear(sign.r) + 0.7152 * linear(sign.g) + 0.0722 * linear(sign.b);
        EXPECT_GE(1.05 / (lum + 0.05), 4.5) << "at x " << x;
    }
    EXPECT_GT(water.r, water.b + 40);
    EXPECT_EQ(RowPixel(frames[7], 256, 2, 150).a, 255);
}

TEST(PlayArt, WormsCrawlAndRiseOutOfTheirHolesFrameByFrameAndTheirEffectsFade) {
    EXPECT_TRUE(larktool::IsSymbol("earthworm_crawl 7"));
    EXPECT_TRUE(larktool::IsSymbol("mirror beetle_walk 3"));
    EXPECT_TRUE(larktool::IsSymbol("worm_meadow"));
    for (const char* wrong : {"earthworm_crawl 8", "earthworm_crawl", "earthworm_crawl x", "worm_meadow 1",
                              "earthworm_crawl -1", "earthworm_crawl 07 "})
        EXPECT_FALSE(larktool::IsSymbol(wrong)) << wrong;
    const std::vector<std::vector<std::uint8_t>> frames = DrawnFrames(R"({"frames": [
      {"label": "a", "width": 144, "height": 112, "colour": "#ffffff"},
      {"label": "b", "width": 144, "height": 112, "colour": "#ffffff"},
      {"label": "c", "width": 144, "height": 112, "colour": "#ffffff"},
      {"label": "d", "width": 144, "height": 112, "colour": "#ffffff"},
      {"label": "e", "width": 144, "height": 112, "colour": "#ffffff"},
      {"label": "f", "width": 144, "height": 112, "colour": "#ffffff"},
      {"label": "g", "width": 144, "height": 112, "colour": "#ffffff"},
      {"label": "h", "width": 96, "height": 64, "colour": "#ffffff"}]})",
                                                                      R"({"s": {
      "0": {"symbol": "earthworm_crawl 0", "colour": "#c04a40"},
      "1": {"symbol": "earthworm_crawl 4", "colour": "#c04a40"},
      "2": {"symbol": "earthworm_rise 0", "colour": "#c04a40"},
      "3": {"symbol": "earthworm_rise 7", "colour": "#c04a40"},
      "4": {"symbol": "beetle_walk 2", "colour": "#3a5a8a"},
      "5": {"symbol": "hit_puff 0"},
      "6": {"symbol": "hit_puff 5"},
      "7": {"symbol": "worm_meadow", "colour": "#6a9a48"}}})");
    ASSERT_EQ(frames.size(), 8u);
    const auto opaque = [&](std::size_t f, int x, int y) { return RowPixel(frames[f], 144, x, y).a > 128; };
    const auto count = [&](std::size_t f, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 144; ++x) n += opaque(f, x, y);
        return n;
    };
    // A crawling worm lies along the frame's lower part, in the entry's colour, the top clear;
    // the wave along it moves between frames.
    EXPECT_EQ(count(0, 0, 40), 0);
    EXPECT_GT(count(0, 80, 112), 600);
    int moved = 0, red = 0;
    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 144; ++x) {
            moved += opaque(0, x, y) != opaque(1, x, y);
            const Rgba p = RowPixel(frames[0], 144, x, y);
            red += p.a > 200 && p.r > p.g + 50 && p.r > p.b + 50;
        }
    EXPECT_GT(moved, 150);
    EXPECT_GT(red, 400);
    // Rising, it comes up out of its hole: little of it above the ground at first, tall at the end.
    EXPECT_LT(count(2, 0, 70), 60);
    EXPECT_GT(count(3, 0, 70), 600);
    // The beetle's shell takes its colour.
    const Rgba shell = RowPixel(frames[4], 144, 60, 80);
    EXPECT_GT(shell.b, shell.r + 40);
    // The puff fades as it spreads.
    int first = 0, last = 0;
    for (std::size_t i = 3; i < frames[5].size(); i += 4) {
        first += frames[5][i];
        last += frames[6][i];
    }
    EXPECT_LT(last * 2, first);
    // The meadow fills its frame: sky above, the grass in the entry's green below.
    const Rgba sky = RowPixel(frames[7], 96, 48, 2), grass = RowPixel(frames[7], 96, 40, 40);
    EXPECT_GT(sky.b, sky.r + 40);
    EXPECT_GT(grass.g, grass.r + 30);
    EXPECT_EQ(RowPixel(frames[7], 96, 0, 63).a, 255);
    EXPECT_EQ(RowPixel(frames[7], 96, 95, 0).a, 255);
}

TEST(PlayArt, UnusedFramesAreClearInThePlaySetAndOtherSpritesTakeATablesFrames) {
    kesto_test::TempDir dir;
    const Json::Value spec = Spec(R"({"frames": [{"label": "coin", "width": 20, "height": 20},
      {"label": "unused", "count": 2, "width": 8, "height": 8}, {"label": "spare", "width": 8, "height": 8}]})");
    const Json::Value large = Spec(R"({"frames": [{"label": "coin", "width": 40, "height": 40},
      {"label": "unused", "count": 2, "width": 16, "height": 16}, {"label": "spare", "width": 16, "height": 16}]})");
    larktool::PlayArt art;
    ReadTable(art, dir.Path(), R"({"s": {"0": {"symbol": "coin"}}, "s_2048": "s"})");
    std::string error;
    for (const auto& [description, name] : {std::pair{&spec, "s"}, std::pair{&large, "s_2048"}}) {
        SpriteFile played, plain;
        std::vector<std::uint8_t> texture, plainTexture;
        ASSERT_TRUE(larktool::DrawSprite(*description, dir.Path(), played, texture, error, &art, name))
            << error;
        ASSERT_TRUE(larktool::DrawSprite(*description, dir.Path(), plain, plainTexture, error)) << error;
        for (std::size_t f = 1; f < 4; ++f) {
            int inked = 0, plainInked = 0;
            for (int y = 0; y < played.modules[f].height; ++y)
                for (int x = 0; x < played.modules[f].width; ++x) {
                    inked += PixelAt(texture, played.modules[f].x + x, played.modules[f].y + y).a != 0;
                    plainInked +=
                        PixelAt(plainTexture, plain.modules[f].x + x, plain.modules[f].y + y).a != 0;
                }
            EXPECT_EQ(inked, 0) << name << " frame " << f;
            EXPECT_GT(plainInked, 0) << "the test set keeps frame " << f;
        }
        // Frame 0 is the coin at the sprite's own size.
        const SpriteFile::Module& m = played.modules[0];
        EXPECT_GT(PixelAt(texture, m.x + m.width / 2, m.y + m.height / 4).r, 180) << name;
        larktool::SpriteCoverage coverage;
        ASSERT_TRUE(larktool::CountSpriteArt(*description, art, name, coverage, error)) << error;
        EXPECT_EQ(coverage.frames, 4u);
        EXPECT_EQ(coverage.drawn, 1u);
        EXPECT_EQ(coverage.unused, 3u);
        EXPECT_TRUE(coverage.placeholders.empty());
    }
}

TEST(PlayArt, CountsEachFrameByHowThePlaySetDrawsIt) {
    kesto_test::TempDir dir;
    WriteHalves(dir / "halves.png");
    const Json::Value spec = Spec(R"({"frames": [{"label": "a", "count": 6, "width": 16, "height": 16},
      {"image": "halves.png"}, {"label": "unused", "width": 2, "height": 2}],
      "animations": [{"label": "walk", "count": 3, "width": 16, "height": 16}]})");
    larktool::PlayArt art;
    ReadTable(art, dir.Path(), R"({"s": {"0-1": {"picture": "pkg/halves.png"},
      "2": {"plate": {}, "picture": "pkg/halves.png"}, "3": {"plate": {}}, "9": {"symbol": "star"}}})");
    larktool::SpriteCoverage c;
    std::string error;
    ASSERT_TRUE(larktool::CountSpriteArt(spec, art, "s", c, error)) << error;
    EXPECT_EQ(c.frames, 11u);
    EXPECT_EQ(c.pictures, 3u);
    EXPECT_EQ(c.drawn, 2u);
    EXPECT_EQ(c.images, 1u);
    EXPECT_EQ(c.unused, 1u);
    EXPECT_EQ(c.placeholders, (std::vector<std::size_t>{4, 5, 8, 10}));
    EXPECT_EQ(c.packages, (std::set<std::string>{"pkg"}));
    // Without a table entry, every frame but the picture file is a placeholder.
    ASSERT_TRUE(larktool::CountSpriteArt(spec, art, "other", c, error)) << error;
    EXPECT_EQ(c.placeholders.size(), 9u);
    // A table entry past the sprite's frames is refused.
    larktool::PlayArt past;
    ReadTable(past, dir.Path(), R"({"s": {"11": {"plate": {}}}})");
    EXPECT_FALSE(larktool::CountSpriteArt(spec, past, "s", c, error));
    EXPECT_NE(error.find("frame 11 of 11"), std::string::npos) << error;
    // A sprite that takes another's frames leaves out those past its own.
    larktool::PlayArt borrowed;
    ReadTable(borrowed, dir.Path(),
              R"({"s": {"0-1": {"symbol": "star"}, "10": {"symbol": "star"}}, "t": "s"})");
    const Json::Value small = Spec(R"({"frames": [{"label": "a", "count": 2, "width": 16, "height": 16}]})");
    ASSERT_TRUE(larktool::CountSpriteArt(small, borrowed, "t", c, error)) << error;
    EXPECT_EQ(c.drawn, 2u);
    EXPECT_TRUE(c.placeholders.empty());
    EXPECT_FALSE(larktool::CountSpriteArt(small, borrowed, "s", c, error));
    // One that takes them with entries of its own: its own replace theirs.
    larktool::PlayArt mixed;
    ReadTable(
        mixed, dir.Path(),
        R"({"s": {"0-1": {"symbol": "star"}}, "t": {"like": "s", "1": {"picture": "pkg/halves.png"}}})");
    ASSERT_TRUE(larktool::CountSpriteArt(small, mixed, "t", c, error)) << error;
    EXPECT_EQ(c.drawn, 1u);
    EXPECT_EQ(c.pictures, 1u);
    SpriteFile sprite;
    std::vector<std::uint8_t> texture;
    EXPECT_TRUE(larktool::DrawSprite(small, dir.Path(), sprite, texture, error, &borrowed, "t")) << error;
}

TEST(PlayArt, TheUnlabelledTestSetLeavesOutOnlyTheLabelsThePlaySetReplaces) {
    kesto_test::TempDir dir;
    const Json::Value spec =
        Spec(R"({"frames": [{"label": "drawn", "width": 60, "height": 30, "colour": "#202060"},
      {"label": "kept", "width": 60, "height": 30, "colour": "#202060"},
      {"label": "unused", "width": 60, "height": 30, "colour": "#202060"}]})");
    larktool::PlayArt art;
    ReadTable(art, dir.Path(), R"({"s": {"0": {"symbol": "coin", "size": [20, 20]}}})");
    SpriteFile plain, bare;
    std::vector<std::uint8_t> plainTexture, bareTexture;
    std::string error;
    ASSERT_TRUE(larktool::DrawSprite(spec, dir.Path(), plain, plainTexture, error)) << error;
    ASSERT_TRUE(larktool::DrawSprite(spec, dir.Path(), bare, bareTexture, error, &art, "s",
                                     larktool::ArtUse::kUnlabelled))
        << error;
    for (std::size_t f = 0; f < 3; ++f) {
        // The placeholder's own size (not the size the table gives), its fill
        // everywhere the label was: white ink only in the test set.
        ASSERT_EQ(bare.modules[f].width, plain.modules[f].width);
        ASSERT_EQ(bare.modules[f].height, plain.modules[f].height);
        int plainInk = 0, bareInk = 0, differ = 0, inkOnly = 0;
        for (int y = 0; y < plain.modules[f].height; ++y)
            for (int x = 0; x < plain.modules[f].width; ++x) {
                const Rgba a = PixelAt(plainTexture, plain.modules[f].x + x, plain.modules[f].y + y);
                const Rgba b = PixelAt(bareTexture, bare.modules[f].x + x, bare.modules[f].y + y);
                plainInk += a.r > 200 && a.g > 200;
                bareInk += b.r > 200 && b.g > 200;
                const bool differs = a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
                differ += differs;
                inkOnly += differs && a.r > b.r && a.g > b.g;  // the white label over the dark fill
            }
        EXPECT_GT(plainInk, 20) << f;
        if (f == 1) {
            EXPECT_EQ(differ, 0) << "a frame the play set leaves a placeholder keeps its label";
        } else {
            EXPECT_EQ(bareInk, 0) << f;
            EXPECT_GE(differ, plainInk) << f;
            EXPECT_EQ(inkOnly, differ) << f;
        }
    }
}

namespace {

// The mean of straight RGBA rows `width` wide over the box (x, y, w, h).
std::array<double, 4> MeanOf(const std::vector<std::uint8_t>& rgba, int width, int x, int y, int w, int h) {
    std::array<double, 4> sum = {0, 0, 0, 0};
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            const Rgba c = RowPixel(rgba, width, i, j);
            sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
        }
    }
    for (double& v : sum) v /= w * h;
    return sum;
}

// A sheet of `columns` x 1 cells of 8 x 8, cell k filled with colours[k];
// beside it, as "_pc.png", its player-colour mask: lit on the right half of
// every cell.
void WriteSheet(const std::string& path, const std::vector<std::array<std::uint8_t, 3>>& colours) {
    const int w = 8 * static_cast<int>(colours.size()), h = 8;
    std::vector<std::uint8_t> pixels(std::size_t(w * h * 4)), mask(std::size_t(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[std::size_t((y * w + x) * 4)];
            std::memcpy(p, colours[std::size_t(x / 8)].data(), 3);
            p[3] = 255;
            std::uint8_t* m = &mask[std::size_t((y * w + x) * 4)];
            m[0] = m[1] = m[2] = x % 8 >= 4 ? 255 : 0;
            m[3] = 255;
        }
    }
    ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4), 0);
    const std::string pc = path.substr(0, path.size() - 4) + "_pc.png";
    ASSERT_NE(stbi_write_png(pc.c_str(), w, h, 4, mask.data(), w * 4), 0);
}

}  // namespace

TEST(PlayArt, SheetCellsPlayerColoursTilesAndTitlesDrawTheirPartOfTheFrame) {
    kesto_test::TempDir dir;
    // Three cells: red, a light grey (where a source leaves its player colour), blue.
    WriteSheet(dir / "sheet.png", {{{220, 40, 40}}, {{200, 200, 200}}, {{40, 40, 220}}});
    const Json::Value frames = Spec(R"({"frames": [{"count": 7, "width": 32, "height": 32}]})");
    larktool::PlayArt table;
    ReadTable(table, dir.Path(), R"({"s": {
      "0": {"picture": "pkg/sheet.png", "sheet": [3, 1, 0]},
      "1": {"picture": "pkg/sheet.png", "sheet": [3, 1, 1], "playerColour": "#30a040"},
      "2": {"picture": "pkg/sheet.png", "sheet": [3, 1, 2]},
      "3": {"picture": "pkg/sheet.png", "crop": [0, 0, 16, 8], "tile": true, "scale": 0.5},
      "4": {"plate": {"colour": "#204060"}, "title": {"text": "Ab", "colour": "#ffe080", "box": [0, 8, 32, 16]}},
      "5": {"picture": "pkg/sheet.png", "sheet": [3, 1, 0], "light": 0.5},
      "6": {"picture": "pkg/sheet.png", "crop": [16, 0, 8, 8], "tile": true, "clip": "diamond"}}})");
    std::vector<std::vector<std::uint8_t>> drawn(7);
    for (std::size_t f = 0; f < drawn.size(); ++f) {
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(larktool::DrawPlayFrame(frames, table, "s", f, width, height, drawn[f], error)) << error;
        ASSERT_EQ(width * height, 32 * 32);
    }
    // Each cell fills its frame (32 x 32 from 8 x 8); away from the cell's
    // middle, where the scaling blends its halves, the halves show.
    const auto left = [&](std::size_t f) { return MeanOf(drawn[f], 32, 2, 4, 10, 24); };
    const auto right = [&](std::size_t f) { return MeanOf(drawn[f], 32, 20, 4, 10, 24); };
    EXPECT_GT(left(0)[0], 190);
    EXPECT_LT(left(0)[2], 70);
    // Clipped to a diamond: the blue inside it, its corners clear.
    EXPECT_GT(MeanOf(drawn[6], 32, 12, 12, 8, 8)[2], 190);
    for (const auto& corner : {std::array<int, 2>{0, 0}, {26, 0}, {0, 26}, {26, 26}})
        EXPECT_LT(MeanOf(drawn[6], 32, corner[0], corner[1], 6, 6)[3], 8) << corner[0] << "," << corner[1];
    // Half the light: the red at half its value.
    EXPECT_NEAR(left(5)[0], 110, 8);
    EXPECT_NEAR(left(5)[3], 255, 1);
    EXPECT_GT(right(2)[2], 190);
    EXPECT_LT(right(2)[0], 70);
    // The player colour only where the mask is lit: the grey stays on the
    // left, the right is green, shaded by the grey's lightness, neither
    // grey nor magenta.
    const std::array<double, 4> grey = left(1), tinted = right(1);
    EXPECT_NEAR(grey[0], 200, 8);
    EXPECT_NEAR(grey[1], 200, 8);
    EXPECT_GT(tinted[1], tinted[0] + 60);
    EXPECT_GT(tinted[1], tinted[2] + 60);
    EXPECT_NEAR(tinted[3], 255, 1);
    // Tiled at half size: the red and grey cells repeat every 8 pixels
    // across the whole frame, 4 each, never enlarged to fill it.
    EXPECT_NEAR(MeanOf(drawn[3], 32, 0, 0, 32, 32)[3], 255, 1);
    for (int x = 0; x < 32; x += 8) {
        const std::array<double, 4> redCell = MeanOf(drawn[3], 32, x + 1, 2, 2, 28),
                                    greyCell = MeanOf(drawn[3], 32, x + 5, 2, 2, 28);
        EXPECT_GT(redCell[0], 190) << x;
        EXPECT_LT(redCell[2], 70) << x;
        EXPECT_NEAR(greyCell[2], 200, 12) << x;
    }
    // The title: light letters over the plate inside its box, nothing of them above or below it.
    int light = 0, outside = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 4; x < 28; ++x) {
            const Rgba c = RowPixel(drawn[4], 32, x, y);
            const bool letter = c.r > 200 && c.g > 150;
            (y >= 8 && y < 24 ? light : outside) += letter ? 1 : 0;
        }
    }
    EXPECT_GT(light, 20);
    EXPECT_EQ(outside, 0);

    // What the table cannot use: a cell past the sheet, a sheet that does
    // not divide, a mask missing or of another size.
    dir.Put("odd.png", "");
    WriteHalves(dir / "halves.png");
    const struct {
        const char* sprites;
        const char* why;
    } bad[] = {
        {R"({"s": {"0": {"picture": "pkg/sheet.png", "sheet": [3, 1, 3]}}})", "a frame of the sheet"},
        {R"({"s": {"0": {"picture": "pkg/sheet.png", "sheet": [3, 1, 0], "crop": [0, 0, 2, 2]}}})",
         "give one"},
        {R"({"s": {"0": {"picture": "pkg/sheet.png", "sheet": [5, 1, 0]}}})", "does not divide"},
        {R"({"s": {"0": {"picture": "pkg/halves.png", "playerColour": "#ff0000"}}})", "halves_pc.png"},
        {R"({"s": {"0": {"picture": "pkg/sheet.png", "tile": true, "anchor": [1, 1]}}})", "no anchor"},
        {R"({"s": {"0": {"title": {"text": ""}}}})", "1 to 64 bytes"},
        {R"({"s": {"0": {"picture": "pkg/sheet.png", "light": 5}}})", "0.25 to 4"},
        {R"({"s": {"0": {"picture": "pkg/sheet.png", "clip": "star"}}})", "diamond or ellipse"},
        {R"({"s": {"0": {"symbol": "star", "playerColour": "#ff0000"}}})", "needs a picture"},
    };
    const Json::Value spec = Spec(R"({"frames": [{"width": 16, "height": 16}]})");
    for (const auto& t : bad) {
        larktool::PlayArt art;
        std::string error;
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        const bool read = art.Read(
            Spec(R"({"packages": {"pkg": ")" + dir.Path() + R"("}, "sprites": )" + t.sprites + "}"), error);
        EXPECT_FALSE(read && larktool::DrawPlayFrame(spec, art, "s", 0, width, height, rgba, error))
            << t.sprites;
        EXPECT_NE(error.find(t.why), std::string::npos) << t.sprites << " gave " << error;
    }
}

TEST(PlayArt, GroundTexturesCoverTheCellsSeamlesslyLaidSideBySideOrMirrored) {
    kesto_test::TempDir dir;
    // Two textures of 8 x 8 with a gradient each way, so a seam or a mirror
    // that does not match would show as a jump in colour.
    for (const char* name : {"a.png", "b.png"}) {
        std::uint8_t pixels[8 * 8 * 4];
        for (int i = 0; i < 64; ++i) {
            const bool second = name[0] == 'b';
            const std::uint8_t p[4] = {std::uint8_t(30 + 25 * (i % 8)), std::uint8_t(second ? 40 : 200),
                                       std::uint8_t(30 + 25 * (i / 8)), 255};
            std::memcpy(&pixels[i * 4], p, 4);
        }
        ASSERT_NE(stbi_write_png((dir / name).c_str(), 8, 8, 4, pixels, 32), 0);
    }
    larktool::PlayArt art;
    ReadTable(
        art, dir.Path(), "{}",
        R"({"grass": [{"picture": "pkg/a.png", "tile": true}, {"picture": "pkg/b.png", "tile": true}]})");
    const Json::Value spec = Spec(R"({"label": "grass", "colour": "#ff00ff", "format": "rgba8888"})");
    std::vector<std::uint8_t> texture;
    std::string error;
    ASSERT_TRUE(larktool::DrawTerrainAtlas(spec, dir.Path(), texture, error, &art, "grass")) << error;
    const auto at = [&](int t, double fx, double fy) {
        // A point of tile t by its share across (0 left corner, 1 right) and down.
        // The mean of the 3 x 3 texels around it.
        const std::array<float, 8> p = game::TerrainAtlasCorners(t);
        const int x = static_cast<int>(std::lround(p[6] + fx * (p[2] - p[6]))),
                  y = static_cast<int>(std::lround(p[1] + fy * (p[5] - p[1])));
        Rgba sum = {0, 0, 0, 0};
        for (int j = -1; j <= 1; ++j) {
            for (int i = -1; i <= 1; ++i) {
                const Rgba c = PixelAt(texture, x + i, y + j);
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
            }
        }
        return Rgba{sum.r / 9, sum.g / 9, sum.b / 9, sum.a / 9};
    };
    const auto near = [](const Rgba& a, const Rgba& b) {
        return std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24;
    };
    int patches = 0;
    for (int t = 0; t < game::kTerrainTilesPerKind; ++t) {
        for (double d = 0.06; d < 0.45; d += 0.05) {
            // Along the top-right edge (which meets the next cell's bottom-left
            // edge) and its mirror images across the cell: the same ground.
            const Rgba edge = at(t, 0.5 + d, d), across = at(t, 0.5 - d, d), below = at(t, 0.5 + d, 1 - d),
                       next = at(t, d, 0.5 + d);
            EXPECT_TRUE(near(edge, across) && near(edge, below) && near(edge, next))
                << "tile " << t << " at " << d << ": " << edge.r << "," << edge.g << "," << edge.b << " / "
                << across.r << "," << across.g << "," << below.g << "," << next.g;
            ASSERT_GE(edge.a, 250);
        }
    }
    // The second texture shows in patches, not everywhere, nowhere the placeholder's magenta.
    int samples = 0;
    for (double fy = 0.3; fy <= 0.7; fy += 0.04) {
        for (double fx = 0.3; fx <= 0.7; fx += 0.04, ++samples) {
            const Rgba c = at(5, fx, fy);
            ASSERT_FALSE(c.r > 240 && c.b > 240 && c.g < 20);
            patches += c.g < 120 ? 1 : 0;
        }
    }
    EXPECT_GT(patches, 0);
    EXPECT_LT(patches, samples);
    // Inside, each tile is its own mix: two tiles differ over much of their middle.
    int differing = 0;
    for (double fy = 0.3; fy <= 0.7; fy += 0.04) {
        for (double fx = 0.3; fx <= 0.7; fx += 0.04) differing += near(at(5, fx, fy), at(6, fx, fy)) ? 0 : 1;
    }
    EXPECT_GT(differing, samples / 4);
}

// The shipped play set's frames that a screen shows whole: what they leave
// clear, or too small to stretch, a real screen shows as the clear colour.
TEST(PlayArt, TheShippedFullScreenFramesPaintTheScreenToItsEdges) {
    std::string error;
    Json::Value table;
    ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("art/playart.json"), table, error)) << error;
    larktool::PlayArt art;
    ASSERT_TRUE(art.Read(table, error)) << error;
    struct Case {
        const char* sprite;
        std::size_t frame;
        const char* what;
    };
    // The full-screen windows' backgrounds (my stuff, its collections and
    // trophies, an item's info, a trade), which hide the town: opaque to
    // their corners. The prize levels' stages, which the zoom keeps on their
    // marker at the screen's middle: as deep below it as high above it, so
    // what covers the top half covers the bottom half too. The rewards'
    // backdrop, stretched over the screen: at most 4 times on a 960-wide
    // screen, so the filter's fade at its edges stays within 2 pixels, and
    // without rings.
    for (const Case& c : std::initializer_list<Case>{{"inventory_ui", 0, "corners"},
                                                     {"inventory_ui", 51, "corners"},
                                                     {"inventory_ui", 446, "corners"},
                                                     {"level1", 0, "depth"},
                                                     {"level2", 0, "depth"},
                                                     {"level3", 0, "depth"},
                                                     {"hud_ui", 131, "stretch"}}) {
        SCOPED_TRACE(std::string(c.sprite) + " " + std::to_string(c.frame));
        Json::Value spec;
        ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath(std::string("sprites/") + c.sprite + ".json"),
                                           spec, error))
            << error;
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(larktool::DrawPlayFrame(spec, art, c.sprite, c.frame, width, height, rgba, error))
            << error;
        int clear = 0;
        for (std::size_t i = 3; i < rgba.size(); i += 4) clear += rgba[i] != 255;
        EXPECT_EQ(clear, 0) << "pixels not opaque";
        if (std::string(c.what) == "depth") {
            const int markerY = spec["animations"][0]["markers"][0]["y"].asInt();
            EXPECT_GE(height - markerY, markerY) << height << " rows, the marker at " << markerY;
        }
        if (std::string(c.what) == "stretch") {
            EXPECT_GE(width * 4, 960) << width;
            // Its gradient kept in 4 bits a channel: each 4 x 4 tile's mean
            // stays within 4 of 255 of the drawn one (dithered: no rings of
            // flat colour, which a rounded smooth gradient shows, off by up
            // to half a step, 8).
            int worst = 0;
            for (int ty = 0; ty + 4 <= height; ty += 4) {
                for (int tx = 0; tx + 4 <= width; tx += 4) {
                    for (int k = 0; k < 3; ++k) {
                        int drawn = 0, kept = 0;
                        for (int y = ty; y < ty + 4; ++y) {
                            for (int x = tx; x < tx + 4; ++x) {
                                const int v =
                                    rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + k];
                                drawn += v;
                                kept += (v * 15 + 127) / 255 * 17;
                            }
                        }
                        worst = std::max(worst, std::abs(kept - drawn));
                    }
                }
            }
            EXPECT_LE(worst, 4 * 16) << "a tile's mean off by " << worst / 16.0;
        }
    }
}
