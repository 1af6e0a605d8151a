/*
 * Builds the town that the placement and buy state tests run in, and the recording fakes its
 * session answers through. The constructor sets up the GUI manager, the headless game, the
 * template and price tables and the element creators, and then the map and its town state, because
 * elements are made by looking up a template and a creator. Make turns a template into an element
 * and Place hands it to the map. Several of these tables are global, so the destructor empties
 * them again, after the game and the map that use them are gone.
 */
#include "game/states/tests/PlacementTestSupport.h"

#include <gtest/gtest.h>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CPathTemplateEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MineralSourceUpgradeElement.h"
#include "game/gui/PlacementWindows.h"
#include "game/gui/TownWindows.h"
#include "game/map/ElementFactory.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapElement.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/PathElement.h"
#include "game/map/TerrainGrid.h"
#include "game/market/ShopWindow.h"
#include "game/prices/MarketPriceManager.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownSessions.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace placetest {

namespace {

class PlainElement : public game::CMapElement {
public:
    using CMapElement::CMapElement;
};

std::unique_ptr<game::CMapElement> MakePlain(const CMapElementEntity& record, game::CGameMap* map,
                                             const game::SElementMakeContext&) {
    return std::make_unique<PlainElement>(record, map);
}

template <class T>
std::shared_ptr<T> MapTemplate(int id, int size) {
    auto t = std::make_shared<T>();
    t->SetId(id);
    t->SetSizeX(static_cast<int16_t>(size));
    t->SetSizeY(static_cast<int16_t>(size));
    return t;
}

void FillTemplates(CTemplateManager& templates) {
    templates.Insert(kHouse, MapTemplate<CProductionBuildingTemplateEntity>(kHouse, 2));
    templates.Insert(kSmallHouse, MapTemplate<CProductionBuildingTemplateEntity>(kSmallHouse, 1));
    templates.Insert(kDecoration, MapTemplate<CDecorationTemplateEntity>(kDecoration, 1));
    auto fence = MapTemplate<CDecorationTemplateEntity>(kFence, 1);
    // Apart from its id, this value is all that sets the fence apart from the plain decoration,
    // and it makes the tool treat the fence as a repeat item.
    fence->SetInt1(1);
    templates.Insert(kFence, fence);
    templates.Insert(kPath, MapTemplate<CPathTemplateEntity>(kPath, 1));
}

}  // namespace

std::unique_ptr<game::CGroundMap> MakeGround() {
    std::vector<std::uint8_t> tileMap;
    kesto::stream::ByteWriter writer(tileMap);
    const int width = 40;
    const int height = 64;
    writer.I16(width);
    writer.I16(height);
    // The order must match what Load reads: two 16-bit sizes, then 40 x 64 = 2560 16-bit values,
    // then as many bytes. All zeros leave the whole ground at terrain kind 0, the grass.
    for (int i = 0; i < width * height; ++i) writer.U16(0);
    for (int i = 0; i < width * height; ++i) writer.U8(0);
    const std::vector<std::uint8_t> masks[game::CGroundMap::kKinds];
    auto ground = std::make_unique<game::CGroundMap>();
    // A failed load marks the running test as failed but does not stop it, and the ground is
    // returned anyway.
    EXPECT_TRUE(ground->Load(tileMap, masks, 40, 40));
    return ground;
}

void TownHost::UpdateState() {
    CompositeGameState::UpdateState();
    // A fixed step length, not the clock, moves the windows on, so a test's result does not hang
    // on how fast it runs.
    game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
}

int Fakes::GetAchievementProgress(int id) const {
    const auto it = achievements.find(id);
    return it != achievements.end() ? it->second : 0;
}

std::int32_t Fakes::GetMoney(std::int32_t type) const {
    return type == 0 ? coins : type == 1 ? rubies : 0;
}

bool Fakes::Apply(const game::PurseChange& change) {
    if (change.entry == game::PurseEntry::kInventoryItem) {
        // Refuses to go below zero and leaves the count as it was: 2 held and a change of -3 gives
        // false.
        if (items[change.id] + change.amount < 0) return false;
        items[change.id] += change.amount;
        return true;
    }
    if (change.entry != game::PurseEntry::kMoney) return false;
    // Stores the amount asked for, before the balance is limited below. A payment of -1200 from
    // 1000 coins is listed in full, leaves 0 and still returns true.
    payments.emplace_back(change.amount, change.id);
    paidHeld.push_back(held > 0);
    std::int32_t& balance = change.id == 0 ? coins : rubies;
    balance = std::max(0, balance + change.amount);
    return true;
}

TownFixture::TownFixture(game::IShopWindowFactory* shops, game::IPurchaseServices* pointcuts,
                         game::IBuildingActions* actions)
    : session{.buildingActions = actions != nullptr ? *actions : game::NullBuildingActions(),
              .buyStateMaker = game::OwnBuyStateMaker(),
              .gameHost = gameHost,
              .mapHost = fakes,
              .mineUpgradeRows = game::MineUpgradeStageCells(),
              .placementWindowFactory = game::PlainPlacementWindows(),
              .popupServices = fakes,
              .purchaseServices = pointcuts != nullptr ? *pointcuts : game::NullPurchaseServices(),
              .purse = fakes,
              .questEvents = fakes,
              .shopWindowFactory = shops != nullptr ? *shops : static_cast<game::IShopWindowFactory&>(shop),
              .townStateMakers = game::TownOwnStateMakers(),
              .townSessionHooks = game::GetTownSessions(),
              .townPlayer = fakes,
              .townWindowFactory = game::PlainTownWindows()} {
    game::GUIMgr::CreateInstance();
    // The session already reaches this pointer through gameHost, which was built while it was
    // still empty.
    game = std::make_unique<game::harness::HeadlessGame>();
    game->UseSession(session);
    FillTemplates(*CTemplateManager::CreateInstance());
    TMarketPriceManager::CreateInstance();
    for (std::uint32_t code : {MakeEntityTag("HOUS"), MakeEntityTag("DECO")}) {
        game::CElementFactory::Register(code, &MakePlain);
    }
    game::CPathElement::Register();
    map = std::make_unique<game::CGameMap>(session, 960.0f, 640.0f);
    CMapStateEntity record;
    record.SetMapWidth(40);
    record.SetMapHeight(40);
    map->CreateMapObjects(record, MakeGround(), true);
    // The machine takes the town over below, and the fixture keeps a plain pointer that is valid
    // as long as the game runs.
    town = new TownHost();
    map->SetTownState(town);
    game->Machine().PushState(town);
}

TownFixture::~TownFixture() {
    // Left to the members' own order, the map would go before the game, while states on the
    // machine could still refer to it.
    game.reset();
    map.reset();
    game::CElementFactory::ResetForTests();
    TMarketPriceManager::DestroyInstance();
    CTemplateManager::DestroyInstance();
    game::PlainShopWindowFactory::ResetForTests();
    game::GUIMgr::DestroyInstance();
}

std::unique_ptr<game::CMapElement> TownFixture::Make(int templateId, int column, int row) const {
    // An unknown template id, or one no record can be made for, gives null instead of an element.
    const std::shared_ptr<CTemplateEntity> t = CTemplateManager::GetInstance()->GetItemById(templateId);
    if (t == nullptr) return nullptr;
    std::unique_ptr<CMapElementEntity> record =
        CreateMapElementEntity(*t, map->GetSession().clock.GetGameTime());
    if (record == nullptr) return nullptr;
    record->SetTileX(column);
    record->SetTileY(row);
    return game::CMapElement::Create(*record, map.get());
}

game::CMapElement* TownFixture::Place(int templateId, int column, int row) {
    return map->AddElement(Make(templateId, column, row), true);
}

void TownFixture::AddPrice(int templateId, int currency, int amount, int regularCurrency, int regularAmount) {
    auto price = std::make_shared<CMarketPriceEntity>();
    // One record id per template: the house, 100, gets 5100, so a second price for the same
    // template uses the same key.
    const int id = 5000 + templateId;
    price->SetId(id);
    price->SetTemplateId(templateId);
    price->SetCurrency(currency);
    price->SetPrice(amount);
    price->SetRegularCurrency(regularCurrency);
    price->SetRegularPrice(regularAmount);
    TMarketPriceManager::GetInstance()->Insert(id, price);
}

kesto::core::Vector2f TownFixture::At(int column, int row, int size) const {
    // A 2 x 2 footprint at (20, 20) has its centre at tile point (21, 21), a single cell at (20.5,
    // 20.5).
    const float half = static_cast<float>(size) / 2.0f;
    return map->GetIsoRenderer()->TileToIso(static_cast<float>(column) + half,
                                            static_cast<float>(row) + half);
}

bool TownFixture::IsOccupied(int column, int row) const {
    return map->GetOccupancyGrid()->HasFlag(column, row, game::COccupancyGrid::kOccupied);
}

}  // namespace placetest
