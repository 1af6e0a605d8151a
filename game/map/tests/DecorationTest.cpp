// Decorations: their bonus areas over the production buildings, the moving
// preview, lifting, putting back and selling, occupancy and taps, and the
// island's flower.

#include <gtest/gtest.h>

#include <memory>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownFeatures.h"
#include "game/map/Decoration.h"
#include "game/map/WorldManager.h"
#include "game/map/tests/TownTestSupport.h"

namespace {

using game::CDecoration;
using game::CMapElement;

constexpr std::uint32_t kDecorationHous = MakeEntityTag("HOUS");
constexpr std::uint32_t kDecorationDeco = MakeEntityTag("DECO");

// Template ids of the decorations made here.
constexpr int kSmallRange = 210;  // 1 x 1, +10 % within 1 tile
constexpr int kPlain = 211;       // 1 x 1, +0 %, occupancy class and click flag set per test

// Makes a 1 x 1 template and puts it into the shared manager under its id. The returned pointer is
// the same object, so a test can change the template after a decoration has been placed from it.
std::shared_ptr<CDecorationTemplateEntity> AddDecorationTemplate(int id, int range, int percent) {
    auto t = std::make_shared<CDecorationTemplateEntity>();
    t->SetId(id);
    t->SetSizeX(1);
    t->SetSizeY(1);
    t->SetBonusRadius(range);
    t->SetBonusPercent(percent);
    CTemplateManager::GetInstance()->Insert(id, t);
    return t;
}

class DecorationTest : public ::testing::Test {
protected:
    // The class is registered before the town is built and the templates go in after it;
    // FlowerTest keeps the same order. Registering has to succeed repeatedly, since this runs for
    // each test and FlowerTest registers twice.
    void SetUp() override {
        ASSERT_TRUE(CDecoration::Register());
        town = std::make_unique<towntest::TownFixture>();
        AddDecorationTemplate(kSmallRange, 1, 10);
        plain = AddDecorationTemplate(kPlain, 0, 0);
    }
    CMapElement* House(int column, int row, int templateId = towntest::kHouse) {
        return town->Place(kDecorationHous, templateId, column, row, 0, true);
    }
    // Returns null if the placed element is not a CDecoration. firstPlacement is handed on to
    // Place; the flower tests pass false.
    CDecoration* Decoration(int templateId, int column, int row, bool firstPlacement = true) {
        return dynamic_cast<CDecoration*>(
            town->Place(kDecorationDeco, templateId, column, row, 0, firstPlacement));
    }

    // Held by pointer so that FlowerTest can destroy the town and build another with its own
    // session.
    std::unique_ptr<towntest::TownFixture> town;
    // The template behind kPlain, kept so that a test can edit it while its decoration is on the
    // map.
    std::shared_ptr<CDecorationTemplateEntity> plain;
};

TEST_F(DecorationTest, AreaReachesTheRangeAroundTheFootprintInBothDirections) {
    struct Case {
        const char* name;
        int templateId;  // range 1 or 2 around a 1 x 1 footprint at (10, 10)
        int column;      // of a 2 x 2 house
        int row;
        bool reached;
    };
    // Range 1 around (10, 10) covers tiles 9 to 11 and range 2 covers 8 to 12. One shared tile is
    // enough: a house at (8, 8) fills 8 to 9 and touches at 9, while one at (7, 10) fills columns
    // 7 to 8 and misses.
    const Case cases[] = {
        {"range 1, corner tile (11, 11) inside", kSmallRange, 11, 11, true},
        {"range 1, (12, 12) beyond", kSmallRange, 12, 12, false},
        {"range 1, touching from the top left", kSmallRange, 8, 8, true},
        {"range 1, one tile too far left", kSmallRange, 7, 10, false},
        {"range 2, (12, 12) inside", towntest::kDecoration, 12, 12, true},
        {"range 2, (13, 12) beyond", towntest::kDecoration, 13, 12, false},
        {"range 2, touching from the top left", towntest::kDecoration, 7, 7, true},
    };
    for (const Case& c : cases) {
        // Both templates give 10 percent, so a case differs only in reach.
        const int expected = c.reached ? 10 : 0;
        {
            // The building first, then the decoration placed beside it.
            CMapElement* house = House(c.column, c.row);
            CDecoration* decoration = Decoration(c.templateId, 10, 10);
            ASSERT_NE(decoration, nullptr) << c.name;
            EXPECT_EQ(house->GetBonusPercent(), expected) << c.name << " (decoration placed)";
            // Takes away the first house but leaves the decoration, so that the next house has to
            // pick up its bonus from a decoration already on the map.
            town->Map().RemoveElement(house, true);
            // The decoration first, then the building.
            house = House(c.column, c.row);
            EXPECT_EQ(house->GetBonusPercent(), expected) << c.name << " (building placed)";
            town->Map().RemoveElement(house, true);
            // The decoration is lifted and then removed, so no bonus is left over for the next
            // case, which uses the same town and the same tile.
            decoration->RemoveFromMap(true);
            town->Map().RemoveElement(decoration, true);
        }
    }
}

TEST_F(DecorationTest, BonusesAddUpWithTheWonderTotalTakenWhenTheBuildingIsAdded) {
    CMapElement* house = House(10, 10);
    // With range 2 this one covers columns 7 to 11 and the next one columns 10 to 14, so both
    // reach the house at (10, 10).
    Decoration(towntest::kDecoration, 9, 10);
    Decoration(towntest::kDecoration, 12, 11);
    EXPECT_EQ(house->GetBonusPercent(), 20) << "two decorations of one template count each";
    town->Map().SetWonderTotalBonus(5);
    EXPECT_EQ(house->GetBonusPercent(), 20) << "a new total waits for the next add";
    // Taking the house off and adding it again works the bonus out afresh: 10 + 10 from the
    // decorations and 5 from the wonders. It is 25 and not 45, so the earlier 20 is not carried
    // over.
    house->RemoveFromMap(true);
    house->AddToMap();
    EXPECT_EQ(house->GetBonusPercent(), 25);

    // Tile (11, 8) lies in the area of the decoration at (9, 10) and the wonder total is already
    // set, so 0 means that the host refuses both.
    CMapElement* host = House(11, 8, towntest::kMinigameHouse);
    EXPECT_EQ(host->GetBonusPercent(), 0) << "a minigame host takes no bonus";
    Decoration(towntest::kDecoration, 10, 8);
    EXPECT_EQ(host->GetBonusPercent(), 0) << "nor from a decoration placed beside it";
    EXPECT_EQ(host->GetOwnPreviewBonus(), 0);
    // The decoration added for the host covers rows 6 to 10 and so also reaches the house, which
    // goes from 25 to 35.
    EXPECT_EQ(house->GetBonusPercent(), 35);
}

TEST_F(DecorationTest, FirstPlacementCountsOnceAndPutBackCountsAgain) {
    CMapElement* house = House(10, 10);
    CDecoration* decoration = Decoration(kSmallRange, 9, 9);
    EXPECT_EQ(house->GetBonusPercent(), 10) << "first creation and the add that follows give it once";
    // Lifting and putting back must balance exactly, even though the first placement gives its
    // bonus by another path than a later add.
    decoration->RemoveFromMap(true);
    EXPECT_EQ(house->GetBonusPercent(), 0);
    decoration->AddToMap();
    EXPECT_EQ(house->GetBonusPercent(), 10);
}

TEST_F(DecorationTest, MovingPreviewsTheNewAreaAndDropsTheBonusThere) {
    CMapElement* left = House(4, 10);
    CMapElement* right = House(14, 10);
    CMapElement* host = House(14, 13, towntest::kMinigameHouse);
    // Covers columns 5 to 7, which touches the left house (columns 4 to 5) and is far from the
    // right one.
    CDecoration* decoration = Decoration(kSmallRange, 6, 10);
    ASSERT_EQ(left->GetBonusPercent(), 10);

    decoration->RemoveFromMap(true);  // lifted
    EXPECT_EQ(left->GetBonusPercent(), 0);
    struct Step {
        int column;
        int row;
        int leftPreview;
        int rightPreview;
    };
    // Back at the old place the left house previews 10 although its real bonus is 0. At (10, 10)
    // neither house is reached, so the old preview and highlight must be cleared. At (13, 12) the
    // area is columns 12 to 14 and rows 11 to 13: it touches the right house at (14, 11) and also
    // the host at (14, 13), which still shows nothing.
    const Step steps[] = {{6, 10, 10, 0}, {10, 10, 0, 0}, {13, 12, 0, 10}};
    for (const Step& s : steps) {
        decoration->SetColumnAndRow(s.column, s.row);
        // HandleBonus works from the current position, so the move has to come first.
        decoration->HandleBonus();
        EXPECT_EQ(left->GetPreviewBonus(), s.leftPreview) << s.column;
        EXPECT_EQ(left->GetHighlightMode(), s.leftPreview > 0 ? 1 : 0) << s.column;
        EXPECT_EQ(right->GetPreviewBonus(), s.rightPreview) << s.column;
        EXPECT_EQ(host->GetPreviewBonus(), 0) << "a minigame host shows no preview";
    }
    // Dropping turns the preview into a real bonus; preview and highlight must both be gone, or
    // the house would go on showing a move that is over.
    decoration->AddToMap();  // dropped at (13, 12)
    EXPECT_EQ(left->GetBonusPercent(), 0);
    EXPECT_EQ(right->GetBonusPercent(), 10);
    EXPECT_EQ(right->GetPreviewBonus(), 0);
    EXPECT_EQ(right->GetHighlightMode(), 0);
    EXPECT_EQ(host->GetBonusPercent(), 0);
}

TEST_F(DecorationTest, SellingTakesTheBonusOffOnce) {
    CMapElement* house = House(10, 10);
    // This second decoration stays on the map and keeps the house at 10. If selling took the bonus
    // off twice, the result would drop below that.
    Decoration(kSmallRange, 12, 10);
    CDecoration* sold = Decoration(kSmallRange, 9, 9);
    ASSERT_EQ(house->GetBonusPercent(), 20);
    sold->RemoveFromMap(true);  // lifted first
    // The lift has already taken the 10 percent away, so the removal must not subtract it again:
    // 20 becomes 10 and stays there.
    town->Map().RemoveElement(sold, true);
    EXPECT_EQ(house->GetBonusPercent(), 10);
    EXPECT_EQ(house->GetPreviewBonus(), 0);
}

TEST_F(DecorationTest, OccupancyClassAndClickFlagComeFromTheTemplate) {
    const struct {
        int occupancyClass;
        std::uint32_t flags;
    } cases[] = {{0, 2u}, {1, 66u}, {2, 68u}, {3, 70u}, {4, 0u}, {-1, 0u}};
    CDecoration* decoration = Decoration(kPlain, 20, 20);
    ASSERT_NE(decoration, nullptr);
    for (const auto& c : cases) {
        // The decoration is already placed, so the flags must be read from the template at the
        // time of the call. Classes outside 0 to 3 give no flags at all.
        plain->SetDecorationKind(c.occupancyClass);
        EXPECT_EQ(decoration->GetOccupancyFlags(), c.flags) << c.occupancyClass;
    }
    plain->SetDecorationInt1(0);
    EXPECT_FALSE(decoration->CanBeClicked());
    plain->SetDecorationInt1(1);
    EXPECT_TRUE(decoration->CanBeClicked());
    // The template's click flag is still 1 here, so the refusal comes from the tutorial step: the
    // flag can forbid a tap but cannot force one.
    town->player.tutorialStep = 3;
    EXPECT_FALSE(decoration->CanBeClicked()) << "the base test still applies";
    EXPECT_FALSE(decoration->CanBeGrayed());
}

class FlowerTest : public DecorationTest {
protected:
    void SetUp() override {
        DecorationTest::SetUp();
        // A town whose pending popups the flower can stop.
        town.reset();
        ASSERT_TRUE(CDecoration::Register());
        town = std::make_unique<towntest::TownFixture>(game::Session{.townFeatures = features});
        AddDecorationTemplate(CDecoration::kFlowerTemplate, 0, 0);
        town->Map().SetIsland(kIsland, 2);
    }
    // The island's kind is set before the flower is placed, because the tests expect its dwarves
    // and effects to match the kind right after placement.
    CDecoration* Flower(int islandKind) {
        world.GetOrCreateTileEntity(kIsland)->SetKind(static_cast<int8_t>(islandKind));
        return Decoration(CDecoration::kFlowerTemplate, 20, 20, false);
    }
    static constexpr int kIsland = 7;
    game::CWorldManager world;
    game::PlainTownFeatures features;
};

TEST_F(FlowerTest, TownIslandShowsTheDoneFlowerAndIgnoresTaps) {
    CDecoration* flower = Flower(game::CWorldManager::kTownIsland);
    ASSERT_NE(flower, nullptr);
    EXPECT_TRUE(flower->IsPurified());
    EXPECT_FALSE(flower->HasDwarves());
    EXPECT_FALSE(flower->AreEffectsCreated());
    EXPECT_EQ(flower->GetElementAnimation(), 2);
    // The tap must leave the flower unused, since this island is a town already and has nothing to
    // convert.
    flower->OnDefaultClick(game::CVisualMapObject::kClickEnd);
    EXPECT_FALSE(flower->IsUsed());
}

TEST_F(FlowerTest, TapOnACleanedIslandMakesItATownOnce) {
    // Only kind 2 is converted. For kinds 0 and 1 the tap must change nothing: the mark, the
    // popups, the kind and the animation all stay.
    const struct {
        int kind;
        bool converts;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        CDecoration* flower = Flower(c.kind);
        ASSERT_NE(flower, nullptr);
        EXPECT_TRUE(flower->HasDwarves()) << c.kind;
        EXPECT_TRUE(flower->AreEffectsCreated()) << c.kind;
        // The mark and the popups are switched on before each tap so that a conversion visibly
        // clears them. The popups need it in each pass, as features outlives the loop.
        flower->SetMarked(true);
        features.SetPendingPopupsEnabled(true);
        flower->OnDefaultClick(game::CVisualMapObject::kClickEnd);
        EXPECT_EQ(flower->IsUsed(), c.converts) << c.kind;
        EXPECT_EQ(features.ArePendingPopupsEnabled(), !c.converts)
            << "no waiting popup over the purification";
        EXPECT_EQ(world.GetOrCreateTileEntity(kIsland)->GetKind(),
                  c.converts ? game::CWorldManager::kTownIsland : c.kind)
            << c.kind;
        EXPECT_EQ(flower->IsMarked(), !c.converts) << c.kind;
        // The animation goes from 0 to 1 on conversion; 2 belongs to a flower placed on an island
        // that was a town from the start.
        EXPECT_EQ(flower->GetElementAnimation(), c.converts ? 1 : 0) << c.kind;
        if (c.converts) {
            // A second tap finds the flower used.
            world.GetOrCreateTileEntity(kIsland)->SetKind(2);
            // The kind was put back to 2, which would allow a conversion. That it stays 2 shows
            // that the used flower itself blocks the second tap.
            flower->OnDefaultClick(game::CVisualMapObject::kClickEnd);
            EXPECT_EQ(world.GetOrCreateTileEntity(kIsland)->GetKind(), 2);
        }
        // Frees tile (20, 20) for the flower of the next case.
        town->Map().RemoveElement(flower, true);
    }
}

}  // namespace
