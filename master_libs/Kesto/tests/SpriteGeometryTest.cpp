#include <gtest/gtest.h>

#include <cstdint>

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/Pellis/SpriteTables.h"

namespace {

using kesto::core::Rectf;
using kesto::Pellis::SpriteFile;
using kesto::Pellis::SpriteTables;
using namespace kesto::Pellis;

void ExpectRect(const Rectf& r, float x0, float y0, float x1, float y1) {
    EXPECT_FLOAT_EQ(r.min.x, x0);
    EXPECT_FLOAT_EQ(r.min.y, y0);
    EXPECT_FLOAT_EQ(r.max.x, x1);
    EXPECT_FLOAT_EQ(r.max.y, y1);
}

// Modules: 0 is 30 x 40, 1 is 10 x 6, 2 a marker.
// Frame 0: module 0 at (-10, -20).
// Frame 1: module 1 at (0, -30) and (12, -50): everything above the origin.
// Frame 2: no entries.
// Frame 3: frame 0 at (100, 0) with FLIP_X, module 1 turned at (0, 0),
//          markers at (3, 4) and (5, 6), an entry naming no module.
// Animation 0: frame 0 at (5, 0); frame 0 with FLIP_X at (3, 0).
void MakeSprite(SpriteTables& sprite) {
    SpriteFile file;
    file.modules = {{0, 0, 0, 30, 40}, {0, 0, 0, 10, 6}, {kMarkerModuleType, 0, 0, 0, 0}};
    file.frameModules = {
        // frame 0
        {0, -10, -20, 0},
        // frame 1
        {1, 0, -30, 0},
        {1, 12, -50, 0},
        // frame 3
        {0, 100, 0, FRAME_REF | FLIP_X},
        {1, 0, 0, ROT_90},
        {2, 3, 4, 0},
        {2, 5, 6, 0},
        {77, 1000, 1000, 0},
    };
    file.frames = {{1, 0, 0}, {2, 1, 0}, {0, 0, 0}, {5, 3, 0}};
    file.aframes = {{0, 1, 5, 0, 0}, {0, 1, 3, 0, FLIP_X}};
    file.animations = {{2, 0}};
    ASSERT_TRUE(sprite.SetTables(file));
}

TEST(SpriteGeometry, FrameRectangles) {
    SpriteTables sprite;
    MakeSprite(sprite);
    Rectf r;
    EXPECT_EQ(sprite.GetFrameRect(r, 0, 0, 0, 0, 0, 0), 0);
    ExpectRect(r, -10, -20, 20, 20);
    sprite.GetFrameRect(r, 0, 0, 0, FLIP_X, 0, 0);
    ExpectRect(r, -20, -20, 10, 20);
    sprite.GetFrameRect(r, 0, 0, 0, FLIP_Y, 0, 0);
    ExpectRect(r, -10, -20, 20, 20);
    // Position and anchor enter once.
    sprite.GetFrameRect(r, 0, 50, 60, 0, 5, 10);
    ExpectRect(r, 35, 30, 65, 70);
    EXPECT_NE(sprite.GetFrameRect(r, 0, 0, 0, ROT_90, 0, 0), 0);

    // Modules above the origin: the bottom is the largest y1, not 0.
    sprite.GetFrameRect(r, 1, 0, 0, 0, 0, 0);
    ExpectRect(r, 0, -50, 22, -24);

    // No entries: an inverted rectangle.
    sprite.GetFrameRect(r, 2, 0, 0, 0, 0, 0);
    EXPECT_GT(r.min.x, r.max.x);
    EXPECT_GT(r.min.y, r.max.y);

    // Nested frame mirrored and moved, a turned module, markers of zero size;
    // the entry naming no module has no extent.
    sprite.GetFrameRect(r, 3, 0, 0, 0, 0, 0);
    ExpectRect(r, 0, -20, 110, 20);

    // An unknown frame leaves the output as it was.
    r.Set(1, 2, 3, 4);
    EXPECT_EQ(sprite.GetFrameRect(r, 4, 0, 0, ROT_90, 0, 0), 0);
    ExpectRect(r, 1, 2, 3, 4);
}

TEST(SpriteGeometry, FrameModuleRectangles) {
    SpriteTables sprite;
    MakeSprite(sprite);
    Rectf r;
    // Nested frame 0 with FLIP_X, moved by (100, 0).
    EXPECT_EQ(sprite.GetFModuleRect(r, 3, 0, 1, 2, 0, 0, 0), 0);
    ExpectRect(r, 81, -18, 111, 22);
    // The caller's ROT_90 combines into the nested frame's flags.
    EXPECT_NE(sprite.GetFModuleRect(r, 3, 0, 0, 0, ROT_90, 0, 0), 0);
    // A turned module swaps width and height; the caller's flips do not mirror it.
    EXPECT_NE(sprite.GetFModuleRect(r, 3, 1, 7, 8, FLIP_X, 99, 99), 0);
    ExpectRect(r, 7, 8, 13, 18);
    EXPECT_EQ(sprite.GetFModuleRect(r, 3, 2, 0, 0, 0, 0, 0), 0);
    ExpectRect(r, 3, 4, 3, 4);
    r.Set(1, 2, 3, 4);
    EXPECT_EQ(sprite.GetFModuleRect(r, 3, 5, 0, 0, 0, 0, 0), 0);
    ExpectRect(r, 1, 2, 3, 4);
}

TEST(SpriteGeometry, AnimationFrameRectangles) {
    SpriteTables sprite;
    MakeSprite(sprite);
    Rectf r;
    sprite.GetAFrameRect(r, 0, 0, 0, 0, 0, 0, 0);
    ExpectRect(r, -5, -20, 25, 20);
    // The caller's FLIP_X adds the offset to the anchor and mirrors the frame.
    sprite.GetAFrameRect(r, 0, 0, 0, 0, FLIP_X, 0, 0);
    ExpectRect(r, -25, -20, 5, 20);
    // The animation frame's FLIP_X and the caller's cancel.
    sprite.GetAFrameRect(r, 0, 1, 0, 0, FLIP_X, 0, 0);
    ExpectRect(r, -13, -20, 17, 20);
    r.Set(1, 2, 3, 4);
    sprite.GetAFrameRect(r, 0, 2, 0, 0, 0, 0, 0);
    sprite.GetAFrameRect(r, 1, 0, 0, 0, 0, 0, 0);
    ExpectRect(r, 1, 2, 3, 4);
}

TEST(SpriteGeometry, AnimationFrameFlagsExtendTheFrameIndex) {
    // Frames 0 to 299: frame f places module 0 at (f, 0).
    SpriteFile file;
    file.modules = {{0, 0, 0, 2, 2}};
    for (uint16_t f = 0; f < 300; ++f) {
        file.frameModules.push_back({0, static_cast<int16_t>(f), 0, 0});
        file.frames.push_back({1, f, 0});
    }
    file.aframes = {{4, 0, 0, 0, 0x40}, {4, 0, 0, 0, 0x80}};
    file.animations = {{2, 0}};
    SpriteTables sprite;
    ASSERT_TRUE(sprite.SetTables(file));
    Rectf r;
    sprite.GetAFrameRect(r, 0, 0, 0, 0, 0, 0, 0);
    ExpectRect(r, 260, 0, 262, 2);
    // Frame 516 does not exist: the output stays.
    r.Set(0, 0, 0, 0);
    sprite.GetAFrameRect(r, 0, 1, 0, 0, 0, 0, 0);
    ExpectRect(r, 0, 0, 0, 0);
}

TEST(SpriteGeometry, ModuleBoundsAndMarkers) {
    SpriteTables sprite;
    MakeSprite(sprite);
    ExpectRect(sprite.GetFrameModuleBounds(0), -10, -20, 20, 20);
    ExpectRect(sprite.GetFrameModuleBounds(1), 0, -50, 22, -24);
    ExpectRect(sprite.GetFrameModuleBounds(2), 0, 0, 0, 0);
    // Flags ignored (the turned module keeps 10 x 6); the nested frame adds nothing.
    ExpectRect(sprite.GetFrameModuleBounds(3), 0, 0, 10, 6);

    EXPECT_EQ(sprite.GetFrameMarkerCount(2), 0);
    EXPECT_EQ(sprite.GetFrameMarkerCount(3), 2);
    float x = -1, y = -1;
    ASSERT_TRUE(sprite.GetFrameMarkerPos(3, 1, x, y));
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(y, 6);
    x = y = -1;
    EXPECT_FALSE(sprite.GetFrameMarkerPos(3, 2, x, y));
    EXPECT_FALSE(sprite.GetFrameMarkerPos(3, -1, x, y));
    EXPECT_FLOAT_EQ(x, -1);
    EXPECT_FLOAT_EQ(y, -1);
}

TEST(SpriteGeometry, AnimationFrameFlipAndModuleFitting) {
    SpriteTables sprite;
    MakeSprite(sprite);
    Rectf r(2, 0, 6, 4);
    sprite.ApplyAFrameFlip(r, 0, 1);
    ExpectRect(r, -3, 0, 1, 4);
    r.Set(2, 0, 6, 4);
    sprite.ApplyAFrameFlip(r, 0, 0);
    ExpectRect(r, 7, 0, 11, 4);
    sprite.ApplyAFrameFlip(r, -1, 0);
    ExpectRect(r, 7, 0, 11, 4);

    sprite.SetFrameModulesRect(Rectf(0, 0, 64, 32), 1);
    EXPECT_FLOAT_EQ(sprite.GetModule(1).width, 64);
    EXPECT_FLOAT_EQ(sprite.GetModule(1).height, 32);
    EXPECT_FLOAT_EQ(sprite.GetModule(0).width, 30);
    ExpectRect(sprite.GetFrameModuleBounds(1), 0, -50, 76, 2);
}

}  // namespace
