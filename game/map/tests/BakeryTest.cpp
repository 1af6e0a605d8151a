// The bakery under a fake clock: building, the product list, idle taps
// opening the pet-food window, baking and ready per product, the staged
// collection, taking the product, the tutorial lock and a save and reload.

#include <gtest/gtest.h>

#include "datarecords/entities/gen/CBakeryEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/map/Bakery.h"
#include "game/map/tests/TimerBuildingSupport.h"

namespace {

using game::CBakery;
using game::IFlyingIconManager;
using timertest::TimerTown;

const std::uint32_t kPfbe = MakeEntityTag("PFBE");

// Taps a new bakery until its construction ends, which takes two taps with this template. The
// limit of three keeps a construction that never ends from looping forever; in that case the
// bakery comes back unfinished, so a null check alone does not prove that it is built. The result
// is null when Build gives no CBakery.
CBakery* BuildBakery(TimerTown& town) {
    auto* b = dynamic_cast<CBakery*>(town.Build(kPfbe, timertest::kBakery));
    for (int i = 0; b != nullptr && i < 3 && b->IsInConstruction(); ++i) timertest::Tap(*b, 3000);
    return b;
}

// An unknown id gives index -1, which the cast turns into the largest size_t; GetProduct answers
// null for it, so the caller gets null and not a wrong product.
const game::CBakeryProduct* Food(const CBakery& b, int id) {
    return b.GetProduct(static_cast<std::size_t>(b.FindProductIndex(id)));
}

TEST(BakeryTest, BuiltBakeryIsIdleWithItsProductsAndSurvivesASpriteReload) {
    TimerTown town;
    // Built by hand and not with BuildBakery, because the state between the two taps is checked as
    // well.
    auto* b = dynamic_cast<CBakery*>(town.Build(kPfbe, timertest::kBakery));
    ASSERT_NE(b, nullptr);
    timertest::Tap(*b, 3000);
    EXPECT_TRUE(b->IsInConstruction());
    EXPECT_FALSE(b->IsBaking());
    timertest::Tap(*b, 3000);
    EXPECT_FALSE(b->IsInConstruction());
    EXPECT_EQ(b->GetState(), CBakery::kStateIdle);
    // One save covers the whole construction: the first tap, which leaves it unfinished, adds none
    // of its own.
    EXPECT_EQ(town.host.saves, 1);
    // The food without a template is left out.
    ASSERT_EQ(b->GetProductCount(), 2);
    EXPECT_EQ(b->GetProduct(0)->id, timertest::kFoodBiscuit);
    EXPECT_EQ(b->GetProduct(0)->bakingSeconds, 600);
    EXPECT_EQ(b->GetProduct(0)->petKind, 1);
    EXPECT_EQ(b->GetProduct(1)->name, "STR_FOOD_CAKE");
    EXPECT_EQ(b->GetProduct(2), nullptr);
    // This is the index that Food passes on when an id is not found.
    EXPECT_EQ(b->GetProduct(static_cast<std::size_t>(-1)), nullptr);
    EXPECT_EQ(b->FindProductIndex(timertest::kFoodMissing), -1);
    // Loading again must replace the product list; appending to it would give 4 products here.
    b->Unload();
    b->Load();
    EXPECT_EQ(b->GetProductCount(), 2) << "rebuilt, not appended";
}

TEST(BakeryTest, BakesEachProductForItsOwnTime) {
    struct Case {
        // One second more than the product's baking time, because the bakery turns ready when more
        // than that time has passed: 600 + 1 for the biscuit and 120 + 1 for the cake.
        int food;
        std::int64_t readyAfter;  // seconds
    };
    const Case cases[] = {{timertest::kFoodBiscuit, 601}, {timertest::kFoodCake, 121}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.food);
        TimerTown town;
        CBakery* b = BuildBakery(town);
        ASSERT_NE(b, nullptr);
        const game::CBakeryProduct* food = Food(*b, c.food);
        ASSERT_NE(food, nullptr);
        // A null product is refused and leaves the bakery idle, so the real start below still
        // works.
        EXPECT_FALSE(b->StartProduction(nullptr));
        EXPECT_EQ(b->GetState(), CBakery::kStateIdle);
        ASSERT_TRUE(b->StartProduction(food));
        EXPECT_TRUE(b->IsBaking());
        EXPECT_TRUE(b->IsCurrentProduct(*food));
        EXPECT_EQ(b->GetProductionStartTime(), timertest::FakeClock::Seconds());
        EXPECT_EQ(b->GetRemainingSeconds(), c.readyAfter - 1);
        game::CMapElement::_ProgressInfo info = b->GetProgressInfo();
        EXPECT_EQ(info.text, food->name);
        EXPECT_TRUE(info.timed);
        // The progress info counts in milliseconds while the remaining time above is in seconds:
        // the biscuit gives 600 and 600000.
        EXPECT_EQ(info.total, (c.readyAfter - 1) * 1000);
        // Stops at exactly the baking time, where nothing remains but the bakery is not ready yet;
        // the next second tips it over.
        town.clock.Advance(c.readyAfter - 1);
        b->Update(16);
        EXPECT_EQ(b->GetState(), CBakery::kStateBaking) << "not at exactly the baking time";
        EXPECT_EQ(b->GetRemainingSeconds(), 0);
        town.clock.Advance(1);
        b->Update(16);
        EXPECT_EQ(b->GetState(), CBakery::kStateReady);
        EXPECT_EQ(b->GetStatusIconAnimation(), CBakery::kStatusReady);
        EXPECT_TRUE(b->IsStatusIconShown());
        EXPECT_FALSE(b->IsBaking());
        EXPECT_FALSE(b->GetProgressInfo().timed);
    }
}

TEST(BakeryTest, StartInTheFutureCountsAsNoTimeAndRemainingNeverNegative) {
    TimerTown town;
    CBakery* b = BuildBakery(town);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->StartProduction(Food(*b, timertest::kFoodCake)));
    auto& record = static_cast<CBakeryEntity&>(b->GetEntityForEdit());
    // The start is moved in the record itself, as a clock set back would leave it. The elapsed
    // time would be -1000 seconds; it counts as 0, so the full 120 seconds remain and not 1120.
    record.SetInt64Value1(timertest::FakeClock::Seconds() + 1000);
    b->Update(16);
    EXPECT_EQ(b->GetState(), CBakery::kStateBaking);
    EXPECT_EQ(b->GetProgressInfo().remaining, 120000);
    // Now 5000 seconds have passed for a 120-second cake. No Update runs before the checks, so the
    // bakery has had no chance to turn ready, and the remaining time and the skip cost must stop
    // at 0 by themselves.
    record.SetInt64Value1(timertest::FakeClock::Seconds() - 5000);
    EXPECT_EQ(b->GetProgressInfo().remaining, 0);
    EXPECT_EQ(b->GetProgressInfo().skipCost, 0);
    EXPECT_EQ(b->GetRemainingSeconds(), 0);
}

TEST(BakeryTest, TapsByState) {
    TimerTown town;
    CBakery* b = BuildBakery(town);
    ASSERT_NE(b, nullptr);
    // Marked first so that the check after the click can show that the click removes the mark.
    b->SetMarked(true);
    b->OnClick();
    ASSERT_EQ(town.screens.petFoodWindows.size(), 1u) << "idle: the pet-food window";
    EXPECT_EQ(town.screens.petFoodWindows[0], (std::pair<CBakery*, int>{b, 0}));
    EXPECT_FALSE(b->IsMarked());
    // The window's second value turns to 1 when the pet tutorial runs and the pantry has no food
    // for pet kind 1. The cake below does not change that; the biscuit, which is for kind 1,
    // brings it back to 0.
    town.town.player.petTutorial = true;
    b->OnClick();
    EXPECT_EQ(town.screens.petFoodWindows.back().second, 1) << "pet tutorial, no food for kind 1";
    town.pantry.food[timertest::kFoodCake] = 2;
    b->OnClick();
    EXPECT_EQ(town.screens.petFoodWindows.back().second, 1) << "food for another kind does not count";
    town.pantry.food[timertest::kFoodBiscuit] = 1;
    b->OnClick();
    EXPECT_EQ(town.screens.petFoodWindows.back().second, 0);

    ASSERT_TRUE(b->StartProduction(Food(*b, timertest::kFoodBiscuit)));
    b->OnClick();
    EXPECT_EQ(town.screens.infoWindows, (std::vector<game::CMapElement*>{b})) << "baking: the info window";
    // Still the four windows of the four idle clicks: the click while baking added none.
    EXPECT_EQ(town.screens.petFoodWindows.size(), 4u);
    // None of the five clicks spent energy, as they opened windows and collected nothing.
    EXPECT_EQ(town.wallet.energy, 5);
}

TEST(BakeryTest, CollectionIsStagedAndNeedsEnergy) {
    TimerTown town;
    CBakery* b = BuildBakery(town);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->StartProduction(Food(*b, timertest::kFoodBiscuit)));
    // Finishes the baking without moving the clock.
    b->CashBoost();
    ASSERT_EQ(b->GetState(), CBakery::kStateReady);
    // Drops the icons that the construction produced, so the totals below count the collection
    // alone.
    town.town.icons.icons.clear();

    town.wallet.energy = 0;
    timertest::Tap(*b, 2000);
    EXPECT_EQ(b->GetState(), CBakery::kStateReady);
    EXPECT_TRUE(town.town.icons.icons.empty());
    EXPECT_TRUE(b->IsStatusIconShown()) << "the ready icon again";

    town.wallet.energy = 2;
    // The energy goes at the click, the icons come after the first 1000 ms, and the state changes
    // after the second 1000 ms. In between, the product id is already 0 while the state is still
    // ready, so the id alone does not tell whether the bakery is idle.
    b->OnClick();
    EXPECT_EQ(town.wallet.energy, 1);
    b->Update(1000);
    EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kExperience), 6);
    EXPECT_EQ(town.town.icons.items, (std::vector<std::pair<int, int>>{{timertest::kFoodBiscuit, 1}}));
    EXPECT_EQ(b->GetProductId(), 0);
    EXPECT_EQ(b->GetState(), CBakery::kStateReady) << "idle at the end of the tap";
    b->Update(1000);
    EXPECT_EQ(b->GetState(), CBakery::kStateIdle);
    EXPECT_FALSE(b->IsStatusIconShown());
    EXPECT_TRUE(town.pantry.food.empty()) << "the food comes with its flying icon";
}

TEST(BakeryTest, AnUnknownProductIsReadyAfterOneSecondAndGivesOnlyExperience) {
    TimerTown town;
    CBakery* b = BuildBakery(town);
    ASSERT_NE(b, nullptr);
    // Has an id that the bakery's list lacks. StartProduction still accepts it, and it bakes as if
    // its time were 0: not ready with 0 seconds passed, ready after 1.
    game::CBakeryProduct stale;
    stale.id = timertest::kFoodMissing;
    ASSERT_TRUE(b->StartProduction(&stale));
    b->Update(16);
    EXPECT_EQ(b->GetState(), CBakery::kStateBaking);
    town.clock.Advance(1);
    b->Update(16);
    ASSERT_EQ(b->GetState(), CBakery::kStateReady);
    EXPECT_FALSE(b->TakeProduct()) << "a product the bakery does not know is never credited";
    EXPECT_TRUE(town.pantry.food.empty());
    // The refused TakeProduct left the bakery ready, so a tap can still clear it and the oven is
    // not blocked for good.
    timertest::Tap(*b, 2000);
    // The icons were not cleared in this test: 13 + 2 come from the construction and 6 from this
    // collection.
    EXPECT_EQ(town.town.icons.Total(IFlyingIconManager::kExperience), 13 + 2 + 6);
    EXPECT_TRUE(town.town.icons.items.empty());
    EXPECT_EQ(b->GetState(), CBakery::kStateIdle);
}

TEST(BakeryTest, TakeProductCreditsOnlyAReadyProduct) {
    TimerTown town;
    CBakery* b = BuildBakery(town);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->TakeProduct()) << "idle";
    ASSERT_TRUE(b->StartProduction(Food(*b, timertest::kFoodCake)));
    EXPECT_FALSE(b->TakeProduct()) << "still baking";
    EXPECT_EQ(b->GetState(), CBakery::kStateBaking);
    town.clock.Advance(121);
    b->Update(16);
    // Puts the food into the pantry at once, where a collecting tap leaves that to the flying
    // icon.
    ASSERT_TRUE(b->TakeProduct());
    // Compares the whole pantry, so food credited under a wrong id would fail too.
    EXPECT_EQ(town.pantry.food, (std::map<int, int>{{timertest::kFoodCake, 1}}));
    EXPECT_EQ(b->GetState(), CBakery::kStateIdle);
    EXPECT_EQ(b->GetProductId(), 0);
    EXPECT_FALSE(b->TakeProduct()) << "taken once";
    EXPECT_EQ(town.pantry.food[timertest::kFoodCake], 1);
}

TEST(BakeryTest, DuringTheTutorialOnlyTheConstructionTakesTaps) {
    struct Case {
        int step;
        bool built;
        bool clickable;
    };
    // Step 11 lets a tap reach a construction but not a finished bakery, step 5 blocks even the
    // construction, and step 12 no longer blocks the finished one.
    const Case cases[] = {{11, true, false}, {11, false, true}, {5, false, false}, {12, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << (c.built ? " built" : " in construction"));
        TimerTown town;
        CBakery* b =
            c.built ? BuildBakery(town) : dynamic_cast<CBakery*>(town.Build(kPfbe, timertest::kBakery));
        ASSERT_NE(b, nullptr);
        // Set after the building is done, since at step 11 or 5 the lock could get in the way of
        // BuildBakery's own taps.
        town.town.player.tutorialStep = c.step;
        EXPECT_EQ(b->CanBeClicked(), c.clickable);
    }
}

TEST(BakeryTest, ASpellFinishesTheConstruction) {
    TimerTown town;
    auto* b = dynamic_cast<CBakery*>(town.Build(kPfbe, timertest::kBakery));
    ASSERT_NE(b, nullptr);
    // The speed spell is refused during construction, and the finishing spell is refused once
    // there is nothing left to finish.
    EXPECT_FALSE(b->CanReceiveSpell(timertest::kSpellSpeed));
    ASSERT_TRUE(b->CanReceiveSpell(timertest::kSpellFinish));
    b->ReceiveSpell(timertest::kSpellFinish);
    EXPECT_FALSE(b->IsInConstruction());
    EXPECT_EQ(b->GetState(), CBakery::kStateIdle);
    EXPECT_FALSE(b->CanReceiveSpell(timertest::kSpellFinish));
}

TEST(BakeryTest, SaveAndReloadKeepTheOvenAndItsTimer) {
    TimerTown town;
    CBakery* baking = BuildBakery(town);
    ASSERT_NE(baking, nullptr);
    ASSERT_TRUE(baking->StartProduction(Food(*baking, timertest::kFoodBiscuit)));
    const std::int64_t start = baking->GetProductionStartTime();
    // A second bakery in the same town, so that one in the baking state and one in the ready state
    // both go through a save.
    CBakery* ready = BuildBakery(town);
    ASSERT_NE(ready, nullptr);
    ASSERT_TRUE(ready->StartProduction(Food(*ready, timertest::kFoodCake)));
    ready->CashBoost();
    // Time passes before the save, so the 300 seconds left afterwards show that the saved start
    // time counts and that the reload did not start the 600 seconds again.
    town.clock.Advance(300);

    auto* b = dynamic_cast<CBakery*>(town.SaveAndReload(baking));
    auto* r = dynamic_cast<CBakery*>(town.SaveAndReload(ready));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(b->IsBaking());
    EXPECT_EQ(b->GetProductId(), timertest::kFoodBiscuit);
    EXPECT_EQ(b->GetProductionStartTime(), start);
    EXPECT_EQ(b->GetRemainingSeconds(), 300);
    EXPECT_EQ(r->GetState(), CBakery::kStateReady);
    EXPECT_TRUE(r->IsStatusIconShown());
    // Brings the total to exactly 600 seconds, which is still baking; the reload keeps the strict
    // limit.
    town.clock.Advance(300);
    b->Update(16);
    EXPECT_TRUE(b->IsBaking());
    town.clock.Advance(1);
    b->Update(16);
    EXPECT_EQ(b->GetState(), CBakery::kStateReady);
    ASSERT_TRUE(r->TakeProduct());
    EXPECT_EQ(town.pantry.food[timertest::kFoodCake], 1);
}

TEST(BakeryTest, RequestedFoodIsKept) {
    TimerTown town;
    // Both functions are static, so the request belongs to no single bakery and none is built
    // here.
    EXPECT_EQ(CBakery::GetRequestedFood(), 0);
    CBakery::SetRequestedFood(timertest::kFoodCake);
    EXPECT_EQ(CBakery::GetRequestedFood(), timertest::kFoodCake);
}

}  // namespace
