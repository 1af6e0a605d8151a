/*
 * Checks the player that shows one sprite, either as a still frame or as a running animation, at a
 * place, scale and colour of its own. Time is fed in as milliseconds, while the sprite counts in
 * game frames of 33 ms. The tests follow the shown frame through updates, then check durations,
 * rectangles, markers and the vertices sent to the shared SpriteBatch. A player also holds a use
 * of its sprite, which keeps it in the SpriteCache during a purge.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/Sprite.h"
#include "master_libs/Pellis/SpriteBatch.h"

namespace {

using game::SpriteCache;
using game::SpritePlayer;
using kesto::String;
using kesto::core::Rectf;
using kesto::core::Vector2f;
using kesto::Pellis::Sprite;
using kesto::Pellis::SpriteBatch;

// Frame 0: a 100 x 50 module and a marker at (3, 4), one stored rectangle;
// frames 1 and 2: the module alone. Animation 0 runs frames 0, 1, 2 for one
// game frame each; animation 1 lasts 2, 3 and 5 game frames; animation 2
// starts with two frames of no time.
const char* const kPlayerSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 100, "height": 50}, {"marker": true, "x": 0, "y": 0}],
  "frameModules": [{"module": 0}, {"module": 1, "x": 3, "y": 4}, {"module": 0}, {"module": 0}],
  "frameRects": [{"x": 1, "y": 2, "width": 3, "height": 4}],
  "frames": [{"count": 2, "rects": 1}, {"count": 1}, {"count": 1}],
  "animationFrames": [
    {"frame": 0, "time": 1}, {"frame": 1, "time": 1}, {"frame": 2, "time": 1},
    {"frame": 0, "time": 2}, {"frame": 1, "time": 3}, {"frame": 2, "time": 5},
    {"frame": 0, "time": 0}, {"frame": 1, "time": 0}, {"frame": 2, "time": 1}],
  "animations": [{"count": 3}, {"count": 3}, {"count": 3}]
})";

class SpritePlayerTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        PutSprite("player.bsprite", kPlayerSprite);
        PutSolidTexture("player.tga", 128, {255, 255, 255, 255});
        // A borrowed pointer: the cache owns the sprite and counts no use for it, so the use
        // counts below come from players alone.
        m_sprite = SpriteCache::GetInstance()->GetSpriteDefault(String("player.bsprite"));
        ASSERT_NE(m_sprite, nullptr);
    }

    Sprite* m_sprite = nullptr;
};

// An update first acts on the time gathered so far and then adds its own. That is why the first 33
// ms still show frame 0 and the second update shows frame 1. Without looping, the last frame stays
// on screen and the animation is over once its time has passed.
TEST_F(SpritePlayerTest, AnimationsAdvanceInUnitsOf33Ms) {
    struct Step {
        int ms;
        int frame;
        bool finished;
    };
    struct Case {
        const char* name;
        int animation;
        bool loop;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"one unit each",
         0,
         false,
         {{33, 0, false}, {33, 1, false}, {33, 2, false}, {33, 2, true}, {33, 2, true}}},
        {"one unit each, looping", 0, true, {{33, 0, false}, {33, 1, false}, {33, 2, false}, {33, 0, false}}},
        {"two units last 66 ms", 1, false, {{33, 0, false}, {33, 0, false}, {0, 1, false}}},
        {"a long update shows next time", 0, true, {{100, 0, false}, {10, 0, false}}},
        {"frames of no time, one per update", 2, false, {{5, 1, false}, {5, 2, false}, {5, 2, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpritePlayer player(m_sprite, 0, 0);
        // A new player shows a still frame, which counts as a finished animation.
        EXPECT_TRUE(player.IsAnimOver());
        player.SetAnim(c.animation, c.loop);
        EXPECT_FALSE(player.IsAnimOver());
        int step = 0;
        for (const Step& s : c.steps) {
            player.Update(s.ms);
            EXPECT_EQ(player.GetFrame(), s.frame) << "update " << step;
            EXPECT_EQ(player.IsAnimOver(), s.finished) << "update " << step;
            ++step;
        }
    }

    // Three frames passed at once keep the rest: 100 - 99 + 10.
    SpritePlayer player(m_sprite, 0, 0);
    player.SetAnim(0, true);
    // The 100 ms are only stored here. The next update takes off three frames of 33 ms, which
    // wraps round to frame 0 with 1 ms left, and then adds its 10.
    player.Update(100);
    player.Update(10);
    EXPECT_EQ(player.GetElapsed(), 11);
    player.Rewind();
    EXPECT_EQ(player.GetFrame(), 0);
    EXPECT_EQ(player.GetElapsed(), 0);

    // A still frame does not count time.
    player.SetFrame(2);
    player.Update(500);
    EXPECT_EQ(player.GetElapsed(), 0);
    EXPECT_EQ(player.GetFrame(), 2);
    // Shows the frame of entry 1 in animation 1 without running it. The animation is remembered
    // separately as the still one, so GetAnim stays at -1.
    player.SetFrameFromAnim(1, 1);
    EXPECT_EQ(player.GetFrame(), 1);
    EXPECT_EQ(player.GetStillAnim(), 1);
    EXPECT_EQ(player.GetAnim(), -1);
}

TEST_F(SpritePlayerTest, AnimationDurations) {
    // The whole animation lasts (2 + 3 + 5) * 33 = 330 ms. From entry 1 on it is (3 + 5) * 33 =
    // 264. A start past the last entry, an unknown animation or a null sprite gives 0.
    EXPECT_EQ(SpritePlayer::GetAnimDuration(m_sprite, 1, 0), 330);
    EXPECT_EQ(SpritePlayer::GetAnimDuration(m_sprite, 1, 1), 264);
    EXPECT_EQ(SpritePlayer::GetAnimDuration(m_sprite, 1, 3), 0);
    EXPECT_EQ(SpritePlayer::GetAnimDuration(m_sprite, 9, 0), 0);
    EXPECT_EQ(SpritePlayer::GetAnimDuration(nullptr, 1, 0), 0);
}

TEST_F(SpritePlayerTest, RectanglesFitAndMarkers) {
    SpritePlayer player(m_sprite, 10, 20);
    Rectf rect;
    // Measured in the sprite's own units: the player's place (10, 20) plays no part, and the
    // marker adds nothing to the module's 100 x 50.
    player.GetRect(rect);
    EXPECT_EQ(rect, Rectf(0, 0, 100, 50));
    player.SetScale2D(2, 3);  // the screen rectangle uses the horizontal scale alone
    player.GetScreenRect(rect);
    // 10 + 100 * 2 = 210 and 20 + 50 * 2 = 120; the vertical scale of 3 would have given 170.
    EXPECT_EQ(rect, Rectf(10, 20, 210, 120));

    EXPECT_EQ(player.GetStoredRectCount(), 1);
    player.GetStoredRect(0, rect);
    // Stored as position and size, returned as corners: 1 + 3 = 4 and 2 + 4 = 6. An index out of
    // range clears the rectangle, so no earlier result is left in it.
    EXPECT_EQ(rect, Rectf(1, 2, 4, 6));
    player.GetStoredRect(1, rect);
    EXPECT_EQ(rect, Rectf(0, 0, 0, 0));
    player.SetAnim(0, false);  // animation frame 0 shows frame 0 too
    EXPECT_EQ(player.GetStoredRectCount(), 1);
    player.SetFrame(1);
    EXPECT_EQ(player.GetStoredRectCount(), 0);

    player.SetFrame(0);
    // The smaller of 50 / 100 and 50 / 50 wins, so the scale is 0.5 both ways and replaces the
    // uneven one set before. The picture becomes 50 x 25 and is centred, which puts y at (50 - 25)
    // / 2 = 12.5.
    player.FitToRect(Rectf(0, 0, 50, 50), 2.0f);
    EXPECT_FLOAT_EQ(player.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(player.scaleY, 0.5f);
    EXPECT_FLOAT_EQ(player.x, 0.0f);
    EXPECT_FLOAT_EQ(player.y, 12.5f);
    // The fit would be 400 / 100 = 4, but the last argument caps it at 2. The 200 x 100 picture is
    // centred at (100, 150).
    player.FitToRect(Rectf(0, 0, 400, 400), 2.0f);
    EXPECT_FLOAT_EQ(player.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(player.x, 100.0f);
    EXPECT_FLOAT_EQ(player.y, 150.0f);

    Vector2f marker(9, 9);
    EXPECT_EQ(player.GetMarkerCount(-1), 0);  // a still frame
    // A failed request sets the position to zero instead of leaving the old (9, 9), so the return
    // value has to be checked.
    EXPECT_FALSE(player.GetMarkerPos(marker, 0, -1));
    EXPECT_EQ(marker, Vector2f(0, 0));
    player.SetAnim(0, false);
    // With an animation set, -1 stands for its current entry, here frame 0 with its one marker.
    // Entry 1 shows frame 1, which has none.
    EXPECT_EQ(player.GetMarkerCount(-1), 1);
    EXPECT_EQ(player.GetMarkerCount(1), 0);
    EXPECT_TRUE(player.GetMarkerPos(marker, 0, -1));
    EXPECT_EQ(marker, Vector2f(3, 4));
    EXPECT_FALSE(player.GetMarkerPos(marker, 1, -1));
    EXPECT_EQ(marker, Vector2f(0, 0));
}

TEST_F(SpritePlayerTest, PlayersCountTheirUseOfTheSprite) {
    {
        SpritePlayer byName(String("player.bsprite"), 0, 0);
        SpritePlayer byGroup(kesto::stream::StreamManager::GetMainGroup(), String("player.bsprite"), 0, 0);
        EXPECT_EQ(byName.GetSprite(), m_sprite);
        EXPECT_EQ(byGroup.GetSprite(), m_sprite);
        EXPECT_EQ(m_sprite->GetUseCount(), 2);
        // Letting go of the sprite gives its use back at once, before the player itself ends.
        byName.SetSprite(nullptr);
        EXPECT_EQ(m_sprite->GetUseCount(), 1);
        SpritePlayer missing(String("missing.bsprite"), 0, 0);
        EXPECT_EQ(missing.GetSprite(), nullptr);
        // A player whose sprite did not load can still be updated and drawn; no vertex reaches the
        // batch.
        missing.Update(33);
        missing.Draw();
        EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 0);
        // A purge keeps the sprite while a player shows it.
        SpriteCache::GetInstance()->PurgeUnused();
        EXPECT_TRUE(SpriteCache::GetInstance()->HasEntry(String("player.bsprite")));
    }
    // The end of the block destroyed the remaining player, and its use went with it.
    EXPECT_EQ(m_sprite->GetUseCount(), 0);
}

TEST_F(SpritePlayerTest, DrawPaintsTheShownFrameAtThePlayersPlace) {
    SpritePlayer player(m_sprite, 10, 20);
    player.SetScale(0.5f);
    player.color = 0x80FF0000u;
    player.Draw();
    const SpriteBatch& batch = SpriteBatch::Instance();
    ASSERT_EQ(batch.GetVertexCount(), 4);
    EXPECT_FLOAT_EQ(batch.GetPositions()[0].x, 10.0f);
    EXPECT_FLOAT_EQ(batch.GetPositions()[0].y, 20.0f);
    // The far corner: 10 + 100 * 0.5 = 60 and 20 + 50 * 0.5 = 45. In this batch that corner is
    // vertex 3, the last of the four.
    EXPECT_FLOAT_EQ(batch.GetPositions()[3].x, 60.0f);
    EXPECT_FLOAT_EQ(batch.GetPositions()[3].y, 45.0f);
    EXPECT_EQ(batch.GetColors()[0], 0x800000FFu);  // ABGR
    // The batch is shared, so it is emptied here for the next draw to start at vertex 0 again.
    SpriteBatch::Instance().Flush();

    player.SetScale(1.0f);
    player.flags = kesto::Pellis::FLIP_X;
    player.SetAnim(0, false);
    player.Draw();
    ASSERT_EQ(batch.GetVertexCount(), 4);
    EXPECT_FLOAT_EQ(batch.GetPositions()[0].x, 10.0f);
    // The flip mirrors the module about the player's own x, not about its middle: 10 - 100 = -90.
    EXPECT_FLOAT_EQ(batch.GetPositions()[1].x, -90.0f);
    SpriteBatch::Instance().Flush();
}

}  // namespace
