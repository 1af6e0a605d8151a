// Mines: deliveries fill the load and count toward the upgrade levels of
// the upgrade table; taps collect from level 12 with one energy.

#include <gtest/gtest.h>

#include <string>

#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/gen/CMineralSourceEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/map/MineralSource.h"
#include "game/map/tests/WorkerBuildingSupport.h"

namespace {

using game::CMineralSource;
using game::IFlyingIconManager;
using workertest::WorkerTown;

// Puts mines into freshly built WorkerTowns and checks their record, their texts and what a tap
// sends to the town's wallet, icons, quests and actions. PlaceMine starts a mine from a chosen
// saved state, and Level fetches the upgrade row that ApplyUpgradeData takes. OnDwarfDelivery then
// moves load and progress together, OnClick followed by Update runs the timed collecting, and
// CollectMeInstantly empties the mine without a tap. Applied upgrade data changes the capacity at
// once, but the worker limit follows only after Unload and Load.
constexpr std::uint32_t kMineCode = MakeEntityTag("MINE");

// The values go into the record through the edit callback, so the mine starts as if read from a
// save: a load of 5 is ready at once, and level 1 is there without an ApplyUpgradeData. The
// default level -1 is one below the first upgrade row, level 0. The result is null if the placed
// element is not a mine.
CMineralSource* PlaceMine(WorkerTown& town, int templateId, int load = 0, int level = -1, int progress = 0) {
    return dynamic_cast<CMineralSource*>(
        town.PlaceEdited<CMineralSourceEntity>(kMineCode, templateId, 5, 5, [&](CMineralSourceEntity& r) {
            r.SetMiningSteps(static_cast<int16_t>(load));
            r.SetUpgradeLevel(level);
            r.SetUpgradeProgress(progress);
        }));
}

// The raw pointer owns nothing, so it can be used only while the manager itself holds the row.
const CMineralSourceUpgradeEntity* Level(int level) {
    return MineralSourceUpgradeDataTemplateManager::GetInstance()
        ->GetUpgradeData(level, workertest::kMine)
        .get();
}

TEST(MineralSourceTest, DeliveriesFillTheLoadUntilTheMineIsReady) {
    WorkerTown town;
    CMineralSource* mine = PlaceMine(town, workertest::kMine);
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->GetCapacity(), 5);
    EXPECT_EQ(mine->GetNextLevelRequirement(), 3) << "the level-0 record's target";
    const char* texts[] = {"1/5", "2/5", "3/5", "4/5", "5/5"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(mine->CanReceiveWorker());
        mine->OnDwarfDelivery();
        // The fifth delivery sets the step count back to 0, yet the text reads 5/5: while the mine
        // is ready, the text cannot come from the steps alone.
        EXPECT_EQ(mine->GetLoadText(), texts[i]);
        EXPECT_EQ(mine->IsReady(), i == 4);
    }
    EXPECT_EQ(mine->Record().GetMiningSteps(), 0) << "the full load starts over";
    EXPECT_EQ(mine->Record().GetCollectable(), 1);
    EXPECT_EQ(mine->GetStatusIconAnimation(), CMineralSource::kStatusReady);
    EXPECT_FALSE(mine->CanReceiveWorker()) << "a ready mine takes no dwarf";
    // A sixth delivery meets a ready mine and must change nothing. Of the five before it, only
    // three raised the progress, since the requirement is 3.
    mine->OnDwarfDelivery();
    EXPECT_EQ(mine->Record().GetUpgradeProgress(), 3) << "capped at the requirement, then ignored";
    EXPECT_TRUE(mine->IsUpgradeAvailable());
}

TEST(MineralSourceTest, DeliveriesAreIgnoredWhereNoDwarfIsTaken) {
    struct Case {
        const char* name;
        int templateId;
        int visitMode;
        int visitors;
    } cases[] = {
        {"in construction", workertest::kBuildingMine, 0, 0},
        {"in a friend's town", workertest::kMine, 1, 0},
        {"at the worker limit", workertest::kMine, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerTown town;
        CMineralSource* mine = PlaceMine(town, c.templateId);
        ASSERT_NE(mine, nullptr);
        // Visitor count and visit mode are set after the mine is placed, so the refusal has to
        // come from what holds at the moment of delivery. Two visitors are exactly the template's
        // worker limit.
        mine->SetVisitorCount(c.visitors);
        town.visit.Set(c.visitMode);
        mine->OnDwarfDelivery();
        EXPECT_EQ(mine->Record().GetMiningSteps(), 0);
        EXPECT_EQ(mine->Record().GetUpgradeProgress(), 0);
    }
}

TEST(MineralSourceTest, AFullSavedLoadIsReadyAtOnce) {
    WorkerTown town;
    // 5 is the template's capacity. Loading turns a full load into the same state as the fifth
    // delivery does: no steps and one collectable.
    CMineralSource* mine = PlaceMine(town, workertest::kMine, 5);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->IsReady());
    EXPECT_EQ(mine->Record().GetMiningSteps(), 0);
    EXPECT_EQ(mine->Record().GetCollectable(), 1);
}

TEST(MineralSourceTest, UpgradeLevelsComeFromTheUpgradeTable) {
    WorkerTown town;
    CMineralSource* mine = PlaceMine(town, workertest::kMine);
    ASSERT_NE(mine, nullptr);
    // Four deliveries leave the load at 4 of 5, so the mine never gets ready here. The fourth
    // raises the load but not the progress, which already stands at the requirement of 3.
    for (int i = 0; i < 4; ++i) {
        if (mine->IsReady()) mine->CollectMeInstantly(-1);
        mine->OnDwarfDelivery();
    }
    EXPECT_EQ(mine->Record().GetUpgradeProgress(), 3) << "set to exactly the requirement";
    EXPECT_TRUE(mine->IsUpgradeAvailable());
    EXPECT_TRUE(mine->IsUpgradeLabelShown());

    // The rows: level, requirement of the next level, capacity, bonus.
    const struct {
        int level;
        int next;
        int capacity;
        float bonus;
    } rows[] = {{0, 6, 6, 10.0f}, {1, 10, 8, 25.0f}, {2, 10, 10, 50.0f}};
    // Requirement and capacity come from different rows: with level 0 applied, the capacity is
    // that row's 6, while the requirement 6 is the one of level 1. At level 2 there is no further
    // row and the requirement stays 10.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        ASSERT_NE(Level(row.level), nullptr);
        ASSERT_TRUE(mine->ApplyUpgradeData(Level(row.level), true));
        EXPECT_EQ(mine->Record().GetUpgradeLevel(), row.level);
        EXPECT_EQ(mine->GetNextLevelRequirement(), row.next);
        EXPECT_EQ(mine->GetCapacity(), row.capacity);
        EXPECT_FLOAT_EQ(mine->GetCollectBonus(), row.bonus);
        // The kept progress of 3 is below the new requirements 6 and 10, which closes the offer.
        // At level 2 there is nothing left to offer, whatever the progress.
        EXPECT_FALSE(mine->IsUpgradeAvailable());
        EXPECT_EQ(mine->Record().GetUpgradeProgress(), 3) << "applying leaves the progress";
    }
    // The level copy moves only when the sprites load again: until then the
    // worker limit stays the template's 2.
    EXPECT_EQ(mine->GetLevel(), -1);
    mine->SetVisitorCount(2);
    EXPECT_FALSE(mine->CanReceiveWorker());
    mine->Unload();
    mine->Load();
    EXPECT_EQ(mine->GetLevel(), 2);
    EXPECT_TRUE(mine->CanReceiveWorker()) << "the limit is now the capacity 10";

    // At the last level the progress grows past any requirement (10).
    for (int i = 0; i < 5; ++i) mine->OnDwarfDelivery();
    EXPECT_EQ(mine->Record().GetUpgradeProgress(), 8);
    EXPECT_FALSE(mine->IsReady()) << "load 9 of 10";
    // The tenth step makes the mine ready, with progress 9. It has to be collected before the next
    // two deliveries, which would otherwise be ignored and leave the progress short of 11.
    mine->OnDwarfDelivery();
    mine->CollectMeInstantly(-1);
    mine->OnDwarfDelivery();
    mine->OnDwarfDelivery();
    EXPECT_EQ(mine->Record().GetUpgradeProgress(), 11);
    EXPECT_FALSE(mine->IsUpgradeAvailable());
}

TEST(MineralSourceTest, ASavedProgressAtTheRequirementOffersTheUpgradeWhenTheLevelIsRead) {
    // Saved level and progress; the requirements of levels 0, 1, 2 are 3, 6, 10.
    const struct {
        int level;
        int progress;
        bool offered;
    } cases[] = {{-1, 3, true}, {-1, 2, false}, {0, 6, true}, {0, 5, false}, {1, 10, true}, {2, 50, false}};
    // The progress is measured against the row after the saved level: level 0 with 6 meets level
    // 1's requirement of 6, and 5 does not. Level 2 offers nothing even with 50, as no row follows
    // it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.progress));
        WorkerTown town;
        CMineralSource* mine = PlaceMine(town, workertest::kMine, 0, c.level, c.progress);
        ASSERT_NE(mine, nullptr);
        mine->RefreshLevel();
        EXPECT_EQ(mine->IsUpgradeAvailable(), c.offered);
        EXPECT_FALSE(mine->IsUpgradeLabelShown()) << "the label greets a delivery, not a load";
    }
}

TEST(MineralSourceTest, MissingUpgradeDataIsRefused) {
    WorkerTown town;
    CMineralSource* bare = PlaceMine(town, workertest::kBareMine, 0, 1, 4);
    ASSERT_NE(bare, nullptr) << "a saved level without data loads";
    EXPECT_EQ(bare->Record().GetUpgradeLevel(), 1);
    EXPECT_EQ(bare->GetCapacity(), 5) << "the template's capacity stays";
    // A null row is turned down before anything is written: level 1 and progress 4 are unchanged
    // afterwards.
    EXPECT_FALSE(bare->ApplyUpgradeData(nullptr, true));
    EXPECT_EQ(bare->Record().GetUpgradeLevel(), 1);
    EXPECT_EQ(bare->Record().GetUpgradeProgress(), 4);
}

TEST(MineralSourceTest, TheUpgradeLabelHidesAfter15Seconds) {
    WorkerTown town;
    // With a saved progress of 2, a single delivery reaches the requirement of 3 and brings up the
    // label.
    CMineralSource* mine = PlaceMine(town, workertest::kMine, 0, -1, 2);
    ASSERT_NE(mine, nullptr);
    mine->OnDwarfDelivery();
    ASSERT_TRUE(mine->IsUpgradeLabelShown());
    // The limit is inclusive: after exactly kUpgradeLabelMs the label still shows, and one
    // millisecond more hides it. Only the label runs out, the upgrade stays on offer.
    mine->Update(CMineralSource::kUpgradeLabelMs);
    EXPECT_TRUE(mine->IsUpgradeLabelShown());
    mine->Update(1);
    EXPECT_FALSE(mine->IsUpgradeLabelShown());
    EXPECT_TRUE(mine->IsUpgradeAvailable());
}

TEST(MineralSourceTest, CollectArithmetic) {
    const struct {
        int amount;
        float bonus;
        int percent;
        int icons;
    } rows[] = {
        {10, 25.0f, 20, 14}, {10, 0.0f, 0, 10}, {10, 25.0f, 0, 12}, {3, 50.0f, 50, 6}, {0, 50.0f, 50, 0}};
    // The fraction is dropped after each factor, so the order matters: 10 x 1.25 is 12.5, cut to
    // 12, and 12 x 120 / 100 is 14.4, cut to 14. Multiplied in one go it would be 15. An amount of
    // 0 gives no icons whatever the bonuses.
    for (const auto& r : rows) {
        EXPECT_EQ(CMineralSource::CollectIcons(r.amount, r.bonus, r.percent), r.icons)
            << r.amount << " " << r.bonus << " " << r.percent;
    }
}

TEST(MineralSourceTest, ATapCollectsInThreeStages) {
    WorkerTown town;
    CMineralSource* mine = PlaceMine(town, workertest::kMine, 0, -1, 0);
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(mine->ApplyUpgradeData(Level(1), true));  // bonus 25 %
    mine->SetBonusPercent(20);
    // Level 1 has a capacity of 8, so it takes eight deliveries, not the template's five, to make
    // the mine ready.
    for (int i = 0; i < 8; ++i) mine->OnDwarfDelivery();
    ASSERT_TRUE(mine->IsReady());

    // The energy is paid and the tracking entry made in the tap itself; the icons wait for the
    // first second to pass.
    mine->OnClick();
    EXPECT_EQ(town.wallet.energy, 4);
    ASSERT_EQ(town.host.tracked.size(), 1u);
    EXPECT_EQ(town.host.tracked[0], (std::pair<int, int>{13055, 44410}));
    EXPECT_TRUE(town.icons.icons.empty());
    mine->Update(1000);
    EXPECT_EQ(town.icons.Total(IFlyingIconManager::kCoins), 14) << "10 x 1.25 -> 12, x 120 / 100 -> 14";
    EXPECT_EQ(town.icons.Total(IFlyingIconManager::kExperience), 3);
    EXPECT_EQ(town.quests.events, (std::vector<towntest::QuestEvent>{{2, workertest::kMine, 1}}));
    EXPECT_EQ(town.actions.drops, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_TRUE(mine->IsReady()) << "still ready until the end of the tap";
    // Only the second stage empties the mine. Until then it counts as ready, and a ready mine
    // takes no dwarf.
    mine->Update(1000);
    EXPECT_FALSE(mine->IsReady());
    EXPECT_EQ(mine->GetLoadText(), "0/8");
    EXPECT_TRUE(mine->CanReceiveWorker());
}

TEST(MineralSourceTest, TapsThatDoNotCollect) {
    {
        SCOPED_TRACE("below level 12");
        WorkerTown town;
        town.wallet.level = 11;
        CMineralSource* mine = PlaceMine(town, workertest::kMine, 5);
        ASSERT_TRUE(mine->IsReady());
        mine->OnClick();
        // 2000 ms is as long as both timed stages together, so a collect that had started would
        // show by now. The energy of 5 also proves that a refused tap costs nothing.
        mine->Update(2000);
        EXPECT_TRUE(mine->IsReady());
        EXPECT_TRUE(town.icons.icons.empty());
        EXPECT_EQ(town.wallet.energy, 5);
    }
    {
        SCOPED_TRACE("without energy");
        WorkerTown town;
        town.wallet.energy = 0;
        CMineralSource* mine = PlaceMine(town, workertest::kMine, 5);
        mine->OnClick();
        mine->Update(2000);
        EXPECT_TRUE(mine->IsReady());
        EXPECT_TRUE(town.icons.icons.empty());
        // The refused tap leaves no pending state behind, and the ready icon shows as it did
        // before.
        EXPECT_EQ(mine->pendingClickState, 0);
        EXPECT_EQ(mine->GetStatusIconAnimation(), CMineralSource::kStatusReady);
    }
    {
        SCOPED_TRACE("producing: the upgrade window");
        WorkerTown town;
        CMineralSource* mine = PlaceMine(town, workertest::kMine);
        // A mine that is not ready has nothing to collect, so the tap opens the window at once,
        // without an Update.
        mine->OnClick();
        EXPECT_EQ(town.actions.opened, (std::vector<std::string>{"mine upgrade"}));
    }
}

TEST(MineralSourceTest, ABuildSpellFinishesConstructionIntoProducing) {
    WorkerTown town;
    CMineralSource* mine = PlaceMine(town, workertest::kBuildingMine);
    ASSERT_TRUE(mine->IsInConstruction());
    EXPECT_TRUE(mine->CanReceiveSpell(workertest::kBuildSpell));
    EXPECT_FALSE(mine->CanReceiveSpell(workertest::kGrowSpell));
    mine->ReceiveSpell(workertest::kBuildSpell);
    EXPECT_FALSE(mine->IsInConstruction());
    EXPECT_FALSE(mine->IsReady());
    // The build spell is accepted only during construction, so the one that ended it cannot be
    // followed by another. The finished mine starts empty, not ready.
    EXPECT_FALSE(mine->CanReceiveSpell(workertest::kBuildSpell));
    EXPECT_TRUE(mine->CanReceiveWorker());
}

}  // namespace
