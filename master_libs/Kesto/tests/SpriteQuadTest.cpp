/*
 * Builds quads from one 20 x 10 module and compares vertices and texture coordinates with values
 * worked out by hand. Module supplies the texels and Params the texture scale, to which the tests
 * add flags, a clip, a scale or a rotation before calling BuildSpriteQuad. For a plain quad the
 * vertices run top left, top right, bottom left, bottom right. For clipping, TexelAt serves as an
 * independent reference computed from the uncut quad. BuildSpriteQuad returns false when clipping
 * leaves nothing of the quad.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "master_libs/Kesto/Pellis/SpriteQuad.h"
#include "master_libs/Kesto/Pellis/SpriteTypes.h"

namespace {

using kesto::core::Rectf;
using kesto::core::Vector2f;
using kesto::core::Vector3f;
using namespace kesto::Pellis;

// A 20 x 10 module at texel (40, 8) of a 128 x 64 texture.
ModuleInfo Module() {
    ModuleInfo m;
    m.x = 40;
    m.y = 8;
    m.width = 20;
    m.height = 10;
    return m;
}

SpriteQuadParams Params() {
    SpriteQuadParams p;
    // Turns texels into texture coordinates: texel 40 becomes 40 / 128 = 0.3125.
    p.texelScaleU = 1.0f / 128;
    p.texelScaleV = 1.0f / 64;
    return p;
}

void ExpectPositions(const SpriteQuad& q, std::initializer_list<Vector2f> expected) {
    int i = 0;
    for (const Vector2f& e : expected) {
        EXPECT_NEAR(q.positions[i].x, e.x, 1e-4) << "vertex " << i;
        EXPECT_NEAR(q.positions[i].y, e.y, 1e-4) << "vertex " << i;
        ++i;
    }
}

TEST(SpriteQuad, PlainModulePositionsAndTextureCoordinates) {
    SpriteQuad q;
    ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, 0, Params(), q));
    ExpectPositions(q, {{100, 50}, {120, 50}, {100, 60}, {120, 60}});
    EXPECT_FLOAT_EQ(q.positions[0].z, 0);
    EXPECT_FLOAT_EQ(q.positions[0].w, 0);
    const Vector2f uv[4] = {{0.3125f, 0.125f}, {0.46875f, 0.125f}, {0.3125f, 0.28125f}, {0.46875f, 0.28125f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.texCoords[i].x, uv[i].x);
        EXPECT_FLOAT_EQ(q.texCoords[i].y, uv[i].y);
    }
}

TEST(SpriteQuad, FlipsAndTurnsPlaceTheCorners) {
    // L = 100, T = 50; R* and B* swap with ROT_90.
    struct Case {
        int flags;
        Vector2f v[4];
    };
    // A quarter turn makes the quad 10 wide and 20 tall, so it spans 100 to 110 and 50 to 70. The
    // top-left corner of the covered area stays at (100, 50) in every row.
    const Case cases[] = {
        {0, {{100, 50}, {120, 50}, {100, 60}, {120, 60}}},
        {FLIP_X, {{120, 50}, {100, 50}, {120, 60}, {100, 60}}},
        {FLIP_Y, {{100, 60}, {120, 60}, {100, 50}, {120, 50}}},
        {FLIP_X | FLIP_Y, {{120, 60}, {100, 60}, {120, 50}, {100, 50}}},
        {ROT_90, {{110, 50}, {110, 70}, {100, 50}, {100, 70}}},
        {ROT_90 | FLIP_X, {{110, 70}, {110, 50}, {100, 70}, {100, 50}}},
        {ROT_90 | FLIP_Y, {{100, 50}, {100, 70}, {110, 50}, {110, 70}}},
        {ROT_90 | FLIP_X | FLIP_Y, {{100, 70}, {100, 50}, {110, 70}, {110, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SpriteQuad q;
        ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, c.flags, Params(), q));
        ExpectPositions(q, {c.v[0], c.v[1], c.v[2], c.v[3]});
        // Texture corners stay with their vertices: t0 is always (uL, vT).
        EXPECT_FLOAT_EQ(q.texCoords[0].x, 0.3125f);
        EXPECT_FLOAT_EQ(q.texCoords[3].y, 0.28125f);
    }
}

// The texel position that the unclipped quad shows at screen point (x, y):
// bilinear over the axis-aligned quad, read from its corners.
Vector2f TexelAt(const SpriteQuad& q, float x, float y) {
    float minX = q.positions[0].x, maxX = minX, minY = q.positions[0].y, maxY = minY;
    for (const auto& v : q.positions) {
        minX = std::fmin(minX, v.x);
        maxX = std::fmax(maxX, v.x);
        minY = std::fmin(minY, v.y);
        maxY = std::fmax(maxY, v.y);
    }
    // Needs a quad with an area: a width or height of 0 would divide by zero here.
    const float fx = (x - minX) / (maxX - minX), fy = (y - minY) / (maxY - minY);
    Vector2f corner[4];  // texel at (minX, minY), (maxX, minY), (minX, maxY), (maxX, maxY)
    for (int i = 0; i < 4; ++i) {
        // Sorts the vertices by their place on screen, since flips and turns change which vertex
        // lies where: 1 means right and 2 means bottom, so 3 is bottom right. The exact comparison
        // works because maxX and maxY were taken from these same values.
        const int c = (q.positions[i].x == maxX ? 1 : 0) | (q.positions[i].y == maxY ? 2 : 0);
        corner[c] = q.texCoords[i];
    }
    const auto lerp = [](Vector2f a, Vector2f b, float t) { return a + (b - a) * t; };
    return lerp(lerp(corner[0], corner[1], fx), lerp(corner[2], corner[3], fx), fy);
}

TEST(SpriteQuad, ClippingCutsTextureCoordinatesToMatchInEveryPlacement) {
    // Cuts the unturned quad (100 to 120, 50 to 60) on three sides and the turned one (100 to 110,
    // 50 to 70) on all four.
    const Rectf clip(103, 52, 107, 69);
    for (int flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        SpriteQuadParams p = Params();
        SpriteQuad whole, cut;
        ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, flags, p, whole));
        p.clip = &clip;
        ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, flags, p, cut));
        for (int i = 0; i < 4; ++i) {
            const auto& v = cut.positions[i];
            EXPECT_GE(v.x, 103);
            EXPECT_LE(v.x, 107);
            EXPECT_GE(v.y, 52);
            EXPECT_LE(v.y, (flags & ROT_90) != 0 ? 69 : 60);
            const Vector2f expected = TexelAt(whole, v.x, v.y);
            EXPECT_NEAR(cut.texCoords[i].x, expected.x, 1e-6) << "vertex " << i;
            EXPECT_NEAR(cut.texCoords[i].y, expected.y, 1e-6) << "vertex " << i;
        }
    }
}

TEST(SpriteQuad, ClipEdgesAndDroppedQuads) {
    SpriteQuadParams p = Params();
    const Rectf from105(105, 0, 1000, 1000);
    p.clip = &from105;
    SpriteQuad q;
    ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, 0, p, q));
    ExpectPositions(q, {{105, 50}, {120, 50}, {105, 60}, {120, 60}});
    // Five pixels cut on the left are five texels at scale 1: (40 + 5) / 128. The right edge keeps
    // 60 / 128.
    EXPECT_FLOAT_EQ(q.texCoords[0].x, 0.3515625f);
    EXPECT_FLOAT_EQ(q.texCoords[1].x, 0.46875f);

    // The sprite scale converts clipped screen lengths back to texels.
    p.scale = Vector2f(2, 2);
    p.hasScale = true;
    const Rectf from110(110, 0, 1000, 1000);
    p.clip = &from110;
    ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, 0, p, q));
    ExpectPositions(q, {{110, 50}, {140, 50}, {110, 70}, {140, 70}});
    // Ten pixels are cut, which at scale 2 are 5 texels, hence 45 and not 50.
    EXPECT_FLOAT_EQ(q.texCoords[0].x, 45.0f / 128);

    const Rectf outside(0, 0, 100, 1000);  // touches the left edge only
    p = Params();
    p.clip = &outside;
    EXPECT_FALSE(BuildSpriteQuad(Module(), 100, 50, 0, p, q));
    // The turned quad ends at y = 70, exactly where this clip begins, so no height is left.
    const Rectf below(0, 70, 1000, 1000);
    p.clip = &below;
    EXPECT_FALSE(BuildSpriteQuad(Module(), 100, 50, ROT_90, p, q));
}

TEST(SpriteQuad, ScaleRotationAndPositionScale) {
    SpriteQuadParams p = Params();
    SpriteQuad q;
    p.positionScaleX = 2;
    p.positionScaleY = 3;
    ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, 0, p, q));
    // The position scale multiplies the whole position, origin included: 100 becomes 200 and 120
    // becomes 240. The sprite scale below keeps the corner at (100, 50) and stretches only the
    // size.
    ExpectPositions(q, {{200, 150}, {240, 150}, {200, 180}, {240, 180}});

    p = Params();
    p.scale = Vector2f(2, 3);
    p.hasScale = true;
    ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, 0, p, q));
    ExpectPositions(q, {{100, 50}, {140, 50}, {100, 80}, {140, 80}});
    // About the centre (110, 55).
    ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, PIVOT_CENTER, p, q));
    // The half sizes 10 and 5 grow to 20 and 15, giving 110 - 20 = 90 and 55 - 15 = 40.
    ExpectPositions(q, {{90, 40}, {130, 40}, {90, 70}, {130, 70}});
    // Texture coordinates ignore the scale.
    EXPECT_FLOAT_EQ(q.texCoords[3].x, 0.46875f);

    // A quarter turn about z around the top-left corner: x runs down the screen.
    p = Params();
    p.hasRotation = true;
    p.rotation = Vector3f(0, 0, static_cast<float>(M_PI / 2));
    ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, 0, p, q));
    ExpectPositions(q, {{100, 50}, {100, 70}, {90, 50}, {90, 70}});
    // About the centre it stays centred on (110, 55).
    ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, PIVOT_CENTER, p, q));
    ExpectPositions(q, {{115, 45}, {115, 65}, {105, 45}, {105, 65}});

    // Clipping rebuilds a turned quad unturned between the corners it read
    // back; a quarter turn puts them the wrong way round and nothing remains.
    const Rectf clip(0, 0, 1000, 1000);
    p.clip = &clip;
    // The turned top left is (115, 45) and the bottom right (105, 65), a width of 105 - 115 = -10.
    EXPECT_FALSE(BuildSpriteQuad(Module(), 100, 50, PIVOT_CENTER, p, q));
    p.rotation = Vector3f(0, 0, 0.1f);
    ASSERT_TRUE(BuildSpriteQuad(Module(), 100, 50, PIVOT_CENTER, p, q));
    const float c = std::cos(0.1f), s = std::sin(0.1f);
    // The corner offset (-10, -5) is turned by 0.1 about (110, 55), with x * c - y * s for x and x
    // * s + y * c for y. The clip is far larger than the quad and cuts nothing, so the result
    // shows the rebuilding alone.
    const Vector2f topLeft(-10 * c + 5 * s + 110, -10 * s - 5 * c + 55);
    const Vector2f bottomRight(10 * c - 5 * s + 110, 10 * s + 5 * c + 55);
    ExpectPositions(q, {topLeft, {bottomRight.x, topLeft.y}, {topLeft.x, bottomRight.y}, bottomRight});
}

}  // namespace
