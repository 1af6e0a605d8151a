/*
 * Runs a purchase from shop to map: resume opens the shop window, a chosen item becomes a map
 * element, and a placement sub-state lets the player put it down. When it is placed, the price is
 * charged and reported, and the element passes out of this state's ownership. Affordable items of
 * the repeating kinds start another placement at once; otherwise the state pops. m_element owns
 * the piece being placed, while the placement sub-state works on a raw pointer to it.
 */
#include "game/states/GS_BuyElementState.h"

#include <string>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/market/ShopWindow.h"
#include "game/prices/MarketPricing.h"
#include "game/states/GS_MarketWindowState.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GameStateMachine.h"
#include "game/states/PlacementTemplates.h"
#include "game/states/PurchaseRecords.h"

namespace game {

namespace {

constexpr int kCoins = 0;
constexpr int kRubies = 1;

}  // namespace

GS_BuyElementState::GS_BuyElementState(int guidedItem, int category, std::uint8_t visitFlag, int origin,
                                       int requiredAmount, bool markGuided)
    : m_guidedItem(guidedItem),
      m_category(category),
      m_visitFlag(visitFlag),
      m_origin(origin),
      m_requiredAmount(requiredAmount),
      m_markGuided(markGuided) {}

GS_BuyElementState::~GS_BuyElementState() {
    // The shop the town opened on request has ended.
    GetSession().townHost.ClearOpenShopRequest();
    // The sub-states go before the element, because a running placement still points to m_element.
    GetSubStates().DiscardAllStates();
    m_element.reset();
    // The last placement suggested the next cells as it ended.
    if (m_seriesEnded) {
        if (CGameMap* map = CGameMap::GetInstance()) map->ClearPresetSpots();
    }
}

// Falls back in two steps: 0 means no wish, so the last shop category is used, and
// kDefaultCategory when that is 0 too.
int GS_BuyElementState::ResolveCategory(int category) {
    if (category != 0) return category;
    const int last = GetLastShopCategory();
    return last != 0 ? last : kDefaultCategory;
}

// The two kept origins survive whatever category was bought from; any other origin is replaced by
// one that tells new items, top 10 and the rest of the shop apart.
int GS_BuyElementState::RemapOrigin(int origin, int category) {
    if (origin == kKeptOrigins[0] || origin == kKeptOrigins[1]) return origin;
    if (category == kNewItemsCategory) return kNewItemsOrigin;
    if (category == kTop10Category) return kTop10Origin;
    return kShopOrigin;
}

void GS_BuyElementState::ResumeState() {
    CompositeGameState::ResumeState();
    // A resume with a sub-state in place, such as a placement after a covering screen, must not
    // open a second shop.
    if (GetCurrentSubState() != nullptr) return;
    auto* shop = new GS_MarketWindowState(
        GetSession(), ResolveCategory(m_category),
        [this](std::uint32_t id, int value, CMarketPriceEntity* price) { OnItemChosen(id, value, price); },
        [this] { OnShopClosed(); }, m_visitFlag, m_origin, m_requiredAmount, m_guidedItem);
    if (m_guidedItem != 0) shop->GuideToItem(m_guidedItem);
    GetSubStates().PushInLastPosition(shop, false);
}

void GS_BuyElementState::OnItemChosen(std::uint32_t templateId, int category, CMarketPriceEntity* price) {
    // Updated before the placement starts, since OnElementPlaced reports m_origin as the
    // purchase's location.
    m_origin = RemapOrigin(m_origin, category);
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const std::shared_ptr<CTemplateEntity> t =
        templates != nullptr ? templates->GetItemById(static_cast<int>(templateId)) : nullptr;
    // An unknown template or one that is not for the map starts no placement, and the state stays
    // as it is.
    if (t != nullptr && t->IsMapTemplate()) StartPlacement(*t, price);
}

// Builds the element and pushes its placement; false means that no element could be made, and then
// m_element is empty. `price` is kept as a raw pointer until the element is placed; null means the
// price is looked up at that time.
bool GS_BuyElementState::StartPlacement(const CTemplateEntity& t, CMarketPriceEntity* price) {
    CGameMap* map = CGameMap::GetInstance();
    const std::unique_ptr<CMapElementEntity> record =
        CreateMapElementEntity(t, GetSession().clock.GetGameTime());
    std::unique_ptr<CMapElement> element = record != nullptr && map != nullptr
                                               ? CMapElement::Create(*record, map)
                                               : std::unique_ptr<CMapElement>();
    // An element not placed before (no repeat took it) goes now.
    m_element = std::move(element);
    m_price = price;
    if (m_element == nullptr) return false;
    m_element->LoadSprite();
    auto* placement = new GS_PutMapElement(
        GetSession(), GS_PutMapElement::kModePlace, m_element.get(), [this] { OnElementPlaced(); },
        [this] { OnPlacementCancelled(); }, false, false);
    GetSubStates().PushInLastPosition(placement, false);
    return true;
}

// Everything needed from the element is read before it is released further down.
void GS_BuyElementState::OnElementPlaced() {
    if (m_element == nullptr) return;
    const CTemplateEntity* t = m_element->GetTemplateEntity();
    const std::uint32_t typeCode = t != nullptr ? t->GetType() : 0;
    const int templateId = m_element->GetTemplateId();
    std::shared_ptr<CMarketPriceEntity> found;
    CMarketPriceEntity* price = m_price;
    if (price == nullptr) {
        // `found` is declared outside this block so that it keeps the looked-up price alive while
        // `price` points into it.
        found = CMarketPricing::FindPriceEntity(templateId);
        price = found.get();
    }
    IPurse& wallet = GetSession().purse;
    if (price != nullptr) {
        // Saved once the town takes the element (GS_PutMapElement::SuspendState).
        wallet.Apply({.reason = PurseReason::kBuy,
                      .entry = PurseEntry::kMoney,
                      .amount = -price->GetPrice(),
                      .id = price->GetCurrency(),
                      .savedWithPlacement = true});
        int currency = price->GetCurrency();
        int amount = price->GetPrice();
        // Only the tracking uses the regular price. For an item at 0 with a regular price of 30
        // rubies the purse changes by 0, yet 30 rubies are tracked as spent.
        if (amount == 0) {
            currency = price->GetRegularCurrency();
            amount = price->GetRegularPrice();
        }
        TrackPurchase(GetSession(), t,
                      {.coinsSpent = currency == kCoins ? amount : 0,
                       .rubiesSpent = currency == kRubies ? amount : 0,
                       .location = m_origin});
        ReportPurchase(GetSession(), price->GetNameKey(), "\"1\"");
    }
    // Marking has to happen while m_element still holds the piece.
    if (templateId == m_guidedItem && m_markGuided) m_element->SetMarked(true);
    // The placement tool hands the element to the town map when it ends.
    CMapElement* placed = m_element.release();
    (void)placed;
    bool repeat = false;
    if (price != nullptr) {
        // Asked after the charge above, so it is about the next piece: at a price of 50, 70 left
        // allows a repeat and 20 left ends the series.
        const bool affordable = wallet.GetMoney(price->GetCurrency()) >= price->GetPrice();
        repeat = affordable &&
                 (typeCode == kPlantTemplateCode || typeCode == kPathTemplateCode || IsRepeatPurchase(t));
    }
    if (repeat && t != nullptr) {
        // The shop's price serves the first piece only; with null, each repeat looks its price up
        // again when placed.
        StartPlacement(*t, nullptr);
        return;
    }
    PopState(true);
    // Set only on this path, so a cancelled series leaves the preset spots alone in the
    // destructor. The pop above is deferred, so members can still be written here.
    m_seriesEnded = true;
    if (CGameMap* map = CGameMap::GetInstance()) map->ClearPresetSpots();
}

// The unplaced element is not freed here, because the placement calling this still points to it;
// the destructor frees it.
void GS_BuyElementState::OnPlacementCancelled() {
    PopState(true);
}

void GS_BuyElementState::OnShopClosed() {
    m_element.reset();
    PopState(true);
}

// True means the state was handed to the current composite state, not that anything was bought. It
// is queued under the current sub-state, which is asked to give way (cancelCurrent true).
// `visitFlag` is cut to one byte, so it should stay within 0 to 255.
bool OpenBuyState(IGameHost& host, int guidedItem, int category, int visitFlag, int origin,
                  int requiredAmount, bool markGuided) {
    auto* current = dynamic_cast<CompositeGameState*>(CurrentStateOf(host));
    if (current == nullptr) return false;
    current->PushSubState(new GS_BuyElementState(guidedItem, category, static_cast<std::uint8_t>(visitFlag),
                                                 origin, requiredAmount, markGuided),
                          true, 0, false);
    return true;
}

}  // namespace game
