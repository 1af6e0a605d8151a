/*
 * Draws shapes through a Painter and sprites through the shared SpriteBatch, then checks either
 * the framebuffer pixels or the vertices still waiting to be drawn. Pixel tests need a BeginFrame
 * and EndFrame pair around the drawing, with At reading afterwards. Vertex tests look at the queue
 * before a flush empties it. Sprite tests put a sprite and its texture into the memory files and
 * load them under the id the drawing code looks up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "game/core/framework/Easing.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Pellis/Sprite.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/testing/GLRecorder.h"

namespace {

using gametest::Pixel;
using kesto::String;
using kesto::core::Vector2f;
using kesto::Pellis::SpriteBatch;
using kesto::stream::StreamManager;

// Pixels list red, green, blue, alpha, while the drawing calls take 0xAARRGGBB, so 0xFFFF0000
// shows as kRed. kBlack has alpha 0: it is the empty frame, not opaque black.
const Pixel kBlack = {0, 0, 0, 0};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kWhite = {255, 255, 255, 255};

// Within one step of a channel, for interpolated colours.
::testing::AssertionResult Near(const Pixel& actual, const Pixel& expected, int tolerance) {
    // Alpha counts like the other channels. The first channel out of range ends the comparison,
    // and the message gives the whole pixel.
    for (int c = 0; c < 4; ++c) {
        if (std::abs(actual[c] - expected[c]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Adds the technique files on disk to the main stream group, next to the sprites and textures
// served from memory.
class GameDrawingTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        // This has to run first, because it resets the stream manager and would drop a folder
        // added earlier.
        GraphicsTest::SetUp();
        ASSERT_TRUE(StreamManager::GetInstance().AddFolder(StreamManager::GetMainGroup(),
                                                           kesto_test::DataPath("techniques"), "xml"));
    }
};

TEST_F(GameDrawingTest, SolidAndGradientRectsAndARingInAHeadlessFrame) {
    kesto::video::Painter painter;
    ASSERT_TRUE(m_driver->BeginFrame());
    game::DrawSolidRect(painter, Vector2f(2, 2), Vector2f(14, 14), 0xFFFF0000u);
    // The corners run clockwise from the top left: red, green, blue, white.
    const std::uint32_t corners[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    game::DrawGradientRect(painter, Vector2f(16, 0), Vector2f(48, 32), corners);
    // Inner radius 6 and outer radius 14 around (32, 48), so the ring spans y 34 to 62 and stays
    // clear of the gradient, which ends at 32. The checks at distance 10 fall in the middle of the
    // band, the one at 16 just outside.
    game::DrawSolidRing(painter, Vector2f(32, 48), 6, 6, 14, 14, 0xFF00FF00u, 0xFF00FF00u);
    // The painter holds its shapes back until a flush, so they must be sent before the frame ends.
    painter.Flush();
    ASSERT_TRUE(m_driver->EndFrame());

    EXPECT_EQ(At(8, 8), kRed);
    EXPECT_EQ(At(1, 8), kBlack);
    // Each corner of the gradient shows its own colour.
    EXPECT_TRUE(Near(At(16, 0), kRed, 12));
    // A pixel's centre lies half a pixel inside the corner, 1/64 of the side on each axis. That
    // shifts a channel by about 4 per axis, 8 in all, which the tolerance of 12 allows.
    EXPECT_TRUE(Near(At(47, 0), kGreen, 12));
    EXPECT_TRUE(Near(At(47, 31), kBlue, 12));
    EXPECT_TRUE(Near(At(16, 31), kWhite, 12));
    // The ring: filled between the radii, empty in the middle and outside.
    EXPECT_EQ(At(32 + 10, 48), kGreen);
    EXPECT_EQ(At(32, 48 - 10), kGreen);
    EXPECT_EQ(At(32 - 10, 48), kGreen);
    EXPECT_EQ(At(32, 48), kBlack);
    EXPECT_EQ(At(32 + 16, 48), kBlack);
}

TEST_F(GameDrawingTest, SolidShapesShareOneDrawTillAnotherMaterial) {
    kesto::video::Painter painter;
    kesto::video::test::GLRecorder gl;
    const Vector2f points[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    game::DrawSolidQuad(painter, points, 0xFF112233u);
    ASSERT_EQ(painter.GetVertexCount(), 4u);
    // Red and blue change places: 0xFF112233 is queued as 0xFF332211, which a little-endian
    // machine stores as the bytes R, G, B, A.
    EXPECT_EQ(painter.GetColors()[0], 0xFF332211u);
    EXPECT_EQ(painter.GetPositions()[2], 0.5f);  // z
    // Every shape sets the one solid-colour material: the ring joins the quad.
    game::DrawSolidRing(painter, Vector2f(10, 10), 1, 1, 2, 2, 0xFF00FF00u, 0x0000FF00u);
    const Vector2f corner(0, 0);
    const std::uint32_t colours[4] = {1, 2, 3, 4};
    game::DrawGradientRect(painter, corner, Vector2f(1, 1), colours);
    EXPECT_EQ(gl.Count("DrawElements"), 0u);
    // Four vertices each for the quad and the gradient rect leave 800 for the ring, which is 200
    // quads. A change in the ring's subdivision changes this number.
    EXPECT_EQ(painter.GetVertexCount(), 808u);  // 202 quads
    // Another material draws them, in one call.
    painter.SetMaterial(kesto::video::Material());
    // Setting a different material is what sends the queue; no explicit flush is made in this
    // test.
    EXPECT_EQ(gl.Count("DrawElements"), 1u);
    EXPECT_EQ(painter.GetVertexCount(), 0u);
}

// Animation 0: three frames of one unit each (a 99 ms cycle).
const char* const kTimedSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 4, "height": 4}],
  "frameModules": [{"module": 0}, {"module": 0, "x": 10}, {"module": 0, "x": 20}],
  "frames": [{"count": 1}, {"count": 1}, {"count": 1}],
  "animationFrames": [{"frame": 0, "time": 1}, {"frame": 1, "time": 1}, {"frame": 2, "time": 1},
                      {"frame": 0, "time": 0}],
  "animations": [{"count": 3}, {"count": 1}]
})";

TEST_F(GameDrawingTest, TimedAnimationsPaintTheFrameOfTheGameTime) {
    PutSprite("timed.bsprite", kTimedSprite);
    // The texture takes the sprite's stem with ".tga", although its content is PVR.
    PutSolidTexture("timed.tga", 8, kWhite);
    game::SpriteMgr* mgr = game::SpriteMgr::CreateInstance();
    ASSERT_TRUE(mgr->LoadSprite(game::kTimedAnimSpriteId, String("timed.bsprite"), String("")));

    struct Case {
        std::uint64_t ms;
        float x;  // of the frame painted; -1 for none
    };
    // The x checked is the drawing position 100 plus the module offset of the frame chosen. The
    // cases pin the change from the first frame to the second between 66 and 67 ms. The last one,
    // 565 ms, is 70 ms into the sixth cycle and so matches 67 and 98.
    for (const Case& c :
         {Case{0, 100}, Case{66, 100}, Case{67, 110}, Case{98, 110}, Case{99 * 5 + 70, 110}}) {
        game::PaintTimedSpriteAnim(c.ms, 100, 0, 0, 0, 1.0f);
        const SpriteBatch& batch = SpriteBatch::Instance();
        ASSERT_EQ(batch.GetVertexCount(), 4) << c.ms;
        EXPECT_EQ(batch.GetPositions()[0].x, c.x) << c.ms;
        // Empties the batch so that the next case again counts one quad of four vertices, and the
        // check after the loop starts from zero.
        SpriteBatch::Instance().Flush();
    }
    // An animation of no time paints nothing.
    game::PaintTimedSpriteAnim(50, 100, 0, 1, 0, 1.0f);
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 0);
}

TEST_F(GameDrawingTest, RewardBackdropsCoverTheScreenUnderTheRays) {
    // The offset (-2, -64) puts the sprite's origin at the middle of the module's bottom edge, so
    // a turned ray swings about its foot.
    PutSprite("ray.bsprite", R"({
      "modules": [{"x": 0, "y": 0, "width": 4, "height": 64}],
      "frameModules": [{"module": 0, "x": -2, "y": -64}],
      "frames": [{"count": 1}]})");
    PutSolidTexture("ray.tga", 64, kWhite);
    game::SpriteMgr* mgr = game::SpriteMgr::CreateInstance();
    ASSERT_TRUE(mgr->LoadSprite(game::kLightRaySpriteId, String("ray.bsprite"), String("")));

    game::RaysBackdrop backdrop;
    backdrop.screenWidth = 64;
    backdrop.screenHeight = 64;
    int sparks = 0;
    // The sparks belong at the middle of the top edge: half of the 64 wide screen, and y 0.
    backdrop.drawSparks = [&sparks](float x, float y) {
        ++sparks;
        EXPECT_EQ(x, 32.0f);
        EXPECT_EQ(y, 0.0f);
    };
    game::DrawRewardRaysBackground(backdrop);
    EXPECT_EQ(sparks, 1);
    // Eleven rays from -9 pi/8 to pi/8; the backdrop sprite is not loaded.
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 44);
    // The shared sprite is left unturned.
    EXPECT_FALSE(mgr->GetSprite(game::kLightRaySpriteId)->HasRotation());
    SpriteBatch::Instance().Flush();

    // The backdrop: frame 131 of sprite 18, a 16 x 8 module scaled by 8 to
    // cover the screen, in the member's frame colour. Its origin is off its
    // corner, so only a frame placed by its corner reaches every edge.
    std::string frames;
    // Empty frames fill every index below kBackdropFrame, so the one frame with a module lands
    // exactly on the index the drawing code asks for.
    for (int i = 0; i < game::kBackdropFrame; ++i) frames += R"({"count": 0, "first": 0}, )";
    PutSprite("backdrop.bsprite", R"({"modules": [{"x": 0, "y": 0, "width": 16, "height": 8}],
      "frameModules": [{"module": 0, "x": -4, "y": -2}], "frames": [)" +
                                      frames + R"({"count": 1, "first": 0}]})");
    FrameInfo& frame = GetFrameInfo();
    // GetFrameInfo gives a reference to shared state, so a copy is kept and written back once the
    // frame is drawn.
    const FrameInfo before = frame;
    frame.screenWidth = 64;
    frame.screenHeight = 64;
    PutSolidTexture("backdrop.tga", 16, kWhite);
    ASSERT_TRUE(mgr->LoadSprite(game::kBackdropSpriteId, String("backdrop.bsprite"), String("")));
    // The spark callback may be empty; this second drawing runs without one.
    backdrop.drawSparks = nullptr;
    ASSERT_TRUE(m_driver->BeginFrame());
    // The test does not flush the batch here, so the quads must reach the frame through this call
    // or EndFrame.
    game::DrawMinigameRewardRaysBackground(backdrop);
    ASSERT_TRUE(m_driver->EndFrame());
    frame = before;
    // The module becomes 128 x 64 at scale 8, enough for the 64 x 64 screen only if its corner
    // sits at (0, 0). The texture is white, so the green comes from the colour given to the
    // sprite.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_EQ(At(x, y), kGreen) << x << ", " << y;
    // The sprite is shared through the manager, so the tint must be gone after drawing or it would
    // colour later uses.
    EXPECT_EQ(mgr->GetSprite(game::kBackdropSpriteId)->color.value, 0xFFFFFFFFu);
}

}  // namespace
