// The eight sort modes with their tie rules, stability, and modes that keep
// the order; availability in its written order against the real town map and
// player profile.

#include <memory>
#include <vector>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Session.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/MapElement.h"
#include "game/market/tests/MarketTestSupport.h"
#include "game/player/Player.h"

namespace {

using markettest::MarketTest;

bool All(TMarketSubcategories, const CMarketPriceEntity*) {
    return true;
}

TEST_F(MarketTest, SortModesAndTheirTieRules) {
    const struct Entry {
        int templateId;
        int order;
        int level;
        int price;
        float value;
        int rank;
        int pack;
    } entries[] = {{-5, 20, 1, 50, 1.5f, 2, 3},
                   {100, 10, 5, 30, 2.5f, 0, -3},
                   {101, 20, 0, 50, 1.5f, 1, 9},
                   {102, 10, 2, 30, 0.5f, 1, 3},
                   {103, 20, 1, 10, 2.5f, 0, -2}};
    int recordId = 1;
    for (const Entry& e : entries) {
        AddTemplate<CTemplateEntity>(e.templateId);
        CMarketPriceEntity& r = AddPrice(recordId++, e.templateId, 16, 0, e.price);
        r.SetSortOrder(e.order);
        r.SetSortIndex(static_cast<int16_t>(e.level));
        r.SetPriceFloat(e.value);
        r.SetPackId(e.pack);
    }
    CPlayer player;
    player.GetRecord().SetLevel(3);  // template 100 needs level 5: locked
    CMarket& market = LoadMarket();
    for (const Entry& e : entries)
        market.FindElementByTemplateId(e.templateId)->GetPriceEntity()->SetTop10Rank(e.rank);
    // Mode 1 goes by sort order, then level: 102 and 100 have order 10 with levels 2 and 5. Mode 2
    // is the same list with the locked 100 moved to the end. Mode 3 has prices rising, 10, 30, 30,
    // 50, 50, and mode 6 the float values; modes 5 and 7 are their exact reversals, ties included.
    // Mode 8 has pack ids falling, 9, 3, 3, -2, -3, with the equal -5 and 102 left in table order.
    // Modes 0 and 9 sort nothing.
    const struct {
        int mode;
        std::vector<int> order;
    } cases[] = {
        {1, {102, 100, 101, -5, 103}}, {2, {102, 101, -5, 103, 100}}, {3, {103, 102, 100, -5, 101}},
        {4, {100, 103, 101, 102, -5}}, {5, {101, -5, 100, 102, 103}}, {6, {102, -5, 101, 103, 100}},
        {7, {100, 103, 101, -5, 102}}, {8, {101, -5, 102, 103, 100}}, {0, {-5, 100, 101, 102, 103}},
        {9, {-5, 100, 101, 102, 103}},
    };
    for (const auto& c : cases) {
        // Setting the filter again refills the view in the market's order, so no mode starts from
        // the result of the one before; mode 0, coming after mode 8, could not expect ascending
        // ids otherwise.
        market.SetFilter(&All, kSubcategoryHouses);
        market.SortFiltered(c.mode);
        EXPECT_EQ(Ids(market.GetFilteredElements()), c.order) << "mode " << c.mode;
        EXPECT_EQ(market.GetSortMode(), c.mode);
    }
    market.SortAll(3);
    EXPECT_EQ(Ids(market.GetActiveElements()), cases[2].order) << "the entries on sale sort alike";
}

class PlainElement : public game::CMapElement {
public:
    using CMapElement::CMapElement;
};

std::unique_ptr<game::CMapElement> MakePlain(const CMapElementEntity& record, game::CGameMap* map,
                                             const game::SElementMakeContext&) {
    return std::make_unique<PlainElement>(record, map);
}

// Adds a town map to the market fixture. The map is created by MakeTown and not in SetUp, so a
// test can ask for availability both without and with a town.
class AvailabilityTest : public MarketTest {
protected:
    void TearDown() override {
        m_map.reset();
        game::CElementFactory::ResetForTests();
        MarketTest::TearDown();
    }
    void MakeTown(int population) {
        const std::uint32_t code = MakeEntityTag("DECO");
        // Registered before anything is placed, since Place has CMapElement::Create build an
        // element for a record with this tag.
        game::CElementFactory::Register(code, &MakePlain);
        m_map = std::make_unique<game::CGameMap>(game::NullSession(), 800.0f, 600.0f);
        CMapStateEntity town;
        town.SetMapWidth(40);
        town.SetMapHeight(40);
        town.SetPopulation(population);
        m_map->CreateMapObjects(town, nullptr, true);
        // Without this the buildings would answer status 1, as the last part of the test shows,
        // and the checks after it would stay hidden.
        m_map->SetOnTownIsland(true);
    }
    void Place(int templateId, int count) {
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag("DECO"));
            auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
            ASSERT_NE(record, nullptr);
            record->SetTemplateId(templateId);
            // m_placed runs on across calls, so elements land on tiles 0, 2, 4 and so on in one
            // row and do not share a tile.
            record->SetTileX(2 * m_placed);
            record->SetTileY(2);
            ++m_placed;
            m_map->AddElement(game::CMapElement::Create(*record, m_map.get()), true);
        }
    }
    std::pair<int, int> Availability(int templateId) {
        int status = -1;
        int value = -1;
        CMarket::GetInstance()->FindElementByTemplateId(templateId)->GetAvailability(status, value);
        return {status, value};
    }
    std::unique_ptr<game::CGameMap> m_map;
    int m_placed = 0;
};

TEST_F(AvailabilityTest, ChecksComeInTheirWrittenOrder) {
    AddTemplate<CBuildingTemplateEntity>(200)->SetBuildingInt1(1);
    AddTemplate<CBuildingTemplateEntity>(201)->SetBuildingInt1(1);
    AddTemplate<CBuildingTemplateEntity>(202)->SetBuildingInt1(-1);
    AddTemplate<CPetBuildingTemplateEntity>(203);
    AddTemplate<CPetBuildingTemplateEntity>(204);
    auto rest = AddTemplate<CResourceBuildingTemplateEntity>(205);
    rest->SetRequiredPopulation(50);
    rest->SetBuildingInt1(-1);
    AddTemplate<CTemplateEntity>(206);
    for (int id = 200; id <= 206; ++id) AddPrice(id, id, 16);
    // The level is put on the table record before LoadMarket, so the entry built from it already
    // carries level 10.
    CMarketPriceEntity& levelled = const_cast<CMarketPriceEntity&>(TableRecord(200));
    levelled.SetSortIndex(10);
    CPlayer player;
    player.GetRecord().SetLevel(3);
    CMarket& market = LoadMarket();

    // No town map: no place check, no counts, no population check.
    const std::pair<int, int> noMap[] = {{2, 10}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}};
    for (int id = 200; id <= 206; ++id)
        EXPECT_EQ(Availability(id), noMap[id - 200]) << "no map, template " << id;

    MakeTown(10);
    Place(200, 1);
    Place(201, 1);
    Place(202, 2);
    Place(203, 1);
    // Template 200 is also at its limit of 1, yet reports 2 with level 10: the level is checked
    // before the count. 201 and 203 have one placed and report 4 with that count; 202 has two
    // placed, but with -1 no limit applies. 205 needs 50 people in a town of 10 and reports 3.
    const std::pair<int, int> town[] = {{2, 10}, {4, 1}, {0, -1}, {4, 1}, {0, -1}, {3, 50}, {0, -1}};
    for (int id = 200; id <= 206; ++id)
        EXPECT_EQ(Availability(id), town[id - 200]) << "town, template " << id;
    // 202, 204 and 206 have status 0; the other statuses count as locked, as for 201 at its limit.
    EXPECT_EQ(market.CountUnlockedElements(), 3);
    EXPECT_TRUE(market.FindElementByTemplateId(201)->IsLocked());

    // Away from the own town, or while the map takes input, buildings are not sold here.
    markettest::FakeMarketHost& host = m_host;
    // Each round has one cause alone: first away from the island with no map input, then at home
    // with map input. Either is enough for status 1, and 202, otherwise free to buy, is refused
    // too.
    for (bool away : {true, false}) {
        m_map->SetOnTownIsland(!away);
        host.mapInput = !away;
        EXPECT_EQ(Availability(200).first, 1) << "a building outranks every other check";
        EXPECT_EQ(Availability(202).first, 1);
        EXPECT_EQ(Availability(203).first, 4) << "a pet building is no building";
        EXPECT_EQ(Availability(206).first, 0);
    }
}

}  // namespace
