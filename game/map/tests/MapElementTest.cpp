// Map elements: footprint and rotation, the bonus relation, land and
// clicks, sale value and placement suggestions.

#include <gtest/gtest.h>

#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/tests/TownTestSupport.h"

namespace {

using game::CMapElement;
using towntest::TownFixture;

constexpr std::uint32_t kHous = MakeEntityTag("HOUS");
constexpr std::uint32_t kDeco = MakeEntityTag("DECO");
constexpr std::uint32_t kWild = MakeEntityTag("WILD");
constexpr std::uint32_t kWond = MakeEntityTag("WOND");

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
        CMapElement* log = town.Place(kWild, towntest::kLog, 2 + 6 * c.orientation, 2);
        ASSERT_NE(log, nullptr);
        log->GetEntityForEdit().SetOrientation(static_cast<int8_t>(c.orientation));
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
    EXPECT_EQ(mirrored.side, 1);
    log->Rotate();
    EXPECT_EQ(log->GetEntity().GetOrientation(), 0);
    EXPECT_EQ(log->GetEntity().GetMirrored(), 0);
}

TEST(MapElementTest, PlacementNeedsAFreeFootprintInsideTheGrid) {
    TownFixture town;
    town.Place(kHous, towntest::kHouse, 10, 10, 1);
    const auto record = TownFixture::Record(kWild, towntest::kLog, 0, 0, 0);
    const std::unique_ptr<CMapElement> log = CMapElement::Create(*record, &town.Map());
    struct Case {
        int column;
        int row;
        bool free;
    };
    const Case cases[] = {{6, 10, true}, {8, 10, false}, {9, 11, false}, {12, 10, true}, {510, 0, false}};
    for (const Case& c : cases) {
        log->SetColumnAndRow(c.column, c.row);
        EXPECT_EQ(log->CanBePlacedHere(), c.free) << c.column << "," << c.row;
    }
}

TEST(MapElementTest, LandDecidesColourAndClicks) {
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
    for (const Case& c : {Case{6, false}, Case{7, true}, Case{12, true}}) {
        town.player.tutorialStep = c.step;
        EXPECT_EQ(partly->CanBeClicked(), c.clickable) << c.step;
        EXPECT_FALSE(off->CanBeClicked()) << c.step;
    }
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
    EXPECT_EQ(right->GetBonusPercent(), 10);
    EXPECT_EQ(right->GetHighlightMode(), 0);
    EXPECT_EQ(right->GetPreviewBonus(), 0);
    EXPECT_EQ(minigame->GetBonusPercent(), 0);
    EXPECT_EQ(far->GetBonusPercent(), 0);

    CMapElement* second = town.Place(kDeco, towntest::kDecoration, 7, 9, 0, true);  // area (5, 7)..(9, 11)
    EXPECT_EQ(left->GetBonusPercent(), 10);
    EXPECT_EQ(right->GetBonusPercent(), 10);

    // Moving takes the element off without picking it up: the bonus stays.
    second->RemoveFromMap(false);
    EXPECT_EQ(left->GetBonusPercent(), 10);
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
    town.Place(kDeco, towntest::kWideDecoration, 14, 10, 2);  // reaches (12..17, 8..13)
    town.Place(kDeco, towntest::kDecoration, 30, 30, 3);
    town.Map().SetWonderTotalBonus(7);
    struct Case {
        const char* name;
        int templateId;
        int column;
        int row;
        int bonus;
        int ownPreview;
    };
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
        town.Map().RemoveElement(house, true);
    }
}

TEST(MapElementTest, WonderBonusReachesItsRangeAndPreviewsRespectMinigames) {
    TownFixture town;
    CMapElement* near = town.Place(kHous, towntest::kHouse, 3, 0, 1);  // touches (0..4) at column 3
    CMapElement* beyond = town.Place(kHous, towntest::kHouse, 4, 0, 2);
    town.Place(kWond, towntest::kWonder, 1, 1, 0, true);  // area (0, 0) 4 x 4
    EXPECT_EQ(near->GetBonusPercent(), 7);
    EXPECT_EQ(beyond->GetBonusPercent(), 0);

    CMapElement* minigame = town.Place(kHous, towntest::kMinigameHouse, 20, 20, 3);
    near->SetBonusPreview(12);
    minigame->SetBonusPreview(12);
    EXPECT_EQ(near->GetPreviewBonus(), 12);
    EXPECT_EQ(near->GetHighlightMode(), 1);
    EXPECT_EQ(minigame->GetPreviewBonus(), 0);
    EXPECT_EQ(minigame->GetHighlightMode(), 0);
    near->SetBonusPreview(0);
    EXPECT_EQ(near->GetHighlightMode(), 0);
    minigame->SetOwnBonusPreview(9);
    near->SetOwnBonusPreview(9);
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
    const Case cases[] = {
        {"coins 99", true, 0, 99, 29},       {"coins 1", true, 0, 1, 0},
        {"coins 1000", true, 0, 1000, 300},  {"premium 3", true, 1, 3, 270},
        {"premium kind 7", true, 7, 2, 180}, {"not sold", false, 0, 0, 2},
    };
    for (const Case& c : cases) {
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
        town.Map().AddPresetSpot({10, 10}, true);
        house->SuggestPlacements();
        EXPECT_EQ(town.Map().GetPresetSpots(), (Spots{{8, 10}, {10, 12}, {12, 10}, {10, 8}}));
    }
    {
        TownFixture town;
        town.Place(kHous, towntest::kHouse, 8, 10, 1);  // a twin on the left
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

}  // namespace
