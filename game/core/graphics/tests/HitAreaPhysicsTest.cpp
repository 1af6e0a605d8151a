#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/graphics/FrameRectArea.h"
#include "game/core/graphics/PhysicsUtils.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/Pellis/SpriteTables.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteVerb.h"

namespace {

using game::FrameRectArea;
using game::PhysicsUtils;
using game::SBasicPhysicsParams;
using kesto::core::Recti;
using kesto::core::Vector2f;
using kesto::core::Vector3f;

// Frame 0: two 10-high rectangles, 10 and 20 wide, side by side; frame 1: a
// marker rectangle (width 123) and a 1 x 1 point; frame 2: one rectangle far
// up and left. Animation 0 mirrors frame 0 in x and moves it 5 to the right.
const char* const kAreas = R"({
  "frameRects": [{"x": 0, "y": 0, "width": 10, "height": 10}, {"x": 10, "y": 0, "width": 20, "height": 10},
                 {"x": 3, "y": 3, "width": 123, "height": 40}, {"x": 7, "y": 7, "width": 1, "height": 1},
                 {"x": -40, "y": -30, "width": 8, "height": 8}],
  "frames": [{"count": 0, "rects": 2}, {"count": 0, "first": 0, "rects": 2}, {"count": 0, "first": 0, "rects": 1}],
  "animationFrames": [{"frame": 0, "time": 1, "x": 5, "y": 0, "flags": 1}],
  "animations": [{"count": 1}]
})";

class HitAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        Json::Value spec;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(kAreas, spec, error)) << error;
        kesto::Pellis::SpriteFile file;
        ASSERT_TRUE(larktool::SpriteFromJson(spec, file, error)) << error;
        ASSERT_TRUE(m_sprite.SetTables(file));
    }
    kesto::Pellis::SpriteTables m_sprite;
};

TEST_F(HitAreaTest, RectanglesBoundsAndTheAreaWeightedCentre) {
    FrameRectArea area;
    area.BuildFromSpriteFrame(&m_sprite, -1, 0);
    ASSERT_EQ(area.rects.size(), 2u);
    EXPECT_EQ(area.rects[1], Recti(10, 0, 30, 10));
    EXPECT_EQ(area.bounds, Recti(0, 0, 30, 10));
    // (100 * 5 + 200 * 20) / 300 = 15.
    EXPECT_EQ(area.centre, Vector2f(15, 5));
    EXPECT_FLOAT_EQ(area.DistanceSquaredToCentre(Vector2f(18, 9)), 25.0f);

    // Mirrored about x = 0, then moved 5 to the right.
    FrameRectArea flipped;
    flipped.BuildFromSpriteFrame(&m_sprite, 0, 0);
    EXPECT_EQ(flipped.rects[0], Recti(-5, 0, 5, 10));
    EXPECT_EQ(flipped.rects[1], Recti(-25, 0, -5, 10));
    EXPECT_EQ(flipped.bounds, Recti(-25, 0, 5, 10));

    // Markers and points are no hit areas: the bounds stand in.
    area.BuildFromSpriteFrame(&m_sprite, -1, 1);
    ASSERT_EQ(area.rects.size(), 1u);
    EXPECT_EQ(area.rects[0], Recti(0, 0, 30, 10));

    // Builds only grow the bounds, which always hold the origin.
    area.BuildFromSpriteFrame(&m_sprite, -1, 2);
    EXPECT_EQ(area.rects.size(), 1u);
    EXPECT_EQ(area.bounds, Recti(-40, -30, 30, 10));
    EXPECT_EQ(area.centre, Vector2f(-36, -26));
    area.BuildFromSpriteFrame(nullptr, -1, 0);
    EXPECT_EQ(area.rects.size(), 1u);

    area.SetFromRect(Recti(0, 0, 5, 7));
    EXPECT_EQ(area.bounds, Recti(0, 0, 5, 7));
    EXPECT_EQ(area.centre, Vector2f(2, 3));
    EXPECT_EQ(area.rects.size(), 1u);

    // Nothing with an area: the middle of the bounds.
    FrameRectArea empty;
    empty.BuildFromSpriteFrame(&m_sprite, -1, 1);
    EXPECT_EQ(empty.centre, Vector2f(0, 0));
}

SBasicPhysicsParams Body(float z, float vz, float az) {
    SBasicPhysicsParams p;
    p.position = Vector3f(0, 0, z);
    p.velocity = Vector3f(0, 0, vz);
    p.acceleration = Vector3f(0, 0, az);
    p.boundsMax = Vector3f(-1, 0, 0);
    return p;
}

TEST(PhysicsTest, BodiesBounceOnTheGroundWithHalfTheirSpeed) {
    // At rest on the ground: nothing moves.
    SBasicPhysicsParams resting = Body(0, 0, -1);
    PhysicsUtils::BounceUpdate(resting, 17);
    EXPECT_EQ(resting.position.z, 0.0f);
    EXPECT_EQ(resting.velocity.z, 0.0f);

    // Falling at 1 from height 1 for 2: the contact after 1, then half the
    // speed upwards from 0.002 for the remaining 1.
    SBasicPhysicsParams falling = Body(1, -1, 0);
    falling.velocity.x = 4;
    PhysicsUtils::BounceUpdate(falling, 2);
    EXPECT_FLOAT_EQ(falling.velocity.z, 0.5f);
    EXPECT_FLOAT_EQ(falling.position.z, 0.502f);
    EXPECT_FLOAT_EQ(falling.velocity.x, 2.0f);
    EXPECT_FLOAT_EQ(falling.position.x, 6.0f);

    // Under gravity the body never sinks and each contact halves its speed,
    // until the bouncing stops.
    SBasicPhysicsParams dropped = Body(10, -0.1f, -0.001f);
    float lastSpeed = 1e9f;
    for (int step = 0; step < 2000 && std::fabs(dropped.velocity.z) > PhysicsUtils::kRest; ++step) {
        const float before = dropped.velocity.z;
        PhysicsUtils::BounceUpdate(dropped, 17);
        EXPECT_GT(dropped.position.z, -0.01f) << step;
        if (before < 0 && dropped.velocity.z > 0) {
            EXPECT_LT(dropped.velocity.z, lastSpeed);
            lastSpeed = dropped.velocity.z;
        }
    }
    EXPECT_LT(lastSpeed, 1e9f);
}

TEST(PhysicsTest, TheBoundsReverseSidewaysSpeedsDuringTheBounce) {
    for (float boundsMaxX : {100.0f, -1.0f}) {
        SBasicPhysicsParams p = Body(5, -1, 0);
        p.position.x = 101;
        p.velocity.x = 1;
        p.boundsMin = Vector3f(0, 0, 0);
        p.boundsMax = Vector3f(boundsMaxX, 100, 0);
        PhysicsUtils::BounceUpdate(p, 1);
        EXPECT_EQ(p.velocity.x, boundsMaxX == -1.0f ? 1.0f : -1.0f) << boundsMaxX;
    }
    // BasicUpdate integrates with the old velocity.
    SBasicPhysicsParams p = Body(0, 0, 0);
    p.velocity = Vector3f(1, 2, 3);
    p.acceleration = Vector3f(2, 0, -2);
    PhysicsUtils::BasicUpdate(p, 2);
    EXPECT_EQ(p.position, Vector3f(6, 4, 2));
    EXPECT_EQ(p.velocity, Vector3f(5, 2, -1));
}

TEST(PhysicsTest, SteeringCancelsTheSidewaysSpeed) {
    game::SSteeringParams straight;
    straight.velocityX = 1;
    straight.accelerationX = 0.5f;
    const float time = PhysicsUtils::SteerToTarget(straight, Vector2f(10, 0));
    EXPECT_FLOAT_EQ(straight.accelerationX, 0.5f);
    EXPECT_FLOAT_EQ(straight.accelerationY, 0.0f);
    EXPECT_GT(time, 0.0f);

    // Moving up while the target lies to the right: pulled down.
    game::SSteeringParams across;
    across.velocityY = 1;
    across.accelerationX = 0.5f;
    PhysicsUtils::SteerToTarget(across, Vector2f(10, 0));
    EXPECT_FLOAT_EQ(across.accelerationX, 0.5f);
    EXPECT_LT(across.accelerationY, 0.0f);

    // The rough square root halves the exponent: exact on even powers of two.
    EXPECT_EQ(PhysicsUtils::FastSqrt(16.0f), 4.0f);
    EXPECT_NEAR(PhysicsUtils::FastSqrt(2.0f), 1.5f, 1e-6f);
}

}  // namespace
