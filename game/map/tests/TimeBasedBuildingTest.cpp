// Time-based buildings under a fake clock: building, producing, ready
// strictly after the period, the staged collection, the energy-free
// template, minigame hosts, spells and a save and reload.

#include <gtest/gtest.h>

#include <limits>

#include "datarecords/entities/gen/CCommunityBuildingEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/map/TimeBasedBuilding.h"
#include "game/map/tests/TimerBuildingSupport.h"

namespace {

using game::IFlyingIconManager;
using game::TimeBasedBuilding;
using timertest::TimerTown;
using towntest::QuestEvent;

// The same tag asks the town for the building and is later compared with the type its entity
// reports.
const std::uint32_t kTbbu = MakeEntityTag("TBBU");

// Places a building of the given template and taps it through its construction, so a test can
// start from a producing or ready one. Returns null when the town builds nothing or another class,
// which is why callers assert on the result first.
TimeBasedBuilding* BuildFinished(TimerTown& town, int templateId) {
    auto* b = dynamic_cast<TimeBasedBuilding*>(town.Build(kTbbu, templateId));
    if (b == nullptr) return nullptr;
    // Tapping stops as soon as construction ends, because one more tap would act on the finished
    // building: show its window or collect from it. Four taps is only a cap that keeps a stuck
    // construction from looping for ever; kTimeBased needs two.
    for (int i = 0; i < 4 && b->IsInConstruction(); ++i) timertest::Tap(*b, 3000);
    return b;
}

// The production start is stamped twice, at placement and again when the last construction tap
// ends. The test follows both stamps through a two-step construction.
TEST(TimeBasedBuildingTest, BuildTapsFinishIntoProducingFromThatMoment) {
    TimerTown town;
    auto* b = dynamic_cast<TimeBasedBuilding*>(town.Build(kTbbu, timertest::kTimeBased));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsInConstruction());
    EXPECT_EQ(b->GetProductionStart(), static_cast<double>(timertest::FakeClock::Seconds()))
        << "first placement starts the clock";
    // Moves the clock between placement and the finishing tap. Without this gap both stamps would
    // be equal and the last start check could not tell them apart.
    town.clock.Advance(5000);
    timertest::Tap(*b, 3000);
    EXPECT_EQ(b->GetConstructionStep(), 1);
    EXPECT_TRUE(b->IsInConstruction());
    EXPECT_EQ(town.wallet.energy, 5) << "building costs no energy";
    timertest::Tap(*b, 3000);
    EXPECT_FALSE(b->IsInConstruction());
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_EQ(b->GetProductionStart(), static_cast<double>(timertest::FakeClock::Seconds()))
        << "the finished building produces from now, not from its placement";
    EXPECT_EQ(town.host.saves, 1);
    EXPECT_EQ(town.town.quests.events, (std::vector<QuestEvent>{{10, timertest::kTimeBased, 1}}));
}

// The period is 600 s and the comparison is strict: 599 and 600 elapsed seconds leave state 0, 601
// gives state 1. Below tutorial step 12 the elapsed time is ignored, so 601 s at step 11 still
// gives state 0.
TEST(TimeBasedBuildingTest, ReadyStrictlyAfterThePeriod) {
    struct Case {
        std::int64_t advance;
        int tutorialStep;
        int state;
    };
    const Case cases[] = {
        {599, 12, 0},    {600, 12, 0}, {601, 12, 1},
        {100000, 12, 1}, {601, 11, 0},  // the tutorial holds the timer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.advance << " s, tutorial step " << c.tutorialStep);
        TimerTown town;
        TimeBasedBuilding* b = BuildFinished(town, timertest::kTimeBased);
        ASSERT_NE(b, nullptr);
        // Set after the construction, so every case is built under the same conditions and only
        // the timer sees the step.
        town.town.player.tutorialStep = c.tutorialStep;
        town.clock.Advance(c.advance);
        b->Update(16);
        EXPECT_EQ(b->GetState(), c.state);
        EXPECT_EQ(b->GetEntity().GetType(), kTbbu);
        // The state is kept in the entity as well as in the building. Both must change together,
        // since the entity is the part that carries data to a save.
        EXPECT_EQ(static_cast<const CCommunityBuildingEntity&>(b->GetEntity()).GetState(), c.state);
        EXPECT_EQ(b->IsStatusIconShown(), c.state == 1);
        if (c.tutorialStep < 12) {
            b->CashBoost();
            EXPECT_EQ(b->GetState(), 1) << "a cash boost works during the tutorial";
        }
    }
}

// Covers both ends of the remaining time, which stays between 0 and the full period of 600000 ms
// whatever the stored start says.
TEST(TimeBasedBuildingTest, StartInTheFutureCountsAsNoTimeAndRemainingNeverNegative) {
    TimerTown town;
    TimeBasedBuilding* b = BuildFinished(town, timertest::kTimeBased);
    ASSERT_NE(b, nullptr);
    // A start 5000 s ahead would give -5000 s elapsed; it counts as 0, so the whole 600000 ms
    // remain instead of 5600000.
    b->SetProductionStart(static_cast<double>(timertest::FakeClock::Seconds() + 5000));
    b->Update(16);
    EXPECT_EQ(b->GetState(), 0);
    game::CMapElement::_ProgressInfo info = b->GetProgressInfo();
    EXPECT_TRUE(info.timed);
    EXPECT_FALSE(info.visitors);
    EXPECT_EQ(info.total, 600000);
    EXPECT_EQ(info.remaining, 600000);
    EXPECT_EQ(info.skipCost, 1);
    // Overdue while the tutorial holds it: remaining stays at 0.
    town.town.player.tutorialStep = 5;
    // With 7200 s elapsed of a 600 s period the plain difference would be -6600 s; it is reported
    // as 0, and with nothing left to skip the cost is 0 too.
    b->SetProductionStart(static_cast<double>(timertest::FakeClock::Seconds() - 7200));
    b->Update(16);
    EXPECT_EQ(b->GetState(), 0);
    info = b->GetProgressInfo();
    EXPECT_EQ(info.remaining, 0);
    EXPECT_EQ(info.skipCost, 0);
    // A ruby building never charges for skipping.
    TimeBasedBuilding* rubies = BuildFinished(town, timertest::kTimeBasedRubies);
    ASSERT_NE(rubies, nullptr);
    EXPECT_EQ(rubies->GetProgressInfo().remaining, 600000);
    EXPECT_EQ(rubies->GetProgressInfo().skipCost, 0);
    rubies->CashBoost();
    EXPECT_FALSE(rubies->GetProgressInfo().timed) << "a ready building reports the base record";
}

// ElapsedSince takes a stamp stored as a double and the current time in whole seconds. Its result
// feeds the ready check, so odd stamps must yield a usable number rather than an error.
TEST(TimeBasedBuildingTest, ElapsedCountsTheStampsWholeSecondsAndNeverGoesNegative) {
    // The fraction is dropped from the stamp before subtracting: 200 - 100 = 100, whereas 200 -
    // 100.9 = 99.1 would truncate to 99.
    EXPECT_EQ(game::ElapsedSince(100.9, 200), 100);
    EXPECT_EQ(game::ElapsedSince(300.0, 200), 0);
    EXPECT_EQ(game::ElapsedSince(0.0, 200), 200) << "0 means long ago";
    EXPECT_EQ(game::ElapsedSince(-5.0, 200), 200);
    // A NaN compares false with everything, so it needs its own handling; it is treated like 0 and
    // gives the full 200. Likewise -5 gives 200, not 205.
    EXPECT_EQ(game::ElapsedSince(std::numeric_limits<double>::quiet_NaN(), 200), 200);
    // A double holds whole numbers exactly up to 2^53, so stamps near 2^33 lose nothing: (2^33 +
    // 1) - (2^33 - 400) = 401. Arithmetic in 32 bits would lose the high part.
    constexpr std::int64_t k2To33 = std::int64_t{1} << 33;
    EXPECT_EQ(game::ElapsedSince(static_cast<double>(k2To33 - 400), k2To33 + 1), 401) << "past 2^32 s";
    EXPECT_EQ(game::ElapsedSince(static_cast<double>(k2To33 + 5), k2To33), 0);
}

// The ready icon differs by template, 0 for the ordinary one and 30 for the free one. A cash boost
// makes each building ready without moving the clock.
TEST(TimeBasedBuildingTest, ReadyIconFollowsTheRewardKind) {
    const std::pair<int, int> cases[] = {{timertest::kTimeBased, 0}, {timertest::kTimeBasedFree, 30}};
    for (const auto& [templateId, icon] : cases) {
        TimerTown town;
        TimeBasedBuilding* b = BuildFinished(town, templateId);
        ASSERT_NE(b, nullptr);
        b->CashBoost();
        EXPECT_TRUE(b->IsStatusIconShown()) << templateId;
        EXPECT_EQ(b->GetStatusIconAnimation(), icon) << templateId;
    }
}

// A tap on a ready building runs in steps: the energy goes at the click, the rewards and the new
// start come at 1000 ms, and the state changes at 2000 ms. Code that reads the state between the
// last two still sees a ready building.
TEST(TimeBasedBuildingTest, CollectionIsStagedOverTheTap) {
    TimerTown town;
    TimeBasedBuilding* b = BuildFinished(town, timertest::kTimeBased);
    ASSERT_NE(b, nullptr);
    town.clock.Advance(601);
    b->Update(16);
    ASSERT_EQ(b->GetState(), 1);
    // Construction has already left a quest event and flying icons in these logs. They are emptied
    // so that the exact comparisons below see the collection alone.
    town.town.icons.icons.clear();
    town.town.quests.events.clear();
    town.host.events.clear();
    const double startBefore = b->GetProductionStart();

    b->OnClick();
    EXPECT_EQ(town.wallet.energy, 4) << "stage 1 spends the energy";
    EXPECT_EQ(town.host.events, (std::vector<std::tuple<int, int, int>>{{13055, 44410, 1}}));
    EXPECT_TRUE(town.town.icons.icons.empty());
    // 999 ms is one short of the reward stage, and the single millisecond after it crosses the
    // border. This also shows that tap time adds up over frames.
    b->Update(999);
    EXPECT_TRUE(town.town.icons.icons.empty());
    b->Update(1);
    EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kCoins), 30);
    EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kExperience), 4);
    EXPECT_EQ(town.town.quests.events, (std::vector<QuestEvent>{{2, timertest::kTimeBased, 1}}));
    EXPECT_EQ(b->GetState(), 1) << "the state changes at the end of the tap";
    EXPECT_GT(b->GetProductionStart(), startBefore);
    b->Update(1000);
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_FALSE(b->IsStatusIconShown());
    // The 601 s that made the building ready are still on the clock. Had the start not moved at
    // the reward stage, this frame would make it ready again.
    b->Update(16);
    EXPECT_EQ(b->GetState(), 0) << "the timer restarted at the collection";
}

// Without energy an ordinary building drops the tap and stays ready, so nothing is lost and the
// player can try again. The free template collects anyway.
TEST(TimeBasedBuildingTest, NoEnergyAbandonsTheTapExceptForTemplate605) {
    for (int templateId : {timertest::kTimeBased, timertest::kTimeBasedFree}) {
        SCOPED_TRACE(templateId);
        TimerTown town;
        TimeBasedBuilding* b = BuildFinished(town, templateId);
        ASSERT_NE(b, nullptr);
        town.wallet.energy = 0;
        b->CashBoost();
        town.town.icons.icons.clear();
        town.host.events.clear();
        // 2000 ms is long enough for both the reward stage and the end of the tap, so an abandoned
        // tap is told apart from one that is merely unfinished.
        timertest::Tap(*b, 2000);
        if (templateId == timertest::kTimeBasedFree) {
            EXPECT_EQ(town.host.events, (std::vector<std::tuple<int, int, int>>{{13055, 44410, 0}}));
            EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kEnergy), 5);
            EXPECT_EQ(b->GetState(), 0);
            // The counter is not reset after the build, so it covers the construction taps as well
            // as the collection.
            EXPECT_EQ(town.wallet.checks, 0) << "energy is not even asked for";
        } else {
            EXPECT_TRUE(town.host.events.empty());
            EXPECT_TRUE(town.town.icons.icons.empty());
            EXPECT_EQ(b->GetState(), 1);
            // No click may stay pending, or a later frame could carry on with a collection that
            // was never paid for.
            EXPECT_EQ(b->pendingClickState, 0);
        }
        EXPECT_EQ(town.wallet.energy, 0);
    }
}

// A click while producing only opens the information window and costs nothing. CollectMeInstantly
// has no tap to wait for, so it resets the state and the start within the call, with no Update in
// between.
TEST(TimeBasedBuildingTest, CollectOutsideATapRestartsAtOnceAndTapsWhileProducingShowTheWindow) {
    TimerTown town;
    TimeBasedBuilding* b = BuildFinished(town, timertest::kTimeBased);
    ASSERT_NE(b, nullptr);
    b->OnClick();
    EXPECT_EQ(town.screens.infoWindows, (std::vector<game::CMapElement*>{b}));
    EXPECT_EQ(town.wallet.energy, 5);
    b->CashBoost();
    // Separates the new start from the one stamped when construction ended; with no time passed
    // the start check would pass either way.
    town.clock.Advance(30);
    b->CollectMeInstantly(1);
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_EQ(b->GetProductionStart(), static_cast<double>(timertest::FakeClock::Seconds()));
    EXPECT_EQ(town.town.effects.particles.back(), "PS007 Fireworks");
}

// A building that hosts a minigame opens the launcher instead of paying out. Whether the player
// has a record for that minigame decides only if it begins ready or producing; a click leads to
// the launcher in both cases.
TEST(TimeBasedBuildingTest, MinigameHostOpensTheLauncherAndStartsReadyUntilRecorded) {
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded);
        TimerTown town;
        if (recorded) town.town.player.recorded[timertest::kMinigame] = 1;
        TimeBasedBuilding* b = BuildFinished(town, timertest::kTimeBasedGame);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->HostsMinigame());
        // Unrecorded: ready with start 0 after the last step, which the tap's
        // end turns into producing from "long ago", ready at the next frame.
        b->Update(16);
        EXPECT_EQ(b->GetState(), recorded ? 0 : 1);
        if (recorded) {
            EXPECT_EQ(b->GetStatusIconAnimation(), game::CTimedBuilding::kStatusMinigame);
        }
        // While the launcher may not open, the click must leave no launch behind. The same
        // building is then clicked again with it allowed.
        town.screens.launcherMayOpen = false;
        b->OnClick();
        EXPECT_TRUE(town.screens.launches.empty());
        town.screens.launcherMayOpen = true;
        b->OnClick();
        // Six frames of 500 ms give the tap 3000 ms, enough to run through all its stages.
        for (int i = 0; i < 6; ++i) b->Update(500);
        ASSERT_FALSE(town.screens.launches.empty());
        EXPECT_EQ(town.screens.launches[0].minigameId, timertest::kMinigame);
        EXPECT_EQ(town.screens.launches[0].minutes, 10);
        // The icon log was not cleared, so the total spans the building's whole life: 75 coins
        // from finishing it and none from the launch, which takes no energy either.
        EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kCoins), 75) << "only the finishing coins";
        EXPECT_EQ(town.wallet.energy, 5);
    }
}

// The two spells suit opposite phases: the finishing one is accepted only during construction, the
// speed one only while producing. An unknown id such as 999 is refused.
TEST(TimeBasedBuildingTest, SpellsFinishTheConstructionOrAreOnlyAccepted) {
    TimerTown town;
    auto* b = dynamic_cast<TimeBasedBuilding*>(town.Build(kTbbu, timertest::kTimeBased));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->CanReceiveSpell(timertest::kSpellFinish));
    EXPECT_FALSE(b->CanReceiveSpell(timertest::kSpellSpeed));
    EXPECT_FALSE(b->CanReceiveSpell(999));
    // Completes both remaining steps in one go, from step 0 to 2, and leaves the building
    // producing, not ready.
    b->ReceiveSpell(timertest::kSpellFinish);
    EXPECT_FALSE(b->IsInConstruction());
    EXPECT_EQ(b->GetConstructionStep(), 2);
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_EQ(town.town.effects.particles.back(), "PS009 Potion01");
    EXPECT_FALSE(b->CanReceiveSpell(timertest::kSpellFinish));
    EXPECT_TRUE(b->CanReceiveSpell(timertest::kSpellSpeed));
    b->CashBoost();
    EXPECT_FALSE(b->CanReceiveSpell(timertest::kSpellSpeed)) << "not while ready";
}

// Saves one building in each phase, producing, ready and half built, since each relies on
// different stored values: the start, the state and the construction step.
TEST(TimeBasedBuildingTest, SaveAndReloadKeepEveryTimer) {
    TimerTown town;
    TimeBasedBuilding* producing = BuildFinished(town, timertest::kTimeBased);
    ASSERT_NE(producing, nullptr);
    const double start = producing->GetProductionStart();
    TimeBasedBuilding* ready = BuildFinished(town, timertest::kTimeBasedFree);
    ASSERT_NE(ready, nullptr);
    ready->CashBoost();
    auto* building = dynamic_cast<TimeBasedBuilding*>(town.Build(kTbbu, timertest::kTimeBased));
    ASSERT_NE(building, nullptr);
    // One tap of the two needed, so the reload must restore a step that is neither the first nor
    // the last.
    timertest::Tap(*building, 3000);

    auto* p = dynamic_cast<TimeBasedBuilding*>(town.SaveAndReload(producing));
    auto* r = dynamic_cast<TimeBasedBuilding*>(town.SaveAndReload(ready));
    auto* c = dynamic_cast<TimeBasedBuilding*>(town.SaveAndReload(building));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(p->GetProductionStart(), start);
    EXPECT_EQ(p->GetState(), 0);
    EXPECT_EQ(r->GetState(), 1);
    EXPECT_TRUE(r->IsStatusIconShown());
    EXPECT_EQ(c->GetConstructionStep(), 1);
    EXPECT_TRUE(c->IsInConstruction());
    // The reloaded timer runs on from the stored start.
    town.clock.Advance(600);
    // Exactly 600 s after the stored start is still too early; the one second added next passes
    // the strict limit, as it does for a building that was never reloaded.
    p->Update(16);
    EXPECT_EQ(p->GetState(), 0);
    town.clock.Advance(1);
    p->Update(16);
    EXPECT_EQ(p->GetState(), 1);
}

}  // namespace
