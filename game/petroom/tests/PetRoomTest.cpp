// The pet room over the demo pet tables (the Puppy House), the shipped egg
// and pet scenes and the placeholder room and bubble sprites, on a headless
// GL context, with a clock the tests move and a seeded generator. The pet's
// animations are ended by hand (their controllers' end flag), so each step
// of an action chain is seen where it happens.

#include "game/petroom/PetHudPopupGui.h"
#include "game/petroom/PetMainGui.h"
#include "game/petroom/tests/PetRoomFixture.h"

namespace {

using namespace petroomtest;

TEST_F(PetRoomTest, AnIdlePetSleepsWakesAndWishesByItsSleepTimer) {
    CPetData& pet = Hatched(1);
    Room();
    ASSERT_NE(Scene().GetActor(), nullptr);
    EXPECT_TRUE(Scene().IsIdleAndAlone());
    EXPECT_EQ(Played(), "AnimIdle");
    // Awake: idle animations back to back, the long one once 5501 ms are
    // spent awake (at once, cutting the idle short), a wish at 20001 ms.
    const struct {
        int ms;
        bool ended;  // the animation playing is over first
        const char* played;
        int plays;  // animations started by this step
        bool wish;
    } awake[] = {
        {5000, false, "AnimIdle", 0, false},       {0, true, "AnimIdle", 1, false},
        {500, false, "AnimIdle", 0, false},        {1, false, "AnimIdleNormal", 1, false},
        {5000, true, "AnimIdle", 1, false},        {501, false, "AnimIdleNormal", 1, false},
        {8998, false, "AnimIdleNormal", 1, false}, {1, false, "AnimIdleNormal", 0, true},
    };
    // The steps add up to 5501 ms at the first long idle, 11002 at the second, 20000 at the third
    // and 20001 at the wish. The count for the long idle starts over each time one plays, while
    // the count for the wish runs on through them.
    for (const auto& step : awake) {
        SCOPED_TRACE(testing::Message() << step.ms << " ms, then " << step.played);
        if (step.ended) EndAnimation();
        // The count is compared as well as the name, because an animation that starts again under
        // the same name would otherwise go unseen.
        const int before = Scene().GetPlayCount();
        Step(step.ms);
        EXPECT_EQ(Played(), step.played);
        EXPECT_EQ(Scene().GetPlayCount() - before, step.plays);
        EXPECT_EQ(Scene().IsWishVisible(), step.wish);
    }
    // Asleep: the sleep animation, then sleeping idles; the counters start over.
    pet.StartSleep(Now());
    pet.CacheSleepStart();
    Step();
    EXPECT_EQ(Played(), "AnimSleep");
    EndAnimation();
    // Thirty seconds exceed both waking limits, 5501 and 20001 ms, yet the animation that follows
    // is a sleeping one.
    Step(30000);
    EXPECT_EQ(Played(), "AnimSleepIdle");
    // One second past the end of the sleep, so that the next step finds the pet awake.
    SetNow(Now() + pet.GetSleepLeft() + 1);
    Step();
    EXPECT_EQ(Played(), "AnimWake");
    const int woke = Scene().GetPlayCount();
    // The step that woke the pet already counted 17 ms, and 17 + 5483 = 5500 is one short of the
    // limit. The single millisecond after it reaches 5501 and starts the long idle.
    Step(5483);
    EXPECT_EQ(Scene().GetPlayCount(), woke) << "awake counting from the wake: 5500 ms";
    Step(1);
    EXPECT_EQ(Played(), "AnimIdleNormal");
}

TEST_F(PetRoomTest, TheTutorialPetNeverWishesNorPlaysTheLongIdles) {
    CPetData& pet = Hatched(1);
    pet.SetTutorialPet(true);
    Room();
    // Thirty steps of 1000 ms pass both the 5501 ms of the long idle and the 20001 ms of the wish.
    // The game clock stands still meanwhile, so a wish raised on the way would still be visible at
    // the check after the loop.
    for (int i = 0; i < 30; ++i) {
        EndAnimation();
        Step(1000);
        EXPECT_EQ(Played(), "AnimIdle");
    }
    EXPECT_FALSE(Scene().IsWishVisible());
}

// Each care request stops the idle action, runs its one-shot animation and,
// once that is over, its follow-up effects before a new idle action starts.
TEST_F(PetRoomTest, CareRequestsRunTheirChainsInTheWrittenOrder) {
    struct Case {
        const char* name;
        // Below 100 the pet is also marked as the tutorial's; 100 stands for a player who is past
        // it.
        int tutorialStep;
        bool asleep;
        // The request as a member pointer, so that feeding and playing go through the same checks;
        // both take an index, here 0, the first food or toy.
        void (CPetSceneObject::*request)(int);
        const char* played;
        std::vector<std::string> atStart;  // owner calls when the one-shot starts
        std::vector<std::string> atEnd;    // and when it has gone
        // Counted right after the request, before any step: the save does not wait for the
        // animation.
        int saves;
        // Quest events counted once the chain is over. Feeding gives one, playing and a refused
        // feeding none.
        std::size_t quests;
    };
    const Case cases[] = {
        {"feed",
         100,
         false,
         &CPetSceneObject::Feed,
         "AnimFeed",
         {"hide food"},
         {"gauges", "open food"},
         1,
         1},
        {"tutorial feed",
         20,
         false,
         &CPetSceneObject::Feed,
         "AnimFeed",
         {"hide food"},
         {"step 21", "gauges", "open food"},
         1,
         1},
        {"play", 100, false, &CPetSceneObject::Play, "toy_ball", {"hide toy"}, {"open toy", "gauges"}, 1, 0},
        {"feed asleep", 100, true, &CPetSceneObject::Feed, "AnimSleepBoder", {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The owner, quests, saves and purse outlive the single case, so what the last case left
        // in them is cleared before the next one.
        m_owner.calls.clear();
        m_quests.events.clear();
        m_saves.saves = 0;
        m_keeper.step = c.tutorialStep;
        m_purse.foods[kBiscuit] = 5;
        // The view goes before Hatched replaces the pet it was showing.
        m_room.reset();
        CPetData& pet = Hatched(1);
        pet.SetTutorialPet(c.tutorialStep < 100);
        if (c.asleep) {
            pet.StartSleep(Now());
            pet.CacheSleepStart();
        }
        Room();
        (Scene().*c.request)(0);
        (Scene().*c.request)(0);
        // The idle action stays on the track until the next step, so 2 means the idle action and
        // one care chain. A second chain would make it 3.
        EXPECT_EQ(Scene().GetActionCount(CPetSceneObject::kTrack), 2) << "the second request is ignored";
        // The food is paid for at the request: 5 becomes 4 before the animation starts. A sleeping
        // pet's feeding costs nothing, and neither does playing.
        EXPECT_EQ(m_purse.foods[kBiscuit], c.request == &CPetSceneObject::Feed && !c.asleep ? 4 : 5);
        EXPECT_EQ(m_saves.saves, c.saves);
        Step();
        EXPECT_EQ(Played(), c.played);
        EXPECT_EQ(m_owner.calls, c.atStart);
        Step(100);
        // The idle action has left the track by now and the chain is alone on it, held there by an
        // animation that has not ended.
        EXPECT_EQ(Scene().GetActionCount(CPetSceneObject::kTrack), 1) << "still playing";
        EndAnimation();
        Step();
        // The owner's list is not cleared between start and end, so the expected calls are joined.
        // For the plain feeding that gives hide food, gauges, open food, which also proves their
        // order.
        std::vector<std::string> all = c.atStart;
        all.insert(all.end(), c.atEnd.begin(), c.atEnd.end());
        EXPECT_EQ(m_owner.calls, all);
        EXPECT_EQ(m_quests.events.size(), c.quests);
        // Cases without quests have an empty list, where reading the first event would be out of
        // bounds.
        if (c.quests != 0) {
            EXPECT_EQ(m_quests.events[0], (std::vector<int>{36, -1, 1}));
        }
        EXPECT_TRUE(Scene().IsIdleAndAlone());
        EXPECT_EQ(Scene().GetActor()->GetToy(), nullptr) << "no toy held after the chain";
    }
}

TEST_F(PetRoomTest, AFoodThePetCannotEatIsRefusedWithItsCrossedOutWish) {
    CPetData& pet = Hatched(1);
    // With 5 in the purse, the refusal below cannot come from a lack of food.
    m_purse.foods[kBiscuit] = 5;
    game::CPetFood& biscuit = *pet.GetFood(0);
    ASSERT_EQ(biscuit.GetId(), kBiscuit);
    // Using the food as often as it allows starts its cooldown, which is what makes the pet refuse
    // it.
    for (int i = 0; i < biscuit.GetMaxUses(); ++i) biscuit.CountUse();
    ASSERT_TRUE(biscuit.IsCoolingDownIdle());
    Room();
    Scene().Feed(0);
    EXPECT_TRUE(Scene().IsWishVisible());
    EXPECT_TRUE(m_room->IsWishCrossed());
    EXPECT_EQ(m_room->GetWishIcon(), m_room->IconOf(biscuit));
    EXPECT_TRUE(biscuit.GetInUseFlag());
    // A refused food is not paid for: all 5 are still there.
    EXPECT_EQ(m_purse.foods[kBiscuit], 5);
    Step();
    EXPECT_EQ(Played(), "AnimEnough");
    EndAnimation();
    Step();
    EXPECT_FALSE(Scene().IsWishVisible()) << "the refusal hides the bubble as it goes";
    EXPECT_EQ(m_room->GetWishIcon(), nullptr);
}

TEST_F(PetRoomTest, TheEggCracksOnlyWhenATouchFillsItsIncubatingCounter) {
    const struct {
        int xp;
        // One touch adds one point, so 1 means that the single touch below fills the counter and 2
        // leaves it one point short.
        int counterShort;  // touches short of full
        bool incubating;   // still within its incubation
        const char* played;
    } cases[] = {
        {CPetBuildingEntity::PET_XP_EGG_INCUBATING, 1, false, "AnimEggCrack"},
        {CPetBuildingEntity::PET_XP_EGG_INCUBATING, 2, false, "AnimEggWobble"},
        {CPetBuildingEntity::PET_XP_NEW_EGG, 1, false, "AnimEggWobble"},
        {CPetBuildingEntity::PET_XP_EGG_INCUBATING, 1, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xp << " xp, " << c.counterShort << " short");
        // The old view is dropped before Visit replaces its pet, and the experience is set anew
        // because a touch in the case before may have changed it.
        m_room.reset();
        m_entity.SetPetXp(c.xp);
        m_entity.SetSleepStart(c.incubating ? Now() : Now() - 100000);
        CPetData& pet = Visit();
        pet.CacheSleepStart();
        // Puts the counter just short of full. With a maximum of 10 and 1 short it starts at 9,
        // and the touch brings it to 10.
        pet.SetStatValue(Stat::kPetting, pet.GetStatMax(Stat::kPetting) - c.counterShort);
        Room();
        const int saves = m_saves.saves;
        Scene().Pet();
        Step();
        EXPECT_EQ(Played(), c.played);
        // An empty name stands for a touch that does nothing, so its first character is zero and
        // no save is expected. The saves are compared by difference because their count runs on
        // over the cases.
        EXPECT_EQ(m_saves.saves - saves, *c.played != 0 ? 1 : 0);
    }
}

TEST_F(PetRoomTest, ADescriptionWithoutItsActorGivesAnEmptyRoomThatRefusesCare) {
    // The egg's file with its actor under another name.
    Json::Value scene = petscenetest::ReadSource("levels/egg.json");
    // Only the name changes. The entity stays in the file, so the scene still loads but holds no
    // actor under the name the room looks for.
    for (Json::Value& child : scene["folders"][0]["children"]) {
        if (child.isMember("entity") && child["entity"]["name"].asString() == "PetActor")
            child["entity"]["name"] = "Egg";
    }
    petscenetest::PutSceneFile(*m_files, "egg.btamsa", scene);
    // Food is at hand, so the missing actor is the one reason left for refusing the feeding.
    m_purse.foods[kBiscuit] = 5;
    Visit();
    Room();
    EXPECT_EQ(Scene().GetActor(), nullptr);
    // Tried at the very place where the pet would stand.
    EXPECT_FALSE(Scene().HitTest(Vector2f(m_room->GetPetX(), m_room->GetPetY())));
    const kesto::core::Rectf rect = Scene().GetScreenRect();
    EXPECT_EQ(rect.GetWidth(), 0.0f);
    EXPECT_EQ(rect.GetHeight(), 0.0f);
    Scene().Pet();
    Scene().Feed(0);
    Scene().Play(0);
    Step(10000);
    // Just the idle action is on the track: none of the three requests added a chain, even after
    // ten seconds.
    EXPECT_EQ(Scene().GetActionCount(CPetSceneObject::kTrack), 1);
    EXPECT_EQ(m_purse.foods[kBiscuit], 5);
    EXPECT_EQ(m_saves.saves, 0);
}

TEST_F(PetRoomTest, AnAnimationWithoutControllerEndsAfterTheTimeOut) {
    // The egg's actor without its model: nothing plays, nothing reports an end.
    Json::Value scene = petscenetest::ReadSource("levels/egg.json");
    for (Json::Value& child : scene["folders"][0]["children"]) {
        if (!child.isMember("entity") || child["entity"]["name"].asString() != "PetActor") continue;
        // Made an array from the start, so that the parameters remain a list even if the model was
        // the only one.
        Json::Value kept(Json::arrayValue);
        for (const Json::Value& param : child["entity"]["params"]) {
            if (param["name"].asString() != "Model") kept.append(param);
        }
        child["entity"]["params"] = kept;
    }
    // Has to be in the file store before the room is built, as that is when the scene is loaded.
    petscenetest::PutSceneFile(*m_files, "egg.btamsa", scene);
    Visit();
    Room();
    ASSERT_NE(Scene().GetActor(), nullptr);
    ASSERT_EQ(Scene().GetActor()->GetModel(), nullptr);
    Scene().Pet();
    Step();
    EXPECT_EQ(Played(), "AnimEggWobble");
    // The time-out counts from the step that started the animation, without that step's own 17 ms.
    // One millisecond short of it the chain still waits, and the next millisecond ends it.
    Step(CPetSceneObject::kAnimationTimeoutMs - 1);
    EXPECT_EQ(Scene().GetActionCount(CPetSceneObject::kTrack), 1) << "the touch still waits";
    EXPECT_TRUE(m_owner.calls.empty());
    Step(1);
    EXPECT_TRUE(Scene().IsIdleAndAlone());
    // The chain goes on after a time-out as after a real end: its follow-up call arrives although
    // no animation ever ran.
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"gauges"}));
}

TEST_F(PetRoomTest, TheSameModelKeepsItsBaseScaleAnotherCapturesItsOwn) {
    Json::Value grown = petscenetest::ReadSource("levels/pet.json");
    for (Json::Value& child : grown["folders"][0]["children"]) {
        if (!child.isMember("entity") || child["entity"]["name"].asString() != "PetActor") continue;
        // The old scale is replaced by an empty list before the three values are added; appending
        // to the list as it was would leave six. Seven differs from the egg's 20, so the two files
        // can be told apart.
        child["entity"]["scale"] = Json::Value(Json::arrayValue);
        for (int i = 0; i < 3; ++i) child["entity"]["scale"].append(7);
    }
    petscenetest::PutSceneFile(*m_files, "pet.btamsa", grown);
    CPetData& pet = Visit();
    Room();
    const Vector3f egg = Scene().GetBaseScale();
    EXPECT_EQ(egg.x, 20.0f) << "the egg file's own scale";
    EXPECT_EQ(std::string(game::ParticleManager2D::GetInstance()->GetFile()->GetCurrentNameSpace().c_str()),
              "")
        << "the current namespace comes back";
    Scene().LoadModel();
    // A second load of the same file must not take the actor's current scale as its base, as the
    // factors would then pile up. With a model scale of 0.5 and a UI scale of 1 the actor stands
    // at 10, and taking 10 as the base would shrink it to 5.
    EXPECT_EQ(Scene().GetBaseScale().x, 20.0f) << "kept, not the scale set since";
    EXPECT_EQ(Scene().GetActor()->GetLocalScale().x, pet.GetModelScale() * 20.0f * m_room->GetUIScale());
    // One point of experience makes the egg a pet of a level above 0, and with that the room needs
    // the other scene file.
    m_entity.SetPetXp(1);
    pet.CheckLevelUp();
    ASSERT_GT(pet.GetLevel(), 0);
    Scene().LoadModel();
    EXPECT_EQ(std::string(Scene().GetSceneFile().c_str()), "pet.btamsa");
    // The egg's namespace is gone after the change, so its scene does not stay loaded beside the
    // pet's.
    EXPECT_FALSE(
        game::ParticleManager2D::GetInstance()->GetFile()->HasNameSpace(kesto::String("egg.btamsa")));
    EXPECT_EQ(Scene().GetBaseScale().y, 7.0f);
    EXPECT_FLOAT_EQ(Scene().GetActor()->GetLocalScale().y, pet.GetModelScale() * 7.0f * m_room->GetUIScale());
}

TEST(PetSceneHitTest, ASegmentGrazingTheBoxCountsAsAHit) {
    const Vector3f min(-1.0f, -1.0f, -1.0f), max(1.0f, 1.0f, 1.0f);
    const Vector3f down(0.0f, 0.0f, -1.0f);
    const struct {
        // The segment reaches `half` to both sides of this point along `dir`, a unit vector. From
        // z = 5 a half of 4 ends at z = 1, exactly on the top face, and 3.9 ends at 1.1, above it.
        Vector3f mid;
        Vector3f dir;
        float half;
        bool hit;
    } cases[] = {
        {Vector3f(0.0f, 0.0f, 5.0f), down, 10.0f, true},     // straight through
        {Vector3f(1.0f, 0.0f, 5.0f), down, 10.0f, true},     // along a face
        {Vector3f(1.0f, 1.0f, 5.0f), down, 10.0f, true},     // along an edge
        {Vector3f(1.001f, 0.0f, 5.0f), down, 10.0f, false},  // just beside
        {Vector3f(0.0f, 0.0f, 5.0f), down, 4.0f, true},      // ends on the top face
        {Vector3f(0.0f, 0.0f, 5.0f), down, 3.9f, false},     // ends short of it
        {Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.70710677f, 0.70710677f), 10.0f, false},
    };
    // The last case keeps x at 2 along its whole length. It crosses the box's range in y and z,
    // but the gap in x alone is enough for a miss.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.mid.x << ", " << c.mid.y << ", " << c.mid.z << " half " << c.half);
        EXPECT_EQ(game::SegmentMeetsBox(c.mid, c.dir, c.half, min, max), c.hit);
    }
}

TEST_F(PetRoomTest, TheEggAndThePuppyAreHitWhereTheyShowAndNowhereElse) {
    for (const bool hatched : {false, true}) {
        SCOPED_TRACE(hatched ? "the puppy" : "the egg");
        if (hatched) {
            Hatched(1);
        } else {
            Visit();
        }
        Room();
        // One step is run before the rectangle is read, so that the pet is measured as a frame
        // shows it.
        Step();
        const kesto::core::Rectf rect = Scene().GetScreenRect();
        // An empty rectangle would make the checks below say little, so the test stops here if the
        // pet is not visibly large.
        ASSERT_GT(rect.GetWidth(), 10.0f);
        ASSERT_GT(rect.GetHeight(), 10.0f);
        const Vector2f centre((rect.min.x + rect.max.x) / 2, (rect.min.y + rect.max.y) / 2);
        EXPECT_TRUE(Scene().HitTest(centre));
        EXPECT_FALSE(Scene().HitTest(Vector2f(rect.max.x + 20.0f, centre.y)));
        EXPECT_FALSE(Scene().HitTest(Vector2f(centre.x, rect.min.y - 20.0f)));
        // A loose bound on purpose: the model need not be centred on the marker, just within one
        // width of it.
        EXPECT_NEAR(centre.x, m_room->GetPetX(), rect.GetWidth()) << "at the room's marker";
    }
}

TEST_F(PetRoomTest, AWishChoosesWhatThePetCanHaveAndLastsThreeToFourSeconds) {
    CPetData& pet = Hatched(1);
    Room();
    // Seeded draws: foods and toys both possible, each kind comes up.
    std::map<int, int> kinds;
    for (int seed = 1; seed <= 20; ++seed) {
        kesto::core::RandomSeedWith(seed);
        // The last wish is hidden first, so that each seed makes a draw of its own.
        Scene().SetWishVisible(false);
        m_room->ShowWish(nullptr, false);
        ASSERT_TRUE(Scene().IsWishVisible());
        ++kinds[m_room->GetWishKind()];
        const game::SpritePlayer* icon = m_room->GetWishIcon();
        // Icons are compared by address: the one shown has to be the very sprite the room keeps
        // for one of the pet's foods or toys, matching the kind reported.
        bool ofItsKind = false;
        if (m_room->GetWishKind() == CPetRoomView::kWishToy) {
            for (int i = 0; i < pet.GetToyCount(); ++i) ofItsKind |= icon == m_room->IconOf(*pet.GetToy(i));
        } else {
            for (int i = 0; i < pet.GetFoodCount(); ++i) ofItsKind |= icon == m_room->IconOf(*pet.GetFood(i));
        }
        EXPECT_TRUE(ofItsKind) << "seed " << seed;
    }
    EXPECT_GT(kinds[CPetRoomView::kWishFood], 0);
    EXPECT_GT(kinds[CPetRoomView::kWishToy], 0);
    // Nothing to want: the food counter full and every toy cooling down.
    pet.SetStatValue(Stat::kFood, pet.GetStatMax(Stat::kFood));
    for (int i = 0; i < pet.GetToyCount(); ++i) {
        game::CPetToy& toy = *pet.GetToy(i);
        // Each toy is used up to its limit, which starts its cooldown and takes it out of the
        // draw.
        for (int u = 0; u < toy.GetMaxUses(); ++u) toy.CountUse();
    }
    // Ten seeds, because the absence of a wish must not depend on what is drawn.
    for (int seed = 1; seed <= 10; ++seed) {
        kesto::core::RandomSeedWith(seed);
        Scene().SetWishVisible(false);
        m_room->ShowWish(nullptr, false);
        EXPECT_FALSE(Scene().IsWishVisible()) << "seed " << seed;
    }
    // The life: shown at t, still there at t + 3, gone after.
    m_room->ShowWish(pet.GetFood(0), false);
    const std::int64_t t = Now();
    // The food counter is still full here, yet the bubble shows, since a named food skips the
    // draw. The clock has whole seconds: a bubble raised late within second t, visible through t +
    // 3 and gone at t + 4, lasts between three and four seconds.
    for (std::int64_t s : {t, t + 1, t + 3}) {
        SetNow(s);
        Step();
        EXPECT_TRUE(Scene().IsWishVisible()) << "at t + " << s - t;
    }
    SetNow(t + 4);
    Step();
    EXPECT_FALSE(Scene().IsWishVisible());
    EXPECT_EQ(m_room->GetWishIcon(), nullptr);
}

TEST_F(PetRoomTest, AFoodThePlayerLacksSendsThePetToABakeryOrDropsTheRequest) {
    Hatched(1);
    Room();
    // The purse starts empty, so the first food counts 0 and the request goes looking for a place
    // to buy it.
    Scene().Feed(0);
    // No town map and no shop here: nothing happens at all.
    EXPECT_TRUE(Scene().IsIdleAndAlone());
    // Not even the coin offer is made: it would have left a money line among the calls.
    EXPECT_TRUE(m_owner.calls.empty());
    EXPECT_EQ(m_saves.saves, 0);
}

TEST_F(PetRoomTest, TheBubbleOpensTheWindowOfItsWishAndTheArrowFindsThePet) {
    CPetData& pet = Hatched(1);
    Room();
    m_room->OpenWishWindow();
    EXPECT_TRUE(m_owner.calls.empty()) << "no bubble, no window";
    std::map<int, std::string> windows;
    for (int seed = 1; seed <= 8; ++seed) {
        kesto::core::RandomSeedWith(seed);
        Scene().SetWishVisible(false);
        m_room->ShowWish(nullptr, false);
        // Cleared after the wish is shown, so that the one call counted below comes from opening
        // the window.
        m_owner.calls.clear();
        m_room->OpenWishWindow();
        ASSERT_EQ(m_owner.calls.size(), 1u);
        windows[m_room->GetWishKind()] = m_owner.calls[0];
    }
    // Eight seeds have to bring up both kinds, or an entry would be missing from the map and the
    // comparison would fail.
    EXPECT_EQ(windows, (std::map<int, std::string>{{CPetRoomView::kWishFood, "create food"},
                                                   {CPetRoomView::kWishToy, "create toy"}}));
    // The tutorial's steps that point at the pet place an arrow left of it,
    // once the tutorial asked for one by a negative x.
    pet.SetTutorialPet(true);
    for (int step : {2, 5, 8}) {
        SCOPED_TRACE(step);
        m_keeper.step = step;
        // Asked for anew at each step, because step 2 has put a real position in place of the -1.
        // Without it, step 5 could not show that the arrow is left alone.
        m_room->SetArrow(3, -1.0f, 0.0f, 1);
        Step();
        const kesto::core::Rectf rect = Scene().GetScreenRect();
        if (step == 5) {
            EXPECT_EQ(m_room->GetArrowX(), -1.0f);
        } else {
            // The arrow points at the left edge of the pet, half way up.
            EXPECT_EQ(m_room->GetArrowX(), rect.min.x);
            EXPECT_EQ(m_room->GetArrowY(), (rect.min.y + rect.max.y) / 2);
        }
    }
}

TEST_F(PetRoomTest, AWideScreenDrawsTheRoomLargerButPlacesThePetByTheUIScale) {
    Visit();
    // Indexed by `wide`: false fills the first place and true the second.
    float x[2] = {}, y[2] = {};
    for (bool wide : {false, true}) {
        m_screen.wide = wide;
        Room();
        const float s = m_room->GetUIScale();
        EXPECT_FLOAT_EQ(m_room->GetBackground().GetScale(), wide ? s * CPetRoomView::kWideBackground : s);
        x[wide] = m_room->GetPetX();
        y[wide] = m_room->GetPetY();
        // With a UI scale of 1 the pet stands at 320 / 2 + 150 = 310. The wide background's extra
        // factor takes no part in this.
        EXPECT_FLOAT_EQ(y[wide], kHeight / 2.0f + 150.0f * s) << "the room's marker 0, 150 below its middle";
        m_room.reset();
    }
    // The positions match exactly, so the larger background does not move the pet.
    EXPECT_EQ(x[0], x[1]);
    EXPECT_EQ(y[0], y[1]);
}

TEST_F(PetRoomTest, TheRoomDrawsTheEggInItsRoomWithTheWishBubble) {
    CPetData& pet = Visit();
    Room();
    m_room->ShowWish(pet.GetFood(0), false);
    Step();
    const std::vector<unsigned char> frame = DrawFrame("pet_room.png");
    // data/sprites/room_kennel.json: the kennel's colour in the corners.
    EXPECT_TRUE(FrameShows(frame, 5, 5, 0xc9, 0xa7, 0x7c));
    // Opposite corners, 5 pixels in, show that the background covers the frame from one end to the
    // other.
    EXPECT_TRUE(FrameShows(frame, kWidth - 5, kHeight - 5, 0xc9, 0xa7, 0x7c));
    // The egg covers the room at its place (its middle, half way up).
    const kesto::core::Rectf egg = Scene().GetScreenRect();
    const int ex = static_cast<int>((egg.min.x + egg.max.x) / 2);
    const int ey = static_cast<int>((egg.min.y + egg.max.y) / 2);
    // Checked by what is not there: any colour but the kennel's passes, so the test does not
    // depend on how the egg is shaded.
    EXPECT_FALSE(FrameShows(frame, ex, ey, 0xc9, 0xa7, 0x7c)) << "no egg at " << ex << ", " << ey;
    // pets_ui.json: the bubble's colour inside its tap rectangle.
    const kesto::core::Rectf& bubble = m_room->GetBubbleRect();
    // A fifth of the way in and half way down: a bubble 100 wide that starts at x = 200 is read at
    // 220.
    const int bx = static_cast<int>(bubble.min.x + bubble.GetWidth() * 0.2f);
    const int by = static_cast<int>(bubble.min.y + bubble.GetHeight() * 0.5f);
    EXPECT_TRUE(FrameShows(frame, bx, by, 0xff, 0xfd, 0xf4)) << "no bubble at " << bx << ", " << by;
}

std::string Fraction(int value, int max) {
    return std::to_string(value) + "/" + std::to_string(max);
}
std::string Counter(const CPetData& pet, Stat stat) {
    return Fraction(pet.GetStatValue(stat), pet.GetStatMax(stat));
}

TEST_F(PetRoomTest, TheInfoPopupShowsTheCountersOrTheLevelUpByThePetsState) {
    using Hud = game::PetHudPopupGui;
    // Compares all the texts by position: experience, level-up, petting, food, play. An empty text
    // means that the place shows nothing.
    const auto check = [](const CPetData& pet, const std::vector<std::string>& texts, std::vector<int> art,
                          const char* what) {
        const Hud::Content c = Hud::ContentOf(pet);
        EXPECT_EQ(std::vector<std::string>(std::begin(c.texts), std::end(c.texts)), texts) << what;
        // Entries past artCount are not part of the content, so the comparison stops there.
        EXPECT_EQ(std::vector<int>(c.art, c.art + c.artCount), art) << what;
    };
    CPetData& egg = Visit();
    ASSERT_EQ(egg.GetLevel(), 0);
    check(egg, {"", "", "", Counter(egg, Stat::kPetting), ""}, {3}, "an egg: its petting in the food place");

    // Hatched replaces the pet, so `egg` must not be used from here on. The same holds for `awake`
    // after the Visit further down.
    CPetData& awake = Hatched(150);
    ASSERT_LT(awake.GetLevel(), CPetData::PET_MAX_LEVEL);
    awake.SetStatValue(Stat::kFood, 2);
    // Kept as text before the pet falls asleep, as the sleeping popup has to show the same value.
    const std::string xp = Fraction(awake.GetXpIntoLevel(), awake.GetXpSpanOfLevel());
    check(awake,
          {xp, "", Counter(awake, Stat::kPetting), Counter(awake, Stat::kFood), Counter(awake, Stat::kPlay)},
          {3, 0, 2, 4}, "awake below the top level");

    awake.StartSleep(Now());
    ASSERT_GE(awake.GetSleepLeft(), 1);
    check(awake, {xp, "", "", "", ""}, {0}, "asleep: the experience alone");

    // One point below the next level: the level-up waits for the waking.
    const int threshold = awake.GetPetXp() - awake.GetXpIntoLevel() + awake.GetXpSpanOfLevel();
    m_entity.SetPetXp(threshold - 1);
    CPetData& pending = Visit();
    pending.StartSleep(Now());
    ASSERT_TRUE(pending.IsLevelUpPending());
    check(pending, {"", "A new level soon", "", "", ""}, {1}, "asleep with a level-up");

    // Far more experience than the top level needs, and the level stays at its maximum.
    CPetData& top = Hatched(100000000);
    ASSERT_EQ(top.GetLevel(), CPetData::PET_MAX_LEVEL);
    check(top, {"", "", Counter(top, Stat::kPetting), Counter(top, Stat::kFood), Counter(top, Stat::kPlay)},
          {3, 2, 4}, "the top level: no experience");
}

TEST_F(PetRoomTest, AGaugeMarkerBlinksEveryHundredMillisecondsForSevenHundred) {
    CPetData& pet = Hatched(150);
    pet.SetStatValue(Stat::kFood, pet.GetStatMax(Stat::kFood));
    game::PetProgressBar bar(pet, Stat::kFood, 10);
    EXPECT_TRUE(bar.Update(nullptr, 17)) << "a full gauge shows its marker";
    bar.Blink();
    std::string seen;
    // The first update takes 50 ms and the others 100, so the marker is read in the middle of each
    // hundred, at 50, 150 and so on up to 750. That keeps the readings away from the moments when
    // it switches.
    for (int ms = 50; ms <= 750; ms += 100) seen += bar.Update(nullptr, ms == 50 ? 50 : 100) ? '1' : '0';
    // Hidden to 100 ms, shown to 200 ms, ... hidden from 600 ms and in the
    // frame that ends the blink; then shown again, the gauge being full.
    EXPECT_EQ(seen, "01010100");
    EXPECT_FALSE(bar.IsBlinking());
    EXPECT_TRUE(bar.Update(nullptr, 17));
    // An empty gauge has no marker outside a blink, which shows that the marker before came from
    // the full counter.
    pet.SetStatValue(Stat::kFood, 0);
    EXPECT_FALSE(bar.Update(nullptr, 17));
}

}  // namespace
