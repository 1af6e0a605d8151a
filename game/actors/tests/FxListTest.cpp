// The effect list: ownership, the one update pass, hiding and showing, the
// kinds it makes, and what its destruction leaves behind.

#include <gtest/gtest.h>

#include <algorithm>

#include "datarecords/entities/types/CSpellEntity.h"
#include "game/actors/BirdFx.h"
#include "game/actors/FxList.h"
#include "game/actors/FxObject.h"
#include "game/actors/tests/ActorsTestSupport.h"
#include "game/core/graphics/SpritePlayer.h"
#include "master_libs/Kesto/core/Random.h"

namespace actorstest {
namespace {

using game::CFxList;
using game::CFxObject;

// A production icon (3 frames of 33 ms) that counts its end and its deletion.
class CountedFx : public CFxObject {
public:
    // The counters live in the test and are passed by pointer, because the effect is gone by the
    // time they are read.
    CountedFx(game::CIsoRenderer* renderer, int* finished, int* deleted)
        : CFxObject(renderer, 2, 3, 0.0f, 0.0f, kProductionIcons, 1, false),
          m_finished(finished),
          m_deleted(deleted) {}
    ~CountedFx() override { ++*m_deleted; }
    void OnFinished() override { ++*m_finished; }

private:
    int* m_finished;
    int* m_deleted;
};

// Compares addresses only and never looks into the object, so it can also be asked about an effect
// already deleted.
bool InDrawList(const game::CIsoRenderer& iso, const game::CVisualMapObject* object) {
    const auto& objects = iso.GetObjects();
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

class FxListTest : public ActorsTest {};

TEST_F(FxListTest, AnEffectFinishedByItsFirstUpdateGoesInThatPass) {
    int finished = 0;
    int deleted = 0;
    CFxList list(m_iso.get());
    // The list takes ownership; the returned pointer is valid until the pass that removes the
    // effect.
    CFxObject* fx = list.Add(std::make_unique<CountedFx>(m_iso.get(), &finished, &deleted));
    ASSERT_TRUE(InDrawList(*m_iso, fx));
    // A second effect that keeps running stays, in order.
    CFxObject* keeper = list.CreateFx(CFxList::kBirdRightFx, 0, 0, nullptr);
    // Three frames of 33 ms: a player counts the time of an update from the
    // next one on, so the second update ends the animation, and that pass
    // removes the effect.
    list.Update(200);
    EXPECT_EQ(0, finished);
    list.Update(1);
    EXPECT_EQ(1, finished);
    // The end is told once and the deletion follows in the same pass.
    EXPECT_EQ(1, deleted);
    ASSERT_EQ(1u, list.GetEffects().size());
    EXPECT_EQ(keeper, list.GetEffects()[0].get());
    // The effect is deleted by now, and its pointer serves only as an address to look for.
    EXPECT_FALSE(InDrawList(*m_iso, fx));
    EXPECT_TRUE(InDrawList(*m_iso, keeper));
}

TEST_F(FxListTest, AnEffectWithoutSpriteFinishesAtOnce) {
    CFxList list(m_iso.get());
    list.Add(std::make_unique<CFxObject>(m_iso.get(), 0, 0, 0.0f, 0.0f, std::string(), 0, false));
    // A file that was never stored is treated like no name at all: the effect has no animation to
    // wait for, so it ends in its first update.
    list.Add(std::make_unique<CFxObject>(m_iso.get(), 0, 0, 0.0f, 0.0f, "missing.bsprite", 0, false));
    list.Update(1);
    EXPECT_TRUE(list.GetEffects().empty());
}

TEST_F(FxListTest, HidingAndShowingKeepsTheAnimationRunning) {
    CFxList list(m_iso.get());
    CFxObject* fx = list.CreateFx(CFxList::kProductionIconFx, 1, 1, nullptr);
    ASSERT_NE(nullptr, fx);
    // The 40 ms count from the next update on. That one passes the first frame's 33 ms and leaves
    // the player on frame 1.
    list.Update(40);
    list.Update(1);
    const int frame = fx->GetSpritePlayer()->GetFrame();
    ASSERT_EQ(1, frame);
    list.HideAll();
    fx->Draw(0.0f, 0.0f, 1.0f, 2);
    EXPECT_TRUE(m_backend.sprites.empty());
    list.ShowAll();
    EXPECT_TRUE(fx->IsVisible());
    // Hiding touches neither the frame nor the effect's place in the list; only drawing is
    // skipped.
    EXPECT_EQ(frame, fx->GetSpritePlayer()->GetFrame());
    fx->Draw(0.0f, 0.0f, 1.0f, 2);
    EXPECT_EQ(1u, m_backend.sprites.size());
    // Hidden effects still advance and finish.
    list.HideAll();
    // The rest of the 99 ms animation runs out while hidden, again with the second update counting
    // the time of the first.
    list.Update(200);
    list.Update(1);
    EXPECT_TRUE(list.GetEffects().empty());
}

TEST_F(FxListTest, KindsMakeTheirEffects) {
    struct Case {
        bool large;
        int kind;
        const char* sprite;  // null: nothing made
    };
    // Kind 0 picks its sprite by screen class, kinds 1 and 2 share the bird, and numbers outside
    // these make nothing.
    const Case cases[] = {
        {false, 0, "productionicons.bsprite"},
        {true, 0, "productionicons_2048.bsprite"},
        {false, 1, "iso_map/bird.bsprite"},
        {false, 2, "iso_map/bird.bsprite"},
        {false, 3, nullptr},
        {false, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Set before the effect is made, as the sprite is chosen then.
        m_host.large = c.large;
        CFxList list(m_iso.get());
        const float offset[2] = {0.0f, -150.0f};
        CFxObject* fx = list.CreateFx(c.kind, 4, 5, offset);
        if (c.sprite == nullptr) {
            EXPECT_EQ(nullptr, fx);
            // An unknown kind must leave no trace in the list, not even an empty entry.
            EXPECT_TRUE(list.GetEffects().empty());
            continue;
        }
        ASSERT_NE(nullptr, fx);
        ASSERT_NE(nullptr, fx->GetSpritePlayer()->GetSprite());
        EXPECT_EQ(c.sprite, SpriteName(fx->GetSpritePlayer()));
        EXPECT_EQ(std::make_pair(4, 5), fx->GetColumnAndRow());
        // The second value of the offset pair becomes the anchor's y.
        EXPECT_EQ(-150.0f, fx->anchor.y);
        EXPECT_EQ(game::CVisualMapObject::kMapEffect, fx->GetObjectType());
        if (c.kind == 0) {
            EXPECT_EQ(CFxObject::kProductionIconAnim, fx->GetSpritePlayer()->GetAnim());
            EXPECT_FALSE(fx->IsFinished());
        }
        if (c.kind != 0) {
            // The cast is unchecked and holds only because both kinds left here, 1 and 2, make
            // birds.
            EXPECT_EQ(c.kind == 2 ? game::CBirdFx::kFlyLeft : game::CBirdFx::kFlyRight,
                      static_cast<game::CBirdFx*>(fx)->GetVariant());
        }
    }
}

TEST_F(FxListTest, ASpellCallsItsCallbackOnceWithTrue) {
    CSpellEntity spell;
    // The record names a source path; the folder and the extension differ from the stored
    // "productionicons.bsprite", which must still be found. The animation is text too and becomes
    // the number 2.
    spell.SetSprite("sprites/productionicons.sprite");
    spell.SetAnimation("2");
    // Declared before the list, so it outlives the effect whose callback writes into it.
    std::vector<bool> calls;
    CFxList list(m_iso.get());
    auto* fx = static_cast<game::CSpellFx*>(list.Add(std::make_unique<game::CSpellFx>(
        m_iso.get(), 1, 1, 0.0f, 0.0f, [&](bool value) { calls.push_back(value); }, spell)));
    ASSERT_NE(nullptr, fx->GetSpritePlayer()->GetSprite());
    EXPECT_EQ(2, fx->GetSpritePlayer()->GetAnim());
    // An empty callback finishes silently beside it.
    list.Add(std::make_unique<game::CSpellFx>(m_iso.get(), 1, 1, 0.0f, 0.0f, nullptr, spell));
    // 500 ms in all, well over the 99 ms of the animation, so a second call of the callback would
    // have had time to show.
    for (int i = 0; i < 10; ++i) list.Update(50);
    EXPECT_TRUE(list.GetEffects().empty());
    EXPECT_EQ(std::vector<bool>{true}, calls);
}

TEST_F(FxListTest, DestroyingTheListDeletesWithoutFinishingAndEmptiesTheDrawList) {
    int finished = 0;
    // The inner block ends the list's life while the renderer and the counters go on.
    int deleted = 0;
    {
        CFxList list(m_iso.get());
        list.Add(std::make_unique<CountedFx>(m_iso.get(), &finished, &deleted));
        list.Add(std::make_unique<CountedFx>(m_iso.get(), &finished, &deleted));
        list.CreateFx(CFxList::kBirdLeftFx, 3, 3, nullptr);
        EXPECT_EQ(3u, m_iso->GetObjects().size());
    }
    // Destruction is not an end: OnFinished, which may add effects or call back into the game,
    // must not run here.
    EXPECT_EQ(0, finished);
    // Two and not three, as the bird does not count its deletion.
    EXPECT_EQ(2, deleted);
    // The renderer outlives the list and holds no deleted effect.
    EXPECT_TRUE(m_iso->GetObjects().empty());
    // Drawing would run into a deleted effect if one were left in the renderer's list.
    m_iso->Draw();
}

TEST_F(FxListTest, AnEffectAddedByOnFinishedIsUpdatedInTheSamePass) {
    struct Chain : CFxObject {
        Chain(game::CIsoRenderer* renderer, CFxList& owner, int* count)
            : CFxObject(renderer, 0, 0, 0.0f, 0.0f, kProductionIcons, 1, false),
              m_owner(owner),
              m_count(count) {}
        void Update(int ms) override {
            ++*m_count;
            CFxObject::Update(ms);
        }
        void OnFinished() override {
            // This adds to the list while the list is in the middle of its update, so the pass has
            // to cope with growing under way.
            m_owner.Add(
                std::make_unique<CFxObject>(GetRenderer(), 0, 0, 0.0f, 0.0f, std::string(), 0, false));
        }
        CFxList& m_owner;
        int* m_count;
    };
    int updates = 0;
    CFxList list(m_iso.get());
    list.Add(std::make_unique<Chain>(m_iso.get(), list, &updates));
    list.Update(200);
    list.Update(1);
    // The first update only hands over its 200 ms and the second ends the animation, so the effect
    // is updated twice and not again after its end.
    EXPECT_EQ(2, updates);
    // The spriteless follower was updated and finished in that same pass.
    EXPECT_TRUE(list.GetEffects().empty());
}

}  // namespace
}  // namespace actorstest
