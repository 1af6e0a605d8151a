// Community buildings under a fake clock: the taps up to the waiting step,
// the inauguration (energy first, once, also after a reload), the community
// counter, ready strictly after the period, the staged collection and a
// save and reload.

#include <gtest/gtest.h>

#include "datarecords/entities/gen/CCommunityBuildingEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/map/CommunityBuilding.h"
#include "game/map/tests/TimerBuildingSupport.h"

namespace {

using game::CCommunityBuilding;
using game::IFlyingIconManager;
using timertest::TimerTown;
using towntest::QuestEvent;

const std::uint32_t kComm = MakeEntityTag("COMM");

// Reads the counter from the town's record on each call, so a check sees the value as it stands at
// that moment.
int Counter(TimerTown& town) {
    return town.Map().GetTownRecord().GetTownCounter();
}

// Null when Build gives no CCommunityBuilding; the callers test for it.
CCommunityBuilding* CommunityBuildingPlace(TimerTown& town, int templateId) {
    return dynamic_cast<CCommunityBuilding*>(town.Build(kComm, templateId));
}

// Taps up to the waiting step.
CCommunityBuilding* PlaceWaiting(TimerTown& town, int templateId) {
    CCommunityBuilding* b = CommunityBuildingPlace(town, templateId);
    // A template that starts at the waiting step gets no tap at all, and the limit of four ends
    // the loop if the step is never reached.
    for (int i = 0; b != nullptr && i < 4 && !b->IsAtWaitingStep(); ++i) timertest::Tap(*b, 3000);
    return b;
}

// Takes a building through the whole construction. The click at the waiting step opens a screen,
// whose stored callback stands for the player's confirmation; calling it finishes the building. It
// costs one energy and leaves reward icons and quest events behind, which a test must clear if it
// counts later ones.
CCommunityBuilding* PlaceInaugurated(TimerTown& town, int templateId) {
    CCommunityBuilding* b = PlaceWaiting(town, templateId);
    if (b == nullptr) return nullptr;
    b->OnClick();
    if (town.screens.inaugurations.empty()) return nullptr;
    // The newest screen is the one this click opened; a town with several buildings has older
    // callbacks in the list.
    town.screens.inaugurations.back()();
    return b;
}

TEST(CommunityBuildingTest, TapsLeadToTheWaitingStepWhichOpensTheInauguration) {
    TimerTown town;
    CCommunityBuilding* b = CommunityBuildingPlace(town, timertest::kCommunity);
    ASSERT_NE(b, nullptr);
    timertest::Tap(*b, 3000);
    EXPECT_EQ(b->GetConstructionStep(), 1);
    EXPECT_FALSE(b->IsAtWaitingStep());
    timertest::Tap(*b, 3000);
    ASSERT_TRUE(b->IsAtWaitingStep());
    EXPECT_TRUE(b->IsInConstruction());
    EXPECT_EQ(b->GetState(), CCommunityBuilding::kStateWaiting);
    // The record holds the waiting state too, which is what lets it survive a save.
    EXPECT_EQ(static_cast<const CCommunityBuildingEntity&>(b->GetEntity()).GetState(), 2);
    EXPECT_EQ(b->GetStatusIconAnimation(), CCommunityBuilding::kStatusWaiting);
    EXPECT_TRUE(b->IsStatusIconShown());
    // Coins, save and counter belong to the confirmation, so reaching the waiting step must leave
    // all three at 0.
    EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kCoins), 0) << "no completion rewards yet";
    EXPECT_EQ(town.host.saves, 0);
    EXPECT_EQ(Counter(town), 0);

    b->OnClick();
    // No time passes between the click and this check, so the screen may not depend on a later
    // Update.
    EXPECT_EQ(town.screens.inaugurations.size(), 1u) << "one screen, at once";
    EXPECT_EQ(b->GetBuildEffectTimeLeft(), 0) << "no build effect at the waiting step";
    EXPECT_TRUE(b->CanBeClicked());
    EXPECT_EQ(town.wallet.energy, 5) << "the tap itself costs nothing";
    EXPECT_TRUE(b->IsInConstruction()) << "a dismissed screen leaves it waiting";
}

TEST(CommunityBuildingTest, ASingleClickTemplateStartsAtTheWaitingStep) {
    TimerTown town;
    CCommunityBuilding* b = CommunityBuildingPlace(town, timertest::kCommunityQuick);
    ASSERT_NE(b, nullptr);
    // No tap has been made: step 0 is already the waiting step, and the click below opens the
    // screen without raising the step.
    EXPECT_TRUE(b->IsAtWaitingStep());
    b->OnClick();
    EXPECT_EQ(town.screens.inaugurations.size(), 1u);
    EXPECT_EQ(b->GetConstructionStep(), 0);
}

TEST(CommunityBuildingTest, InaugurationSpendsEnergyFinishesAndPaysOnce) {
    TimerTown town;
    CCommunityBuilding* b = PlaceWaiting(town, timertest::kCommunity);
    ASSERT_NE(b, nullptr);
    b->OnClick();
    ASSERT_EQ(town.screens.inaugurations.size(), 1u);
    // Drops what the construction taps left, so the sums below belong to the inauguration alone.
    town.town.icons.icons.clear();
    town.town.quests.events.clear();

    town.wallet.energy = 0;
    // The same stored callback is called three times in this test. This first call finds no energy
    // and must leave the building waiting, so that a later confirmation can still succeed.
    town.screens.inaugurations[0]();
    EXPECT_TRUE(b->IsAtWaitingStep()) << "no energy: still waiting";
    EXPECT_EQ(town.wallet.energy, 0) << "energy is checked before it is spent";
    EXPECT_TRUE(town.town.icons.icons.empty());

    town.wallet.energy = 3;
    // Moves the clock away from the time of placing, so the production start checked below can
    // match only if it is taken at the confirmation.
    town.clock.Advance(50);
    town.screens.inaugurations[0]();
    EXPECT_FALSE(b->IsInConstruction());
    EXPECT_EQ(b->GetConstructionStep(), 3);
    EXPECT_EQ(town.wallet.energy, 2);
    EXPECT_EQ(b->GetState(), CCommunityBuilding::kStateProducing);
    EXPECT_EQ(b->GetProductionStart(), static_cast<double>(timertest::FakeClock::Seconds()));
    EXPECT_EQ(Counter(town), 15);
    EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kExperience), 13);
    // These rewards, like the counter's 15, are paid once; the repeated call further down must
    // leave the same sums.
    EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kCoins), 75);
    EXPECT_EQ(town.town.quests.events, (std::vector<QuestEvent>{{10, timertest::kCommunity, 1}}));
    EXPECT_EQ(town.host.saves, 1);
    EXPECT_EQ(town.town.effects.particles.back(), "PS007 Fireworks");
    EXPECT_TRUE(b->IsProductionAnimationRunning());

    // A second confirmation (a screen pushed twice) changes nothing.
    town.screens.inaugurations[0]();
    // The energy staying at 2 shows that the callback looks at the state of the building before it
    // spends; a check made later would cost the player one more.
    EXPECT_EQ(town.wallet.energy, 2);
    EXPECT_EQ(Counter(town), 15);
    EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kCoins), 75);
    EXPECT_EQ(town.host.saves, 1);
}

TEST(CommunityBuildingTest, AReloadAtTheWaitingStepCanStillBeInaugurated) {
    TimerTown town;
    CCommunityBuilding* waiting = PlaceWaiting(town, timertest::kCommunity);
    ASSERT_NE(waiting, nullptr);
    auto* b = dynamic_cast<CCommunityBuilding*>(town.SaveAndReload(waiting));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsAtWaitingStep());
    EXPECT_EQ(b->GetState(), CCommunityBuilding::kStateWaiting);
    EXPECT_EQ(b->GetStatusIconAnimation(), CCommunityBuilding::kStatusWaiting);
    EXPECT_FALSE(b->IsSiteShown()) << "the waiting building shows its finished look";
    // The screen list is still empty before this click, so the callback used below comes from the
    // reloaded building and not from the one that was saved.
    b->OnClick();
    ASSERT_EQ(town.screens.inaugurations.size(), 1u);
    town.screens.inaugurations[0]();
    EXPECT_FALSE(b->IsInConstruction());
    EXPECT_EQ(b->GetState(), CCommunityBuilding::kStateProducing);
    EXPECT_EQ(Counter(town), 15);
    EXPECT_EQ(town.host.saves, 1);
}

TEST(CommunityBuildingTest, TheConfirmationOfARemovedBuildingDoesNothing) {
    TimerTown town;
    CCommunityBuilding* b = PlaceWaiting(town, timertest::kCommunity);
    ASSERT_NE(b, nullptr);
    b->OnClick();
    ASSERT_EQ(town.screens.inaugurations.size(), 1u);
    town.Map().RemoveElement(b, true);
    // The callback outlasts the building's place on the map, so it must notice the removal before
    // it spends energy or changes the counter.
    town.screens.inaugurations[0]();
    EXPECT_EQ(town.wallet.energy, 5);
    EXPECT_EQ(Counter(town), 0);
}

TEST(CommunityBuildingTest, ReadyStrictlyAfterThePeriodAndOnlyInTheOwnTown) {
    struct Case {
        std::int64_t advance;
        int visitMode;
        int tutorialStep;
        int state;
    };
    // State 0 is producing and 1 is ready. The first two rows lie on either side of the 600-second
    // limit; the other two repeat the 601 seconds with one condition changed each, a visit or an
    // early tutorial step, and either one alone keeps the building producing.
    const Case cases[] = {
        {600, 0, 12, 0},
        {601, 0, 12, 1},
        {601, 1, 12, 0},
        {601, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.advance << " s, visit mode " << c.visitMode << ", step " << c.tutorialStep);
        TimerTown town;
        CCommunityBuilding* b = PlaceInaugurated(town, timertest::kCommunity);
        ASSERT_NE(b, nullptr);
        // The visit mode and the tutorial step are set after the inauguration, so they act on the
        // Update alone and not on the clicks that got the building there.
        town.town.visit.Set(c.visitMode);
        town.town.player.tutorialStep = c.tutorialStep;
        town.clock.Advance(c.advance);
        b->Update(16);
        EXPECT_EQ(b->GetState(), c.state);
        // The element and its record must agree, or a save would bring back another state than the
        // one on screen.
        EXPECT_EQ(static_cast<const CCommunityBuildingEntity&>(b->GetEntity()).GetState(), c.state);
    }
}

TEST(CommunityBuildingTest, ReadyIconsAndSkipCostFollowTheRewardKind) {
    // Each row is a template, the icon shown when it is ready, and the cost of skipping the wait.
    const std::tuple<int, int, int> cases[] = {{timertest::kCommunity, 0, 1},
                                               {timertest::kCommunityRubies, 38, 0}};
    for (const auto& [templateId, icon, skipCost] : cases) {
        SCOPED_TRACE(templateId);
        TimerTown town;
        CCommunityBuilding* b = PlaceInaugurated(town, templateId);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetProgressInfo().skipCost, skipCost);
        // In milliseconds: a period of 600 seconds.
        EXPECT_EQ(b->GetProgressInfo().total, 600000);
        // Makes both kinds ready, also the one whose skip cost is 0, and without moving the clock.
        b->CashBoost();
        EXPECT_EQ(b->GetState(), CCommunityBuilding::kStateReady);
        EXPECT_EQ(b->GetStatusIconAnimation(), icon);
        EXPECT_TRUE(b->IsStatusIconShown());
        // Looks at the last event alone, since the inauguration may have reported others before
        // it.
        EXPECT_EQ(std::get<0>(town.host.events.back()), CCommunityBuilding::kCashBoostEvent);
    }
}

TEST(CommunityBuildingTest, CollectionIsStagedAndNeedsEnergy) {
    TimerTown town;
    CCommunityBuilding* b = PlaceInaugurated(town, timertest::kCommunity);
    ASSERT_NE(b, nullptr);
    town.clock.Advance(601);
    b->Update(16);
    ASSERT_EQ(b->GetState(), CCommunityBuilding::kStateReady);
    // Removes the inauguration's rewards and events, so the checks below count the collection
    // alone.
    town.town.icons.icons.clear();
    town.town.quests.events.clear();

    town.wallet.energy = 0;
    // Without energy the tap must leave the building ready, so the product is still there for the
    // second attempt.
    timertest::Tap(*b, 2000);
    EXPECT_TRUE(town.town.icons.icons.empty()) << "no energy, nothing collected";
    EXPECT_EQ(b->GetState(), CCommunityBuilding::kStateReady);

    town.wallet.energy = 1;
    // The stages come one by one: the energy goes at the click, coins, experience and the quest
    // event follow after 1000 ms, and production restarts after 2000 ms.
    b->OnClick();
    EXPECT_EQ(town.wallet.energy, 0);
    EXPECT_EQ(std::get<1>(town.host.events.back()), 44410);
    b->Update(1000);
    EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kCoins), 20);
    EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kExperience), 3);
    EXPECT_EQ(town.town.quests.events, (std::vector<QuestEvent>{{2, timertest::kCommunity, 1}}));
    // Still ready although the rewards are out; the state changes when the tap has run to its end.
    EXPECT_EQ(b->GetState(), CCommunityBuilding::kStateReady);
    b->Update(1000);
    EXPECT_EQ(b->GetState(), CCommunityBuilding::kStateProducing);
    // The new period counts from the collection and not from the end of the old one, so time spent
    // waiting for the player does not shorten it.
    EXPECT_EQ(b->GetProductionStart(), static_cast<double>(timertest::FakeClock::Seconds()));
    b->OnClick();
    EXPECT_EQ(town.screens.infoWindows.size(), 1u) << "a producing building shows its window";
}

TEST(CommunityBuildingTest, AClickHoldsFurtherClicksFor3000MsExceptAtTheWaitingStep) {
    TimerTown town;
    CCommunityBuilding* b = PlaceWaiting(town, timertest::kCommunity);
    ASSERT_NE(b, nullptr);
    b->OnClick();
    EXPECT_TRUE(b->CanBeClicked()) << "the waiting step opens its screen with no cooldown";
    // Confirms the screen so that the next click meets a finished building, where the hold
    // applies.
    town.screens.inaugurations.back()();
    ASSERT_FALSE(b->IsInConstruction());

    b->OnClick();
    // The times add up: 0, then 2999, then 3000 ms after the click. At exactly 3000 the building
    // takes clicks again, unlike the production period, which has to be exceeded.
    const struct {
        int elapsedMs;
        bool clickable;
    } steps[] = {{0, false}, {2999, false}, {1, true}};
    for (const auto& step : steps) {
        b->Update(step.elapsedMs);
        EXPECT_EQ(b->CanBeClicked(), step.clickable) << "after " << step.elapsedMs << " ms more";
    }
}

TEST(CommunityBuildingTest, RemovingChangesTheCounterOnlyWhenBuilt) {
    TimerTown town;
    CCommunityBuilding* built = PlaceInaugurated(town, timertest::kCommunity);
    ASSERT_NE(built, nullptr);
    CCommunityBuilding* waiting = PlaceWaiting(town, timertest::kCommunity);
    ASSERT_NE(waiting, nullptr);
    ASSERT_EQ(Counter(town), 15);
    // The waiting building goes first, while the counter holds the other one's 15; a wrong
    // deduction would show here. Removing the finished building then takes back exactly what its
    // inauguration added.
    town.Map().RemoveElement(waiting, true);
    EXPECT_EQ(Counter(town), 15);
    town.Map().RemoveElement(built, true);
    EXPECT_EQ(Counter(town), 0);
}

TEST(CommunityBuildingTest, ASpellRaisesToTheWaitingStepAndAMinigameHostStartsReady) {
    for (bool minigame : {false, true}) {
        SCOPED_TRACE(minigame);
        TimerTown town;
        CCommunityBuilding* b =
            CommunityBuildingPlace(town, minigame ? timertest::kCommunityGame : timertest::kCommunity);
        ASSERT_NE(b, nullptr);
        // No tap has been made, so the spell alone covers all the steps up to the waiting step,
        // and the inauguration is still left for the player.
        ASSERT_TRUE(b->CanReceiveSpell(timertest::kSpellFinish));
        b->ReceiveSpell(timertest::kSpellFinish);
        EXPECT_TRUE(b->IsAtWaitingStep());
        EXPECT_EQ(town.host.saves, 0) << "the inauguration pays and saves";
        // At the waiting step the minigame host already has the ready state, 1, where the other
        // building has the waiting state, 2.
        EXPECT_EQ(b->GetState(), minigame ? 1 : 2);
        if (minigame) {
            b->OnClick();
            ASSERT_EQ(town.screens.inaugurations.size(), 1u);
            town.screens.inaugurations[0]();
            b->Update(16);
            EXPECT_EQ(b->GetState(), CCommunityBuilding::kStateReady) << "ready at once: start 0";
            b->OnClick();
            EXPECT_EQ(town.screens.launches.size(), 1u);
            // 5 at the start less 1 for the inauguration: the click that launches the minigame is
            // free, unlike a collecting tap.
            EXPECT_EQ(town.wallet.energy, 4) << "only the inauguration's energy";
        }
    }
}

TEST(CommunityBuildingTest, SaveAndReloadKeepEveryTimer) {
    TimerTown town;
    CCommunityBuilding* producing = PlaceInaugurated(town, timertest::kCommunity);
    ASSERT_NE(producing, nullptr);
    // Time passes before the second building is placed, so the two have different start times, and
    // the producing one has used 100 of its 600 seconds when it is saved.
    town.clock.Advance(100);
    const double start = producing->GetProductionStart();
    CCommunityBuilding* ready = PlaceInaugurated(town, timertest::kCommunity);
    ASSERT_NE(ready, nullptr);
    // Ready through the boost and not through time, so after the reload the state must come from
    // the record: its period has not passed.
    ready->CashBoost();
    auto* p = dynamic_cast<CCommunityBuilding*>(town.SaveAndReload(producing));
    auto* r = dynamic_cast<CCommunityBuilding*>(town.SaveAndReload(ready));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(r, nullptr);
    // Compared exactly although it is a double: whole seconds must come through the save
    // unchanged.
    EXPECT_EQ(p->GetProductionStart(), start);
    EXPECT_EQ(p->GetState(), CCommunityBuilding::kStateProducing);
    EXPECT_EQ(r->GetState(), CCommunityBuilding::kStateReady);
    EXPECT_TRUE(r->IsStatusIconShown());
    // 100 + 500 makes exactly 600 seconds since the start, which is not enough; one more second
    // is.
    town.clock.Advance(500);
    p->Update(16);
    EXPECT_EQ(p->GetState(), CCommunityBuilding::kStateProducing);
    town.clock.Advance(1);
    p->Update(16);
    EXPECT_EQ(p->GetState(), CCommunityBuilding::kStateReady);
}

}  // namespace
