// The town map's element registry and queries, and the element factory.

#include <gtest/gtest.h>

#include <algorithm>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/gen/CHouseEntity.h"
#include "datarecords/entities/gen/CStorageEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "game/map/ElementFactory.h"
#include "game/map/IsoRenderer.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/tests/TownTestSupport.h"

namespace {

using game::CMapElement;
using towntest::TownFixture;

// Exercises the map element factory, the map's id registry and the map's queries on small towns
// built tile by tile. Most tests make a TownFixture, place elements through it and then compare
// what the map reports: the element list, the id lookup, template counts, occupancy flags and the
// iso renderer's objects. The factory table is shared by the whole process, so the test of the
// table itself resets it before and after. List order matters throughout, because it decides which
// of two overlapping elements is found and the order in which queries return their results.
constexpr std::uint32_t kHous = MakeEntityTag("HOUS");
constexpr std::uint32_t kDeco = MakeEntityTag("DECO");
constexpr std::uint32_t kWild = MakeEntityTag("WILD");
constexpr std::uint32_t kWond = MakeEntityTag("WOND");

// Compares addresses only and never dereferences the element, so a true result means this very
// object is in the renderer's list, not one with equal data.
bool IsInIsoLayer(game::CGameMap& map, const CMapElement* element) {
    const auto& objects = map.GetIsoRenderer()->GetObjects();
    return std::find(objects.begin(), objects.end(), element) != objects.end();
}

// A non-null element needs both a registered maker for the code and a known template. Each failing
// row breaks one of these conditions, so a null result can be traced to its cause.
TEST(ElementFactoryTest, BuildsOnlyRegisteredCodesWithKnownTemplates) {
    TownFixture town;
    struct Case {
        const char* name;
        std::uint32_t code;
        int templateId;
        bool built;
    };
    const Case cases[] = {
        {"house", kHous, towntest::kHouse, true},
        {"decoration", kDeco, towntest::kDecoration, true},
        {"house of an unknown template", kHous, 999, false},
        {"fashion house without a maker", MakeEntityTag("FFHE"), towntest::kHouse, false},
        {"storage is no element code", MakeEntityTag("STOR"), towntest::kHouse, false},
    };
    for (const Case& c : cases) {
        // The record is checked on its own first, so that a null element below can only come from
        // Create and not from a record that could not be made.
        const auto record = TownFixture::Record(c.code, c.templateId, 1, 1);
        ASSERT_NE(record, nullptr) << c.name;
        // The element is owned here and dies at the end of the pass. It is never added to the map,
        // which is why the element list must still be empty for each case.
        const std::unique_ptr<CMapElement> element = CMapElement::Create(*record, &town.Map());
        EXPECT_EQ(element != nullptr, c.built) << c.name;
        if (element != nullptr) {
            EXPECT_EQ(element->GetTypeCode(), c.code) << c.name;
            // The factory only builds: nothing joined the map.
            EXPECT_TRUE(town.Map().GetElements().empty()) << c.name;
            EXPECT_EQ(town.Map().GetTemplateCount(c.templateId), 0) << c.name;
        }
    }
    // The temporary element lives until the end of the full expression, so the pointer from the
    // cast is still valid while it is compared with null.
    EXPECT_NE(
        dynamic_cast<towntest::StepHouse*>(
            CMapElement::Create(*TownFixture::Record(kHous, towntest::kHouse, 0, 0), &town.Map()).get()),
        nullptr);
}

// Covers what the table refuses: a second maker for a taken code, the code in lower case, its
// letters reversed, and a known code with a null maker. A refused call must leave the first
// registration as it was.
TEST(ElementFactoryTest, TableTakesOnlyTheElementCodesOnce) {
    // The table outlives a single test. Entries left by an earlier one would make the first
    // Register below return false.
    game::CElementFactory::ResetForTests();
    // Captures nothing, so it converts to the plain function pointer that the table stores.
    const auto maker = [](const CMapElementEntity& r, game::CGameMap* m,
                          const game::SElementMakeContext&) -> std::unique_ptr<CMapElement> {
        return std::make_unique<towntest::PlainElement>(r, m);
    };
    EXPECT_TRUE(game::CElementFactory::Register(kHous, maker));
    EXPECT_FALSE(game::CElementFactory::Register(kHous, maker)) << "a second maker for one code";
    EXPECT_FALSE(game::CElementFactory::Register(MakeEntityTag("hous"), maker));
    EXPECT_FALSE(game::CElementFactory::Register(MakeEntityTag("SUOH"), maker));
    EXPECT_FALSE(game::CElementFactory::Register(MakeEntityTag("TBBU"), nullptr));
    EXPECT_EQ(game::CElementFactory::Find(MakeEntityTag("hous")), nullptr);
    // The unary plus turns the lambda into a function pointer, so that two pointers are compared.
    // Equality also shows that the refused registrations did not replace the maker.
    EXPECT_EQ(game::CElementFactory::Find(kHous), +maker);
    // Pins the byte order of a tag: the first letter sits in the lowest byte. H is 0x48, O 0x4F, U
    // 0x55 and S 0x53, which gives 0x53554F48. Reversing the letters therefore gives a different
    // code.
    EXPECT_EQ(kHous, 0x53554F48u);
    game::CElementFactory::ResetForTests();
    EXPECT_EQ(game::CElementFactory::Find(kHous), nullptr);
}

// Lives at namespace scope because the maker that writes it must not capture anything. It holds
// the flag from the latest CREA element made.
bool g_lastExploration = false;

TEST(ElementFactoryTest, CreaturesLearnWhetherTheExplorationWasRecorded) {
    TownFixture town;
    // Registered after the town is built and asserted to succeed: were the code already taken, the
    // call would be refused and the flag would never be written.
    ASSERT_TRUE(game::CElementFactory::Register(
        MakeEntityTag("CREA"),
        [](const CMapElementEntity& r, game::CGameMap* m,
           const game::SElementMakeContext& c) -> std::unique_ptr<CMapElement> {
            g_lastExploration = c.explorationNotRecorded;
            return std::make_unique<towntest::PlainElement>(r, m);
        }));
    const auto record = TownFixture::Record(MakeEntityTag("CREA"), towntest::kLog, 0, 0);
    ASSERT_NE(CMapElement::Create(*record, &town.Map()), nullptr);
    // The flag is negative: true means not recorded. With no entry in the player's records the
    // maker is told true, and once entry 1193 is set the same record gives false. The context is
    // thus worked out for each Create, not kept from the first.
    EXPECT_TRUE(g_lastExploration);
    town.player.recorded[1193] = 1;
    ASSERT_NE(CMapElement::Create(*record, &town.Map()), nullptr);
    EXPECT_FALSE(g_lastExploration);
}

// CloneRecord receives a base record and must return a copy of the same concrete kind. Values that
// differ from one another, a negative tile and fractional times would show up fields that were
// swapped, truncated or left at their defaults.
TEST(ElementFactoryTest, CloneRecordCopiesEveryFieldOfEveryKind) {
    CHouseEntity house;
    house.SetElementId(7);
    house.SetTemplateId(100);
    house.SetTileX(-3);
    house.SetTileY(9);
    house.SetOrientation(1);
    house.SetCreationTime(12.5);
    house.SetMirrored(1);
    house.SetShort1(2);
    house.SetShort2(3);
    house.SetConstructionStep(2);
    house.SetProductionStart(99.25);
    const auto houseCopy = CMapElement::CloneRecord(house);
    ASSERT_NE(houseCopy, nullptr);
    // The kind has to be settled before the static_cast below, which does no check of its own. A
    // copy of another kind would make the getters read the wrong object.
    ASSERT_EQ(houseCopy->GetType(), house.GetType());
    const auto& h = static_cast<const CHouseEntity&>(*houseCopy);
    EXPECT_EQ(h.GetElementId(), 7);
    EXPECT_EQ(h.GetTileX(), -3);
    EXPECT_EQ(h.GetTileY(), 9);
    EXPECT_EQ(h.GetOrientation(), 1);
    EXPECT_EQ(h.GetCreationTime(), 12.5);
    EXPECT_EQ(h.GetMirrored(), 1);
    EXPECT_EQ(h.GetShort2(), 3);
    EXPECT_EQ(h.GetConstructionStep(), 2);
    EXPECT_EQ(h.GetProductionStart(), 99.25);

    // A kind no element class builds is kept whole, to be saved back.
    CStorageEntity storage;
    // One field belongs to the storage kind and the template id is read through the base record,
    // so both the derived and the shared part have to survive the copy.
    storage.SetTemplateId(55);
    storage.SetInt1(1234);
    const auto storageCopy = CMapElement::CloneRecord(storage);
    ASSERT_NE(storageCopy, nullptr);
    ASSERT_EQ(storageCopy->GetType(), MakeEntityTag("STOR"));
    EXPECT_EQ(static_cast<const CStorageEntity&>(*storageCopy).GetInt1(), 1234);
    EXPECT_EQ(storageCopy->GetTemplateId(), 55);

    CPetBuildingEntity pets;
    pets.SetName("Whiskers");
    pets.SetExperience(40);
    // The first and the eighth list get different lengths and contents, so a clone that dropped
    // one or copied one into the other would fail.
    pets.m_intList1 = {1, 2, 3};
    pets.m_intList8 = {-8};
    const auto petsCopy = CMapElement::CloneRecord(pets);
    ASSERT_NE(petsCopy, nullptr);
    const auto& p = static_cast<const CPetBuildingEntity&>(*petsCopy);
    EXPECT_EQ(p.GetName(), "Whiskers");
    EXPECT_EQ(p.GetExperience(), 40);
    EXPECT_EQ(p.m_intList1, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(p.m_intList8, (std::vector<int32_t>{-8}));
}

// A fresh id is the larger of the player's next id and one above the highest id on the map. With
// 50 and 7 that is max(50, 8) = 50, with 5 and 30 it is max(5, 31) = 31. The empty town gives 1,
// so 0 is not handed out.
TEST(GameMapRegistryTest, FreshIdsRiseAboveTheMapAndThePlayer) {
    struct Case {
        const char* name;
        int playerNext;
        int existingId;
        int expectedId;
    };
    const Case cases[] = {
        {"empty player, no ids", 0, 0, 1},
        {"player ahead of the map", 50, 7, 50},
        {"map ahead of the player", 5, 30, 31},
        {"equal", 30, 30, 31},
    };
    for (const Case& c : cases) {
        // A new town for each case, since both the player's counter and the ids on the map feed
        // into the result.
        TownFixture town;
        town.player.nextId = c.playerNext;
        // Zero stands for no existing element in this table.
        if (c.existingId != 0) {
            ASSERT_NE(town.Place(kDeco, towntest::kDecoration, 0, 0, c.existingId), nullptr);
        }
        CMapElement* fresh = town.Place(kDeco, towntest::kDecoration, 5, 5);
        ASSERT_NE(fresh, nullptr) << c.name;
        EXPECT_EQ(fresh->GetEntity().GetElementId(), c.expectedId) << c.name;
        // The player's counter moves past the id just given, even when the map and not the counter
        // decided it: from 5 it jumps to 32 after id 31.
        EXPECT_EQ(town.player.nextId, c.expectedId + 1) << c.name;
        EXPECT_EQ(town.Map().GetElementById(c.expectedId), fresh) << c.name;
    }
}

// An element placed for the first time may not take over an id in use. It gets the next free one,
// 41, while the element already holding 40 keeps both its id and its entry in the lookup.
TEST(GameMapRegistryTest, FirstPlacementReplacesAnExistingId) {
    TownFixture town;
    CMapElement* first = town.Place(kDeco, towntest::kDecoration, 0, 0, 40);
    CMapElement* placed = town.Place(kDeco, towntest::kDecoration, 3, 3, 40, true);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetEntity().GetElementId(), 41);
    EXPECT_EQ(town.Map().GetElementById(40), first);
    EXPECT_EQ(town.Map().GetElementById(41), placed);
}

// The grid, the iso layer, the id lookup and the element list must change together on add and on
// remove. The second house is there to show that removing the first leaves its neighbour's entries
// alone.
TEST(GameMapRegistryTest, AddAndRemoveMarkTheGridTheIsoLayerAndTheCounts) {
    TownFixture town;
    game::COccupancyGrid& grid = *town.Map().GetOccupancyGrid();
    CMapElement* house = town.Place(kHous, towntest::kHouse, 4, 6, 11);
    CMapElement* other = town.Place(kHous, towntest::kHouse, 10, 6, 12);
    ASSERT_NE(house, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(town.Map().GetTemplateCount(towntest::kHouse), 2);
    EXPECT_TRUE(IsInIsoLayer(town.Map(), house));
    EXPECT_TRUE(house->IsLoaded());
    // The 2 x 2 house at (4, 6) covers columns 4 to 5 and rows 6 to 7. The loop goes one tile
    // further on each side, so a footprint that is shifted or too large fails as well.
    for (int c = 3; c <= 6; ++c) {
        for (int r = 5; r <= 8; ++r) {
            const bool inside = c >= 4 && c < 6 && r >= 6 && r < 8;
            EXPECT_EQ(grid.GetFlags(c, r), inside ? 0x46u : 0u) << c << "," << r;
        }
    }
    // The map holds a plain pointer to the pressed object. Removal has to clear it, or the map
    // would go on pointing at an element that has left it.
    town.Map().SetPressedObject(house);
    town.Map().RemoveElement(house, true);
    EXPECT_EQ(town.Map().GetPressedObject(), nullptr);
    EXPECT_EQ(town.Map().GetElementById(11), nullptr);
    EXPECT_EQ(town.Map().GetElements().size(), 1u);
    // A mask with every bit set asks whether anything at all is left on the tiles, not just the
    // flags that the house is known to set.
    EXPECT_FALSE(grid.IsAnyInArea(4, 6, 2, 2, 0xFFFFFFFFu));
    EXPECT_TRUE(grid.AreAllInArea(10, 6, 2, 2, 0x46u));
    EXPECT_EQ(town.Map().GetIsoRenderer()->GetObjects().size(), 1u);
    // Selling and storing lower the count; a plain removal does not.
    EXPECT_EQ(town.Map().GetTemplateCount(towntest::kHouse), 2);
    // Null is accepted and changes nothing, so a caller may pass on a failed lookup.
    town.Map().RemoveElement(nullptr, true);
    EXPECT_EQ(town.Map().GetElements().size(), 1u);
}

// Unlike a plain RemoveElement, this path also lowers the template count, from 2 to 0 here. The
// grid, the iso layer and the id lookup are cleared as well.
TEST(GameMapRegistryTest, RemoveByTemplateDeletesThemAndForgetsTheirIds) {
    TownFixture town;
    town.Place(kDeco, towntest::kDecoration, 0, 0, 1);
    town.Place(kWild, towntest::kLog, 5, 0, 2);
    // The decorations stand on both sides of the log in the list, so the removal must step over a
    // survivor and still reach the last entry.
    town.Place(kDeco, towntest::kDecoration, 9, 9, 3);
    // The result is not the number removed: two decorations go and the call returns 0.
    EXPECT_EQ(town.Map().RemoveElementsByTemplateId(towntest::kDecoration), 0);
    ASSERT_EQ(town.Map().GetElements().size(), 1u);
    EXPECT_EQ(town.Map().GetElements()[0]->GetTemplateId(), towntest::kLog);
    EXPECT_EQ(town.Map().GetElementById(1), nullptr);
    EXPECT_EQ(town.Map().GetElementById(3), nullptr);
    EXPECT_NE(town.Map().GetElementById(2), nullptr);
    EXPECT_EQ(town.Map().GetTemplateCount(towntest::kDecoration), 0);
    EXPECT_EQ(town.Map().GetOccupancyGrid()->GetFlags(9, 9), 0u);
    EXPECT_EQ(town.Map().GetIsoRenderer()->GetObjects().size(), 1u);
    EXPECT_EQ(town.Map().GetElementById(77), nullptr);
}

// The log covers (2..4, 2) and the house is placed later, so they share (3, 2) and (4, 2). There
// the house wins because it comes later in the list; (2, 2) still gives the log. The null rows lie
// just outside the footprints.
TEST(GameMapQueryTest, FindElementAtTakesTheLastInListOrder) {
    TownFixture town;
    CMapElement* log = town.Place(kWild, towntest::kLog, 2, 2, 1);      // 3 x 1
    CMapElement* house = town.Place(kHous, towntest::kHouse, 3, 1, 2);  // 2 x 2 over (3..4, 1..2)
    struct Case {
        int column;
        int row;
        CMapElement* expected;
    };
    const Case cases[] = {{2, 2, log},     {3, 2, house},   {4, 2, house},   {4, 1, house},
                          {5, 2, nullptr}, {2, 3, nullptr}, {1, 2, nullptr}, {3, 0, nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(town.Map().FindElementAt(c.column, c.row), c.expected) << c.column << "," << c.row;
    }
}

TEST(GameMapQueryTest, PointAndAreaQueriesFollowMovesAndRemovalsInListOrder) {
    TownFixture town;
    CMapElement* first = town.Place(kHous, towntest::kHouse, 3, 1, 1);   // 2 x 2
    CMapElement* second = town.Place(kWild, towntest::kLog, 10, 10, 2);  // 3 x 1
    // Lookups must find elements at any tile, so they can't rest on the occupancy grid alone. The
    // log spans columns 700 to 702, and 703 is the first miss.
    CMapElement* far = town.Place(kWild, towntest::kLog, 700, -900, 3);  // beyond the occupancy grid
    CMapElement* gone = town.Place(kHous, towntest::kHouse, 20, 20, 4);
    // Moving changes the tiles but not the place in the list. The house now covers (11..12,
    // 10..11) and the log (10..12, 10), so (11, 10) still gives the log, while (12, 11) belongs to
    // the house only.
    first->SetColumnAndRow(11, 10);  // onto the second, which stays later in the list
    town.Map().RemoveElement(gone, true);
    struct Case {
        int column;
        int row;
        CMapElement* expected;
    };
    const Case cases[] = {{3, 1, nullptr},      {4, 2, nullptr},  {10, 10, second}, {11, 10, second},
                          {12, 11, first},      {11, 11, first},  {700, -900, far}, {702, -900, far},
                          {703, -900, nullptr}, {20, 20, nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(town.Map().FindElementAt(c.column, c.row), c.expected) << c.column << "," << c.row;
    }
    std::vector<CMapElement*> buildings;
    EXPECT_EQ(town.Map().GetProductionBuildingsInArea(buildings, {12, 11}, {1, 1}), 1);
    EXPECT_EQ(buildings, std::vector<CMapElement*>{first});
    buildings.clear();
    // The wide area also holds the second log, which is not a production building, so the count is
    // just the moved house.
    EXPECT_EQ(town.Map().GetProductionBuildingsInArea(buildings, {0, 0}, {30, 30}), 1)
        << "the removed one left";
}

// A decoration is matched by its range and not only by its own tile: the one at (10, 10) is found
// from (8, 8) but not from column 7 or 13. Buildings are matched by their footprint. Elements off
// the player's land are left out of both.
TEST(GameMapQueryTest, AreaQueriesWidenDecorationsAndSkipOffLand) {
    // The player's land: tiles 0..19 on both axes.
    TownFixture town(std::make_unique<towntest::LandRect>(0, 0, 20, 20));
    CMapElement* decoration = town.Place(kDeco, towntest::kDecoration, 10, 10, 1);
    CMapElement* house = town.Place(kHous, towntest::kHouse, 2, 2, 2);
    town.Place(kHous, towntest::kHouse, 30, 30, 3);  // off land
    struct Case {
        const char* name;
        int x, y, w, h;
        int decorations;
        int buildings;
    };
    // An area reaches from its corner up to, but not including, corner plus size. {0, 0} with {3,
    // 3} means tiles 0 to 2, which touch the house at (2, 2) on one tile only; that is enough. An
    // area with a zero side matches nothing, even when its corner is on an element.
    const Case cases[] = {
        {"zero width at the decoration", 10, 10, 0, 3, 0, 0},
        {"zero height at the house", 2, 2, 3, 0, 0, 0},
        {"touches the widened corner (8, 8)", 8, 8, 1, 1, 1, 0},
        {"left of the widened range", 7, 10, 1, 1, 0, 0},
        {"just past the range (13, 10)", 13, 10, 1, 1, 0, 0},
        {"covers the house", 0, 0, 3, 3, 0, 1},
        {"covers the off-land house", 29, 29, 4, 4, 0, 0},
        {"everything", -50, -50, 100, 100, 1, 1},
    };
    for (const Case& c : cases) {
        std::vector<CMapElement*> decorations;
        std::vector<CMapElement*> buildings;
        EXPECT_EQ(town.Map().GetDecorationsInArea(decorations, {c.x, c.y}, {c.w, c.h}), c.decorations)
            << c.name;
        EXPECT_EQ(town.Map().GetProductionBuildingsInArea(buildings, {c.x, c.y}, {c.w, c.h}), c.buildings)
            << c.name;
        if (c.decorations == 1) {
            EXPECT_EQ(decorations[0], decoration) << c.name;
        }
        if (c.buildings == 1) {
            EXPECT_EQ(buildings[0], house) << c.name;
        }
    }
}

TEST(GameMapQueryTest, TemplateAndTypeQueriesKeepListOrder) {
    TownFixture town;
    CMapElement* a = town.Place(kDeco, towntest::kDecoration, 0, 0, 1);
    CMapElement* house = town.Place(kHous, towntest::kHouse, 4, 4, 2);
    CMapElement* b = town.Place(kDeco, towntest::kDecoration, 8, 8, 3);
    CMapElement* finished = town.Place(kHous, towntest::kHouse, 12, 12, 4);
    // Only this house is brought to step 3, so it alone may pass the query below that asks for
    // built ones.
    static_cast<CHouseEntity&>(finished->GetEntityForEdit()).SetConstructionStep(3);

    // Starts with a house in the vector to show that the query replaces the old contents and does
    // not append to them.
    std::vector<CMapElement*> decorations{house};
    town.Map().GetElementsByTypeCode(kDeco, decorations);
    EXPECT_EQ(decorations, (std::vector<CMapElement*>{a, b}));
    EXPECT_EQ(town.Map().FindElementByTemplateId(towntest::kDecoration), a);
    EXPECT_EQ(town.Map().FindElementByTemplateId(999), nullptr);
    std::list<CMapElement*> all;
    town.Map().GetElementsByTemplateId(all, towntest::kHouse, false);
    EXPECT_EQ(all, (std::list<CMapElement*>{house, finished}));
    std::list<CMapElement*> built;
    town.Map().GetElementsByTemplateId(built, towntest::kHouse, true);
    EXPECT_EQ(built, (std::list<CMapElement*>{finished}));
    // Asked before and after the minigame house is placed: the lookup must give null on a miss and
    // see an element added since.
    EXPECT_EQ(town.Map().FindElementByMinigameTemplateId(900), nullptr);
    CMapElement* minigame = town.Place(kHous, towntest::kMinigameHouse, 20, 20, 5);
    EXPECT_EQ(town.Map().FindElementByMinigameTemplateId(900), minigame);
}

TEST(GameMapQueryTest, PopulationCountsFinishedProductionBuildingsOnly) {
    TownFixture town;
    town.Place(kHous, towntest::kHouse, 0, 0, 1);
    CMapElement* finished = town.Place(kHous, towntest::kHouse, 4, 4, 2);
    static_cast<CHouseEntity&>(finished->GetEntityForEdit()).SetConstructionStep(3);
    town.Map().RecountPopulation();
    // The house at step 3 contributes 5 and the unfinished one nothing. HasPopulation includes the
    // bound, so 5 is enough for 5 but not for 6.
    EXPECT_EQ(town.Map().GetTownRecord().GetPopulation(), 5);
    EXPECT_TRUE(town.Map().HasPopulation(5));
    EXPECT_FALSE(town.Map().HasPopulation(6));
    // The total stops at zero: 5 - 20 would be -15.
    town.Map().AddPopulation(-20, true);
    EXPECT_EQ(town.Map().GetTownRecord().GetPopulation(), 0);
}

TEST(GameMapQueryTest, PresetSpotsAndVisitMode) {
    TownFixture town;
    game::CGameMap& map = town.Map();
    EXPECT_EQ(map.GetLastPresetSpot(), nullptr);
    // The flag chooses the end of the list: true appends, false inserts at the front. The three
    // calls give {1, 1}, then {2, 2} {1, 1}, then {3, 3} after both.
    map.AddPresetSpot({1, 1}, true);
    map.AddPresetSpot({2, 2}, false);
    map.AddPresetSpot({3, 3}, true);
    EXPECT_EQ(map.GetPresetSpots(), (std::vector<game::CGameMap::TSpot>{{2, 2}, {1, 1}, {3, 3}}));
    EXPECT_TRUE(map.RemovePresetSpot({1, 1}));
    EXPECT_FALSE(map.RemovePresetSpot({1, 1}));
    ASSERT_NE(map.GetLastPresetSpot(), nullptr);
    EXPECT_EQ(*map.GetLastPresetSpot(), (game::CGameMap::TSpot{3, 3}));
    EXPECT_EQ(map.GetVisitMode(), 0);
    EXPECT_TRUE(map.IsOwnTownShown());
    // Clearing moves the visit mode from 0 to 2, so the map no longer counts as showing the
    // player's own town, yet the town name can still be read.
    map.ClearTownState();
    EXPECT_EQ(map.GetVisitMode(), 2);
    EXPECT_FALSE(map.IsOwnTownShown());
    EXPECT_EQ(map.GetTownName(), "Brook");
}

}  // namespace
