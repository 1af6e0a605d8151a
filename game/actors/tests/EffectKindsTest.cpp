// The effect kinds: birds, collected amounts, particle effects and the
// orbiting sparks.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/actors/BirdFx.h"
#include "game/actors/CollectFx.h"
#include "game/actors/FxList.h"
#include "game/actors/ParticleFx.h"
#include "game/actors/ParticleManager2D.h"
#include "game/actors/ParticleSystem2D.h"
#include "game/actors/SparksFx.h"
#include "game/actors/tests/ActorsTestSupport.h"
#include "game/core/graphics/SpritePlayer.h"
#include "master_libs/Kesto/core/Random.h"

namespace actorstest {
namespace {

using game::CBirdFx;
using game::CCollectFx;
using game::CFxList;

// The fixed seed makes the random speeds repeat from run to run. The tests still check ranges and
// not exact draws, so they don't depend on the order in which an effect takes its random numbers.
class EffectKindsTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        kesto::core::RandomSeedWith(7);
    }
};

TEST_F(EffectKindsTest, BirdsFlyTheirWayAndTheLeftOnesAreMirrored) {
    for (int variant : {CBirdFx::kFlyRight, CBirdFx::kFlyLeft}) {
        SCOPED_TRACE(variant);
        CBirdFx bird(m_iso.get(), 10, 12, 0.0f, -150.0f, variant);
        const bool left = variant == CBirdFx::kFlyLeft;
        EXPECT_EQ(left ? -1.0f : 1.0f, bird.scale.x);
        EXPECT_EQ(3, bird.drawPriority);
        // The sideways speed is 40 up to but not including 80 pixels a second, its sign giving the
        // direction. The vertical speed is negative, which is upwards.
        EXPECT_GE(std::fabs(bird.GetSpeedX()), 40.0f);
        EXPECT_LT(std::fabs(bird.GetSpeedX()), 80.0f);
        EXPECT_EQ(left, bird.GetSpeedX() < 0.0f);
        EXPECT_LE(bird.GetSpeedY(), -20.0f);
        EXPECT_GT(bird.GetSpeedY(), -40.0f);
        const kesto::core::Vector2f start = bird.GetPosition();
        bird.Update(500);
        // Speeds are per second, so 500 ms move the bird by half of each.
        EXPECT_FLOAT_EQ(start.x + 0.5f * bird.GetSpeedX(), bird.GetPosition().x);
        EXPECT_FLOAT_EQ(start.y + 0.5f * bird.GetSpeedY(), bird.GetPosition().y);
        // Hidden: the shadow still shows on layer 1, the bird not on layer 2.
        bird.SetVisible(false);
        // One backend serves both variants, so the first bird's shadow must be dropped before the
        // second is counted.
        m_backend.sprites.clear();
        bird.Draw(100.0f, 50.0f, 2.0f, 1);
        bird.Draw(100.0f, 50.0f, 2.0f, 2);
        ASSERT_EQ(1u, m_backend.sprites.size());
        const DrawnSprite& shadow = m_backend.sprites[0];
        EXPECT_EQ(bird.GetShadow(), shadow.sprite);
        const kesto::core::Vector2f p = bird.GetPosition();
        // The shadow shifts sideways by a quarter of the flying height: -0.25 x -150 = 37.5
        // pixels, or 75 on screen at zoom 2. Its y leaves the height out, so it stays on the
        // ground. Both are rounded to whole pixels.
        EXPECT_EQ(std::floor(100.0f + 2.0f * (p.x - 0.25f * -150.0f) + 0.5f), shadow.x);
        EXPECT_EQ(std::floor(50.0f + 2.0f * p.y + 0.5f), shadow.y);
        // The mirroring carries over to the shadow: a left bird has scale -1, drawn as -2 at zoom
        // 2.
        EXPECT_EQ(2.0f * bird.scale.x, shadow.scaleX);
    }
}

TEST_F(EffectKindsTest, BirdsFadeInToFullAlphaWhateverTheFrames) {
    // Each run reaches the 2000 ms of the fade differently: in one step, with a last step of 1 ms,
    // far beyond it, or exactly (99 + 1000 + 901) with more time following. Alpha must stop at 255
    // and not run past it or wrap.
    const std::vector<std::vector<int>> runs = {{2000}, {1999, 1}, {5000}, {33, 33, 33, 1000, 901, 500}};
    std::vector<int> steady(118, 17);  // 2006 ms in 17 ms frames
    std::vector<std::vector<int>> all = runs;
    all.push_back(steady);
    for (const std::vector<int>& run : all) {
        SCOPED_TRACE(run.size());
        CBirdFx bird(m_iso.get(), 3, 3, 0.0f, -100.0f, CBirdFx::kFlyRight);
        // The fade may touch the alpha byte only, so the colour bytes are taken before the first
        // update and compared after the last.
        const std::uint32_t tint = bird.GetSpritePlayer()->color & 0x00FFFFFFu;
        EXPECT_EQ(0u, bird.GetShadow()->color);
        for (int ms : run) bird.Update(ms);
        EXPECT_EQ(0xFFu, bird.GetSpritePlayer()->color >> 24);
        EXPECT_EQ(tint, bird.GetSpritePlayer()->color & 0x00FFFFFFu);
        // The shadow ends at an eighth of full alpha: 255 / 8 = 31.875, cut to 31.
        EXPECT_EQ(31u, bird.GetShadow()->color >> 24);
        EXPECT_EQ(0u, bird.GetShadow()->color & 0x00FFFFFFu);
    }
    // Halfway: 1000 ms of 2000.
    CBirdFx bird(m_iso.get(), 3, 3, 0.0f, -100.0f, CBirdFx::kFlyRight);
    bird.Update(1000);
    // Half of 255 is 127.5, cut to 127.
    EXPECT_EQ(127u, bird.GetSpritePlayer()->color >> 24);
    EXPECT_EQ(15u, bird.GetShadow()->color >> 24);
}

TEST_F(EffectKindsTest, BirdsEndPastTheMapBounds) {
    // 40 x 40 tiles of 52 pixels: L = 52 x 80 / 4 = 1040.
    struct Case {
        int variant;
        float x, y;
        bool finished;
    };
    // The side limit is L + 2000 = 3040 and counts only in the direction of flight: a right bird
    // at -5000 is still on its way in. The upper limit is y = -2000. Both are exclusive, so a bird
    // standing exactly on one goes on. Variant 1 has no side limit, as its 9000 shows, but still
    // ends at the top.
    const Case cases[] = {
        {CBirdFx::kFlyRight, 3041.0f, 0.0f, true},
        {CBirdFx::kFlyRight, 3040.0f, 0.0f, false},
        {CBirdFx::kFlyRight, -5000.0f, 0.0f, false},
        {CBirdFx::kFlyLeft, -3041.0f, 0.0f, true},
        {CBirdFx::kFlyLeft, -3040.0f, 0.0f, false},
        {CBirdFx::kFlyLeft, 5000.0f, 0.0f, false},
        {CBirdFx::kFlyRight, 0.0f, -2001.0f, true},
        {CBirdFx::kFlyLeft, 0.0f, -2000.0f, false},
        {1, 9000.0f, 0.0f, false},
        {1, 0.0f, -2500.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variant << " " << c.x << " " << c.y);
        CBirdFx bird(m_iso.get(), 0, 0, 0.0f, 0.0f, c.variant);
        // The position is set directly and no update follows, so the random speed has no part in
        // the result.
        bird.SetPosition(c.x, c.y);
        EXPECT_EQ(c.finished, bird.IsFinished());
    }
}

TEST_F(EffectKindsTest, CollectedAmountsShowTheirNumber) {
    struct Case {
        int amount;
        const char* suffix;
        const char* text;
        std::uint32_t colour;
        float scale;
    };
    // Only amounts above zero get a plus sign; zero stands bare and a negative number brings its
    // own sign. The " XP" suffix also changes the colour and enlarges the text to 1.5.
    const Case cases[] = {
        {1, "", "+1", 0xFFFFFFFFu, 1.0f},         {0, "", "0", 0xFFFFFFFFu, 1.0f},
        {-5, "", "-5", 0xFFFFFFFFu, 1.0f},        {75, "", "+75", 0xFFFFFFFFu, 1.0f},
        {12, " XP", "+12 XP", 0xFFFFF711u, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CCollectFx label(19, c.amount, m_iso.get(), 4, 4, 0.0f, -20.0f, c.suffix);
        EXPECT_EQ(c.text, label.GetText());
        EXPECT_EQ(c.colour, label.GetTextColour());
        EXPECT_EQ(c.scale, label.GetTextScale());
        EXPECT_EQ(static_cast<float>(kSize), label.GetScreenWidth());
    }
    struct Place {
        float x, width, expected;
    };
    // On a screen 64 wide, a text of width 20 can start at 44 at most, so 50 is pulled back to 44.
    // A text of width 80 would have to start at -16; the left edge wins and it starts at 0.
    const Place places[] = {
        {10.0f, 20.0f, 10.0f}, {44.0f, 20.0f, 44.0f}, {50.0f, 20.0f, 44.0f}, {10.0f, 80.0f, 0.0f}};
    for (const Place& p : places) EXPECT_EQ(p.expected, CCollectFx::ClampTextX(p.x, p.width, 64.0f)) << p.x;
    for (bool large : {false, true}) {
        for (bool highRes : {false, true}) {
            m_host.large = large;
            m_host.highRes = highRes;
            // The large screen is asked first, so highRes matters only on a small one.
            EXPECT_EQ(large ? 2.0f : (highRes ? 1.0f : 0.5f), CCollectFx::BaseTextScale(m_host));
        }
    }
}

TEST_F(EffectKindsTest, CollectedAmountsRiseFadeAndEndAfterThreeSeconds) {
    CCollectFx label(19, 75, m_iso.get(), 4, 4, 0.0f, -20.0f, "");
    label.Update(1500);
    // Half of the 3000 ms leaves alpha 127, for the text and the icon alike.
    EXPECT_EQ(127u, label.GetTextColour() >> 24);
    EXPECT_EQ(0x7FFFFFFFu, label.GetSpritePlayer()->color);
    // The label rises 100 pixels a second: from -20 by 150 in 1500 ms.
    EXPECT_FLOAT_EQ(-170.0f, label.anchor.y);
    label.Update(1500);
    // At exactly 3000 ms the label still lives; it takes one more millisecond to end it.
    EXPECT_FALSE(label.IsFinished());
    label.Update(1);
    EXPECT_TRUE(label.IsFinished());
    // The icon on layer 3 keeps its own scale whatever the zoom.
    label.Draw(0.0f, 0.0f, 2.0f, 3);
    label.Draw(0.0f, 0.0f, 2.0f, 2);
    // Only the layer 3 call drew the icon; the one for layer 2 added nothing.
    ASSERT_EQ(1u, m_backend.sprites.size());
    EXPECT_EQ(1.0f, m_backend.sprites[0].scaleX);
    EXPECT_EQ(label.GetScreenPositionAt(0.0f, 0.0f, 2.0f).x, m_backend.sprites[0].x);
}

TEST_F(EffectKindsTest, HidingEndsParticleEffectsOnly) {
    StartParticles({"PS007 Fireworks"});
    CFxList list(m_iso.get());
    list.CreateFx(CFxList::kBirdRightFx, 5, 5, nullptr);
    list.ShowCollectFx(19, 75, 6, 6, 0.0f, -10.0f);
    list.SpawnParticleFx("PS007 Fireworks", 7, 7);
    list.SpawnParticleFx("PS099 Unknown", 7, 7);
    // The effect with the unknown template is added like the others and goes only in the next
    // update.
    ASSERT_EQ(4u, list.GetEffects().size());
    list.Update(17);
    // The unknown template made a system-less effect: finished at once.
    ASSERT_EQ(3u, list.GetEffects().size());
    // The list keeps its order, so the burst is still third, behind the bird and the amount.
    auto* burst = dynamic_cast<game::CParticleFx*>(list.GetEffects()[2].get());
    ASSERT_NE(nullptr, burst);
    ASSERT_NE(nullptr, burst->GetSystem());
    EXPECT_TRUE(burst->GetSystem()->IsAutoRendering());
    EXPECT_FALSE(burst->IsFinished());
    // Placed at the screen point of (origin + column and row as pixels).
    burst->Draw(100.0f, 20.0f, 1.0f, 2);
    const kesto::core::Vector2f p = burst->GetScreenPositionAt(107.0f, 27.0f, 1.0f);
    EXPECT_EQ(p.x, burst->GetSystem()->GetX());
    EXPECT_EQ(p.y, burst->GetSystem()->GetY());
    list.HideAll();
    // The effects are counted after another pass because Update is what takes finished ones out.
    // The bird and the amount are hidden too but stay in the list.
    list.Update(17);
    ASSERT_EQ(2u, list.GetEffects().size());
    EXPECT_NE(nullptr, dynamic_cast<CBirdFx*>(list.GetEffects()[0].get()));
    EXPECT_NE(nullptr, dynamic_cast<CCollectFx*>(list.GetEffects()[1].get()));
}

TEST_F(EffectKindsTest, OrbitingSparksCircleTheOwnersSpriteAndTheirHeightWraps) {
    StartParticles({"PS003 Sparks"});
    // An owner whose sprite (8 x 8, standing on its anchor) is drawn 10
    // pixels right of its tile.
    game::CFxObject owner(m_iso.get(), 5, 6, 10.0f, 0.0f, game::CFxObject::kProductionIcons, 1, false);
    game::COrbitSparksFx sparks(m_iso.get(), owner, 6.0f);
    EXPECT_EQ(owner.GetColumnAndRow(), sparks.GetColumnAndRow());
    EXPECT_EQ(owner.GetPosition().x, sparks.GetPosition().x);
    // The radius is 0.7 of the sprite's width of 8, so 5.6. The speed of 6 is per second, hence
    // 0.006 radians a millisecond, and the height span is the sprite's height.
    EXPECT_FLOAT_EQ(8.0f * 0.7f, sparks.GetRadius());
    EXPECT_FLOAT_EQ(0.006f, sparks.GetAngularSpeed());
    EXPECT_EQ(8.0f, sparks.GetHeightSpan());
    EXPECT_EQ(0.0f, sparks.GetBaseHeight());
    EXPECT_EQ(10.0f, sparks.GetCentreOffset());
    // The curve is centre + R sin for x and R cos for y, so at time 0 it stands at the centre
    // offset 10 in x and at the full 5.6 in y.
    EXPECT_FLOAT_EQ(10.0f, sparks.CurveX(0.0f));
    EXPECT_FLOAT_EQ(5.6f, sparks.CurveY(0.0f));
    // The height climbs 8 x 0.006 x 0.05 pixels a millisecond.
    EXPECT_FLOAT_EQ(0.0f, sparks.CurveZ(0.0f));
    EXPECT_FLOAT_EQ(4.8f, sparks.CurveZ(2000.0f));
    EXPECT_EQ(0u, sparks.GetWraps());
    // CurveZ keeps state, so the order of these calls matters. The call that passes the span of 8
    // still returns 9.6 and only counts the wrap; the next call for the same time takes the 8 off
    // and gives 1.6. At 4100 ms, 9.84 - 8 gives 1.84.
    EXPECT_FLOAT_EQ(9.6f, sparks.CurveZ(4000.0f));
    EXPECT_EQ(1u, sparks.GetWraps());
    EXPECT_FLOAT_EQ(1.6f, sparks.CurveZ(4000.0f));
    EXPECT_FLOAT_EQ(1.84f, sparks.CurveZ(4100.0f));
    EXPECT_FALSE(sparks.IsFinished());
    // Drawn at the curve's point: a quarter turn later, x = C + R.
    sparks.Update(262);
    const float t = 262.0f;
    ASSERT_NE(nullptr, sparks.GetSystem());
    sparks.Draw(0.0f, 0.0f, 1.0f, 2);
    const kesto::core::Vector2f p = sparks.GetScreenPositionAt(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(p.x + 10.0f + 5.6f * std::sin(0.006f * t), sparks.GetSystem()->GetX(), 1e-3f);
    // Unlike the burst of a particle effect, this system is not set to render by itself.
    EXPECT_FALSE(sparks.GetSystem()->IsAutoRendering());
}

}  // namespace
}  // namespace actorstest
