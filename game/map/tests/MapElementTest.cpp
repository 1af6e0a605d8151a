// Map elements: footprint and rotation, the bonus relation, land and
// clicks, sale value and placement suggestions.

#include <gtest/gtest.h>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/tests/TownTestSupport.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

using game::CMapElement;
using towntest::TownFixture;

constexpr std::uint32_t kHous = MakeEntityTag("HOUS");
constexpr std::uint32_t kDeco = MakeEntityTag("DECO");
constexpr std::uint32_t kWild = MakeEntityTag("WILD");
constexpr std::uint32_t kWond = MakeEntityTag("WOND");

// Odd orientations swap columns and rows, which flips the sign of anchor.x: (3 - 1) * 52 >> 2 = 26
// becomes (1 - 3) * 52 >> 2 = -26. anchor.y depends on the sum of both sides, so it stays at 4 *
// 26 / 4 = 26.
TEST(MapElementTest, OrientationSwapsTheFootprintAndSetsTheAnchor) {
    TownFixture town;
    struct Case {
        int orientation;
        int columns;
        int rows;
        float anchorX;
        float anchorY;
    };
    // A 3 x 1 template: ((c - r) * 52) >> 2 and ((r + c) * 26) / 4.
    const Case cases[] = {
        {0, 3, 1, 26.0f, 26.0f}, {1, 1, 3, -26.0f, 26.0f}, {2, 3, 1, 26.0f, 26.0f}, {3, 1, 3, -26.0f, 26.0f}};
    for (const Case& c : cases) {
        // The columns 2, 8, 14 and 20 keep the logs apart, since a log is at most three cells
        // wide.
        CMapElement* log = town.Place(kWild, towntest::kLog, 2 + 6 * c.orientation, 2);
        ASSERT_NE(log, nullptr);
        log->GetEntityForEdit().SetOrientation(static_cast<int8_t>(c.orientation));
        // The orientation was written straight into the entity, so the element has to be told to
        // work out its size and anchor again.
        log->RefreshFootprint();
        EXPECT_EQ(log->GetSizeColumns(), c.columns) << c.orientation;
        EXPECT_EQ(log->GetSizeRows(), c.rows) << c.orientation;
        EXPECT_EQ(log->anchor.x, c.anchorX) << c.orientation;
        EXPECT_EQ(log->anchor.y, c.anchorY) << c.orientation;
    }
}

TEST(MapElementTest, RotatingTwiceReturnsToTheStart) {
    TownFixture town;
    CMapElement* log = town.Place(kWild, towntest::kLog, 4, 4);
    ASSERT_NE(log, nullptr);
    // The entrance is the middle of the long side, one cell outside the footprint. With integer
    // division 3 / 2 = 1, the log at (4, 4) has it at (5, 5).
    const CMapElement::SEntrance before = log->GetEntranceCell();
    EXPECT_EQ(before.column, 4 + 3 / 2);
    EXPECT_EQ(before.row, 4 + 1);
    EXPECT_EQ(before.side, 0);
    log->SetRotation(1);
    EXPECT_EQ(log->GetEntity().GetOrientation(), 1);
    EXPECT_EQ(log->GetEntity().GetMirrored(), 1);
    EXPECT_EQ(log->GetSizeColumns(), 1);
    const CMapElement::SEntrance mirrored = log->GetEntranceCell();
    EXPECT_EQ(mirrored.column, 4 + 1);
    EXPECT_EQ(mirrored.row, 4 + 3 / 2);
    // The mirrored entrance is also cell (5, 5), so the side is what tells the two rotations
    // apart.
    EXPECT_EQ(mirrored.side, 1);
    // Rotate switches between two states, so from rotation 1 it clears both the orientation and
    // the mirror flag.
    log->Rotate();
    EXPECT_EQ(log->GetEntity().GetOrientation(), 0);
    EXPECT_EQ(log->GetEntity().GetMirrored(), 0);
}

TEST(MapElementTest, PlacementNeedsAFreeFootprintInsideTheGrid) {
    TownFixture town;
    town.Place(kHous, towntest::kHouse, 10, 10, 1);
    const auto record = TownFixture::Record(kWild, towntest::kLog, 0, 0, 0);
    // This log is not added to the map, so it can be moved around as a probe without blocking
    // cells itself. It is declared after the town and so destroyed before the map it points to.
    const std::unique_ptr<CMapElement> log = CMapElement::Create(*record, &town.Map());
    struct Case {
        int column;
        int row;
        bool free;
    };
    // The house fills columns and rows 10 to 11. The three-cell log covers 6 to 8 (free), 8 to 10
    // and 9 to 11 (both hit the house), 12 to 14 (starts just past it), and 510 to 512, which runs
    // over the edge of the grid.
    const Case cases[] = {{6, 10, true}, {8, 10, false}, {9, 11, false}, {12, 10, true}, {510, 0, false}};
    for (const Case& c : cases) {
        log->SetColumnAndRow(c.column, c.row);
        EXPECT_EQ(log->CanBePlacedHere(), c.free) << c.column << "," << c.row;
    }
}

TEST(MapElementTest, LandDecidesColourAndClicks) {
    // The land covers columns and rows 0 to 9. The house at (9, 9) has one of its four cells
    // there, which is enough to count as on land; the one at (12, 12) has none.
    TownFixture town(std::make_unique<towntest::LandRect>(0, 0, 10, 10));
    CMapElement* partly = town.Place(kHous, towntest::kHouse, 9, 9, 1);  // one corner on land
    CMapElement* off = town.Place(kHous, towntest::kHouse, 12, 12, 2);
    ASSERT_NE(partly, nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(partly->IsOnLand());
    EXPECT_FALSE(off->IsOnLand());
    struct Case {
        int step;
        bool clickable;
    };
    // Clicks on land open up at tutorial step 7. An element off the land stays unclickable at all
    // three steps tried.
    for (const Case& c : {Case{6, false}, Case{7, true}, Case{12, true}}) {
        town.player.tutorialStep = c.step;
        EXPECT_EQ(partly->CanBeClicked(), c.clickable) << c.step;
        EXPECT_FALSE(off->CanBeClicked()) << c.step;
    }
}

TEST(MapElementTest, LandChangesReachEveryElement) {
    auto land = std::make_unique<towntest::LandRect>(0, 0, 10, 10);
    // The fixture takes ownership of the land below, so this plain pointer is kept to change it
    // later. It may be used while the town lives.
    towntest::LandRect* ground = land.get();
    TownFixture town(std::move(land));
    CMapElement* inside = town.Place(kHous, towntest::kHouse, 2, 2, 1);
    CMapElement* outside = town.Place(kHous, towntest::kHouse, 20, 20, 2);
    ASSERT_TRUE(inside->IsOnLand());
    ASSERT_FALSE(outside->IsOnLand());
    // The land now covers 15 to 24 on both axes, which leaves out the house at (2, 2) and takes in
    // the one at (20, 20).
    ground->Set(15, 15, 10, 10);
    EXPECT_TRUE(inside->IsOnLand()) << "kept until the ground reports";
    // Elements remember whether they are on land, so a change of the ground shows up after this
    // call and not before.
    static_cast<game::IGroundMapOwner&>(town.Map()).OnLandChanged();
    EXPECT_FALSE(inside->IsOnLand());
    EXPECT_TRUE(outside->IsOnLand());
}

TEST(MapElementTest, DecorationBonusAddsOnPlacementAndLeavesOnPickUp) {
    TownFixture town;
    CMapElement* left = town.Place(kHous, towntest::kHouse, 5, 10, 1);
    CMapElement* right = town.Place(kHous, towntest::kHouse, 12, 10, 2);
    CMapElement* minigame = town.Place(kHous, towntest::kMinigameHouse, 9, 12, 3);
    CMapElement* far = town.Place(kHous, towntest::kHouse, 30, 30, 4);
    for (CMapElement* b : {left, right, minigame, far}) ASSERT_EQ(b->GetBonusPercent(), 0);

    // At (10, 10) with range 2 the area is (8, 8) to (12, 12).
    CMapElement* decoration = town.Place(kDeco, towntest::kDecoration, 10, 10, 0, true);
    ASSERT_NE(decoration, nullptr);
    EXPECT_EQ(left->GetBonusPercent(), 0) << "columns 5..6 lie outside";
    // One shared column is enough: this house covers columns 12 and 13, and the area ends at 12.
    EXPECT_EQ(right->GetBonusPercent(), 10);
    EXPECT_EQ(right->GetHighlightMode(), 0);
    EXPECT_EQ(right->GetPreviewBonus(), 0);
    // A minigame house takes no decoration bonus, even though this one stands inside the area.
    EXPECT_EQ(minigame->GetBonusPercent(), 0);
    EXPECT_EQ(far->GetBonusPercent(), 0);

    CMapElement* second = town.Place(kDeco, towntest::kDecoration, 7, 9, 0, true);  // area (5, 7)..(9, 11)
    EXPECT_EQ(left->GetBonusPercent(), 10);
    EXPECT_EQ(right->GetBonusPercent(), 10);

    // Moving takes the element off without picking it up: the bonus stays.
    second->RemoveFromMap(false);
    EXPECT_EQ(left->GetBonusPercent(), 10);
    // A building keeps a running sum and does not look around again. Removing with false takes
    // nothing off, so adding the same decoration again raises 10 to 20, and the removal with true
    // then subtracts 10 once.
    second->AddToMap();
    EXPECT_EQ(left->GetBonusPercent(), 20) << "adding again counts again";
    second->RemoveFromMap(true);
    EXPECT_EQ(left->GetBonusPercent(), 10);
    decoration->RemoveFromMap(true);
    EXPECT_EQ(right->GetBonusPercent(), 0);
    EXPECT_EQ(minigame->GetBonusPercent(), 0);
}

TEST(MapElementTest, BuildingSumsTheDecorationsAroundItAndTheWonders) {
    TownFixture town;
    town.Place(kDeco, towntest::kDecoration, 10, 10, 1);      // reaches (8..12, 8..12)
    // Range 2 around a 2 x 2 footprint at (14, 10) gives columns 12 to 17 and rows 8 to 13. The
    // house at (11, 11) reaches it with column 12 and so gets both bonuses.
    town.Place(kDeco, towntest::kWideDecoration, 14, 10, 2);  // reaches (12..17, 8..13)
    town.Place(kDeco, towntest::kDecoration, 30, 30, 3);
    // This total goes to ordinary houses wherever they stand, which is why the house at (20, 20)
    // still has 7.
    town.Map().SetWonderTotalBonus(7);
    struct Case {
        const char* name;
        int templateId;
        int column;
        int row;
        int bonus;
        int ownPreview;
    };
    // The own preview is -1 for houses that can take a bonus and 0 for the minigame host, which
    // gets neither decorations nor wonders.
    const Case cases[] = {
        {"inside both", towntest::kHouse, 11, 11, 10 + 5 + 7, -1},
        {"inside the first only", towntest::kHouse, 8, 8, 10 + 7, -1},
        {"outside", towntest::kHouse, 20, 20, 7, -1},
        {"minigame host", towntest::kMinigameHouse, 11, 11, 0, 0},
    };
    for (const Case& c : cases) {
        CMapElement* house = town.Place(kHous, c.templateId, c.column, c.row, 0, true);
        ASSERT_NE(house, nullptr) << c.name;
        EXPECT_EQ(house->GetBonusPercent(), c.bonus) << c.name;
        EXPECT_EQ(house->GetOwnPreviewBonus(), c.ownPreview) << c.name;
        // Frees the cells for the next case, as two of the cases use (11, 11).
        town.Map().RemoveElement(house, true);
    }
}

TEST(MapElementTest, WonderBonusReachesItsRangeAndPreviewsRespectMinigames) {
    TownFixture town;
    CMapElement* near = town.Place(kHous, towntest::kHouse, 3, 0, 1);  // touches (0..4) at column 3
    CMapElement* beyond = town.Place(kHous, towntest::kHouse, 4, 0, 2);
    // The area covers columns 0 to 3. The first house touches it with column 3, while the second
    // starts at column 4 and gets nothing.
    town.Place(kWond, towntest::kWonder, 1, 1, 0, true);  // area (0, 0) 4 x 4
    EXPECT_EQ(near->GetBonusPercent(), 7);
    EXPECT_EQ(beyond->GetBonusPercent(), 0);

    CMapElement* minigame = town.Place(kHous, towntest::kMinigameHouse, 20, 20, 3);
    near->SetBonusPreview(12);
    minigame->SetBonusPreview(12);
    EXPECT_EQ(near->GetPreviewBonus(), 12);
    // The highlight follows the preview: a value above 0 turns it on and 0 turns it off again.
    EXPECT_EQ(near->GetHighlightMode(), 1);
    EXPECT_EQ(minigame->GetPreviewBonus(), 0);
    EXPECT_EQ(minigame->GetHighlightMode(), 0);
    near->SetBonusPreview(0);
    EXPECT_EQ(near->GetHighlightMode(), 0);
    minigame->SetOwnBonusPreview(9);
    near->SetOwnBonusPreview(9);
    // Minigame houses refuse both kinds of preview, so the value stays 0 whatever is set.
    EXPECT_EQ(minigame->GetOwnPreviewBonus(), 0);
    EXPECT_EQ(near->GetOwnPreviewBonus(), 9);
}

TEST(MapElementTest, SellValueFollowsTheMarketPrice) {
    TownFixture town;
    CMapElement* house = town.Place(kHous, towntest::kHouse, 0, 0, 1);
    struct Case {
        const char* name;
        bool sold;
        int kind;
        int price;
        int value;
    };
    // Kind 0 pays 30 % of the price rounded down, so 99 gives 29 and 1 gives 0. Kinds 1 and 7 both
    // pay 90 for a unit of price, so 3 gives 270. Without a market entry the value does not depend
    // on a price at all.
    const Case cases[] = {
        {"coins 99", true, 0, 99, 29},       {"coins 1", true, 0, 1, 0},
        {"coins 1000", true, 0, 1000, 300},  {"premium 3", true, 1, 3, 270},
        {"premium kind 7", true, 7, 2, 180}, {"not sold", false, 0, 0, 2},
    };
    for (const Case& c : cases) {
        // Drops the previous case's price, so that the unsold case really finds no entry.
        town.market.prices.clear();
        if (c.sold) town.market.prices[towntest::kHouse] = {c.kind, c.price};
        EXPECT_EQ(house->GetSellValue(), c.value) << c.name;
    }
}

TEST(MapElementTest, SuggestionsPutATwinsFarSideFirst) {
    using Spots = std::vector<game::CGameMap::TSpot>;
    {
        TownFixture town;
        CMapElement* house = town.Place(kHous, towntest::kHouse, 10, 10, 1);
        // This spot is missing from the result below, which shows that new suggestions replace the
        // old list.
        town.Map().AddPresetSpot({10, 10}, true);
        house->SuggestPlacements();
        // The spots lie one footprint of two cells away from (10, 10), on all four sides.
        EXPECT_EQ(town.Map().GetPresetSpots(), (Spots{{8, 10}, {10, 12}, {12, 10}, {10, 8}}));
    }
    {
        TownFixture town;
        town.Place(kHous, towntest::kHouse, 8, 10, 1);  // a twin on the left
        // The log covers columns 10 to 12 of row 8, and a house at (10, 8) would need two of those
        // cells.
        town.Place(kWild, towntest::kLog, 10, 8, 2);    // blocks the spot above
        CMapElement* house = town.Place(kHous, towntest::kHouse, 10, 10, 3);
        house->SuggestPlacements();
        // The twin's far side (12, 10) at the back; the free sides at the front,
        // so the last spot (the one taken first) is the twin's far side.
        EXPECT_EQ(town.Map().GetPresetSpots(), (Spots{{12, 10}, {10, 12}, {12, 10}}));
        ASSERT_NE(town.Map().GetLastPresetSpot(), nullptr);
        EXPECT_EQ(*town.Map().GetLastPresetSpot(), (game::CGameMap::TSpot{12, 10}));
    }
}

TEST(MapElementTest, EffectsShowAtTheFarCorner) {
    TownFixture town;
    CMapElement* house = town.Place(kHous, towntest::kHouse, 4, 5, 1);  // 2 x 2
    house->ShowCollectFx(0, 25);
    house->ShowFxAtCorner(2);
    house->SpawnParticleFx("PS007 Fireworks");
    ASSERT_EQ(town.effects.shown.size(), 2u);
    for (const auto& shown : town.effects.shown) {
        // The corner is the position plus the size: 4 + 2 = 6 and 5 + 2 = 7, one cell past the
        // footprint on both axes.
        EXPECT_EQ(shown.column, 6);
        EXPECT_EQ(shown.row, 7);
        EXPECT_EQ(shown.offsetX, 0.0f);
        EXPECT_EQ(shown.offsetY, -26.0f);  // -(26 x 4 / 2) x 0.5
    }
    EXPECT_EQ(town.effects.shown[0].amount, 25);
    EXPECT_EQ(town.effects.shown[1].kind, 2);
    EXPECT_EQ(town.effects.particles, (std::vector<std::string>{"PS007 Fireworks"}));
}

TEST(MapElementTest, DropsFollowTheTemplatesChance) {
    TownFixture town;
    // The element reads its chances from this shared template, so the setters in the loop below
    // affect an element that is already placed.
    auto* log =
        dynamic_cast<CMapTemplateEntity*>(CTemplateManager::GetInstance()->GetItemById(towntest::kLog).get());
    ASSERT_NE(log, nullptr);
    CMapElement* element = town.Place(kWild, towntest::kLog, 0, 0, 1);
    town.drops.collectionItem = 71;
    town.drops.inventoryItem = 81;
    struct Case {
        const char* name;
        float chance;
        int collection;
        bool forced;
        int drops;  // out of 100 tries; -1: some but not all
    };
    // Forcing skips the roll but not the check that there is a chance: 1 % forced drops all 100
    // times, while 0 % forced never drops. Without a collection no collectible drops, even at 100
    // %.
    const Case cases[] = {
        {"chance 100", 100.0f, 3, false, 100}, {"chance 0", 0.0f, 3, false, 0},
        {"chance 0 forced", 0.0f, 3, true, 0}, {"chance 1 forced", 1.0f, 3, true, 100},
        {"chance 50", 50.0f, 3, false, -1},    {"no collection", 100.0f, 0, false, 0},
    };
    // A fixed seed makes the 50 % case repeatable; its bounds accept 1 to 99 drops.
    kesto::core::RandomSeedWith(99);
    for (const Case& c : cases) {
        log->SetCollectionDropChance(c.chance);
        log->SetItemDropChance(c.chance);
        log->SetCollectionId(c.collection);
        log->SetItemTemplateId(c.collection);
        int collectibles = 0;
        int items = 0;
        for (int i = 0; i < 100; ++i) {
            collectibles += element->TryDropCollectible(c.forced) ? 1 : 0;
            items += element->TryDropInventoryItem(c.forced) ? 1 : 0;
        }
        if (c.drops >= 0) {
            EXPECT_EQ(collectibles, c.drops) << c.name;
            // The last case also sets the item template to 0, and what that does to inventory
            // items is not checked.
            if (c.collection != 0) {
                EXPECT_EQ(items, c.drops) << c.name;
            }
        } else {
            EXPECT_GT(collectibles, 0) << c.name;
            EXPECT_LT(collectibles, 100) << c.name;
        }
    }
    ASSERT_FALSE(town.icons.items.empty());
    // The loop tries the collectible before the item, so the first icon is the collection item 71,
    // with a count of 1.
    EXPECT_EQ(town.icons.items.front(), (std::pair<int, int>{71, 1}));
    town.icons.items.clear();
    // With -1 there is no item to pick, so even a forced drop at 100 % fails and shows no icon.
    town.drops.collectionItem = -1;
    log->SetCollectionDropChance(100.0f);
    log->SetCollectionId(3);
    EXPECT_FALSE(element->TryDropCollectible(true)) << "nothing to pick";
    EXPECT_TRUE(town.icons.items.empty());
}

}  // namespace
