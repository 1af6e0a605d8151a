// CNewMarketGui2's purchases: a chosen cell bought (a map element through
// the owner's buy callback; energy, coins, rubies, mana and inventory packs
// paid and credited here; a real-money product through the purchase
// manager), the shortages of rubies and coins, and the lock notice.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShopHost.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/ScrollBar.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "game/market/ShopLockPopupGui.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/prices/MarketPriceManager.h"
#include "game/prices/MarketPricing.h"
#include "game/states/NewMarketGui2.h"
#include "game/states/PurchaseRecords.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr int kPopupOrder = 5;
// Money kinds of a money item.
constexpr int kMoneyKindEnergy = 0;
constexpr int kMoneyKindCoins = 1;
constexpr int kMoneyKindRubies = 2;
constexpr int kMoneyKindMana = 4;
constexpr int kMoneyKindRealMoney = 5;

}  // namespace

// Routes a purchase by its currency first and its template second. A non-null `given` overrides
// the entry's own price. Without an itemChosen callback nothing is bought here, packs included.
// Money items and own items are paid for in this class, while a map element is handed to
// itemChosen with the purse untouched.
void CNewMarketGui2::BuyItem(CMarketElement* entry, CMarketPriceEntity* given) {
    if (!m_callbacks.itemChosen || entry == nullptr) return;
    CMarketPriceEntity* price = given != nullptr ? given : entry->GetPriceEntity();
    const CTemplateEntity* t = entry->GetTemplate();
    if (price == nullptr || t == nullptr) return;
    const int cost = price->GetPrice();
    const int currency = price->GetCurrency();
    // A price in real money is paid to the store, whatever the entry is:
    // the purse has no such money to take.
    if (currency == CMarketPricing::kRealMoney) {
        BuyStoreProduct(*entry, *price);
        return;
    }
    // A balance equal to the cost is enough. The check comes before the branches below because
    // neither BuyMoneyItem nor BuyOwnItem looks at the balance again.
    if (m_session.purse.GetMoney(currency) < cost) {
        // The caller's `given` is passed on, not the resolved `price`, so a null stays null and a
        // later retry through BuyItem asks the entry for its price again.
        HandleShortage(cost, currency, entry, given);
        return;
    }
    const auto* item = t->IsMoneyItem() ? dynamic_cast<const CMoneyItemEntity*>(t) : nullptr;
    if (item != nullptr) {
        BuyMoneyItem(*entry, *price, item->GetMoneyType());
        return;
    }
    if (!t->IsMapTemplate() && (t->IsInventoryItem() || t->GetType() == CPetFoodTemplateEntity::kTag)) {
        BuyOwnItem(*entry, *price);
        return;
    }
    // A map element: the owner places it, and pays once it stands. The
    // entry's own price record is the price the cell showed.
    RememberForNextOpening();
    // Buying an element keeps the player in the town.
    m_session.townHost.ClearReturnToWorld();
    m_callbacks.itemChosen(static_cast<std::uint32_t>(entry->GetTemplateId()), GetFilterValue(), price);
}

// Takes the price as a negative amount in the price's own currency: a price of 50 is applied as
// -50. There is no balance check here, so the caller must have made one.
void CNewMarketGui2::Pay(const CMarketPriceEntity& price) {
    m_session.purse.Apply({.reason = PurseReason::kBuy,
                           .entry = PurseEntry::kMoney,
                           .amount = -price.GetPrice(),
                           .id = price.GetCurrency()});
}

// A tracking location of -1 means that none was set, and the default is reported instead.
int CNewMarketGui2::ShopLocation() const {
    return m_trackingLocation != -1 ? m_trackingLocation : kDefaultLocation;
}

// Credits the pack according to its kind and then takes its price, both inside the SavedTogether
// scope. The caller must already have checked the balance. A kind without a case neither credits
// nor charges anything.
void CNewMarketGui2::BuyMoneyItem(CMarketElement& entry, CMarketPriceEntity& price, int kind) {
    // The pack and its price: one save.
    const SavedTogether together(m_session.purse);
    int amount = 0;
    int bonus = 0;
    GetPackAmounts(entry, amount, bonus);
    // At most one of these is non-zero, because a price has a single currency. A price of 20
    // rubies gives coinsSpent 0 and rubiesSpent 20.
    const std::int64_t coinsSpent = price.GetCurrency() == CMarketPricing::kCoins ? price.GetPrice() : 0;
    const std::int64_t rubiesSpent = price.GetCurrency() == CMarketPricing::kRubies ? price.GetPrice() : 0;
    IPurse& purse = m_session.purse;
    switch (kind) {
        case kMoneyKindEnergy:
            purse.Apply({.reason = PurseReason::kBuy, .entry = PurseEntry::kEnergy, .amount = amount});
            Pay(price);
            TrackPurchase(
                m_session, entry.GetTemplate(),
                {.coinsSpent = coinsSpent, .rubiesSpent = rubiesSpent, .location = m_trackingLocation});
            ReportPurchase(m_session, price.GetNameKey(), "\"1\"");
            // The callback comes last: no member is used after it has been told to close the
            // window.
            if (m_callbacks.closed) m_callbacks.closed();
            break;
        case kMoneyKindCoins: {
            // The bonus figure is a total, not an extra on top. With amount 1000 and bonus 1200
            // the player gets 1200; with bonus 0 the player gets 1000.
            const int credited = std::max(amount, bonus);
            purse.Apply({.reason = PurseReason::kBuy,
                         .entry = PurseEntry::kMoney,
                         .amount = credited,
                         .id = CMarketPricing::kCoins});
            Pay(price);
            // Worked out before AfterPackBought runs, since that call may lower m_missing or end
            // the shortage, and the tracked location would then change.
            const int location = m_shortage && amount < m_missing ? kShortPackLocation : ShopLocation();
            TrackPurchase(
                m_session, entry.GetTemplate(),
                {.bonus = bonus, .coinsSpent = coinsSpent, .rubiesSpent = rubiesSpent, .location = location});
            ReportPurchase(m_session, price.GetNameKey(), std::to_string(bonus));
            AfterPackBought(credited, CMarketPricing::kCoins);
            break;
        }
        case kMoneyKindRubies:
            purse.Apply({.reason = PurseReason::kBuy,
                         .entry = PurseEntry::kMoney,
                         .amount = amount,
                         .id = CMarketPricing::kRubies});
            Pay(price);
            AfterPackBought(amount, CMarketPricing::kRubies);
            break;
        case kMoneyKindMana:
            purse.Apply({.reason = PurseReason::kBuy, .entry = PurseEntry::kMana, .amount = amount});
            Pay(price);
            if (m_callbacks.closed) m_callbacks.closed();
            break;
        case kMoneyKindRealMoney:
            BuyStoreProduct(entry, price);
            break;
        default:
            // Resource packs are not offered.
            break;
    }
}

// Settles a bought pack against the running shortage: the shortfall shrinks, the window closes, or
// the player returns to the category left in EnterShortage.
void CNewMarketGui2::AfterPackBought(int amount, int currency) {
    // A pack of the other money leaves the shortfall as it was.
    if (!m_shortage || currency != m_shortageCurrency) return;
    // A pack that is too small keeps shortage mode on. With 500 missing, a pack of 200 leaves 300;
    // a pack of exactly 500 counts as covering it.
    if (amount < m_missing) {
        m_missing -= amount;
        return;
    }
    // A window that was opened short and still stands on its initial category has no earlier
    // category to go back to, so it closes.
    if (m_current == m_initial && m_openedShort) {
        if (m_callbacks.closed) m_callbacks.closed();
        return;
    }
    SelectCategory(m_returnCategory);
    m_shortage = false;
}

// Starts a real-money purchase and credits nothing itself. The attempt is tracked before the
// network and store checks, so attempts that stop at those checks are recorded too.
void CNewMarketGui2::BuyStoreProduct(CMarketElement& entry, const CMarketPriceEntity& price) {
    IPurchaseProducts& store = m_session.purchaseProducts;
    StoreProduct product;
    // `product` holds usable data only when `known` is true; the event below sends "0" as the
    // content id otherwise.
    const bool known = store.HasStoreItems() && store.FindStoreProduct(entry.GetTemplateId(), product);
    char priceText[32];
    std::snprintf(priceText, sizeof priceText, "%.2f", static_cast<double>(price.GetPriceFloat()));
    const CTemplateEntity* t = entry.GetTemplate();
    m_session.townHost.TrackTownEvent(
        kStorePurchaseEvent, {t != nullptr ? t->GetName() : std::string(), std::string(priceText),
                              known ? product.contentId : std::string("0"), GetTrackingLevelValue()});
    if (!m_session.shopHost.IsNetworkReachable() || !store.HasStoreItems()) {
        ShowNoInternet();
        return;
    }
    int location = m_trackingLocation;
    // A pack smaller than the shortfall replaces whatever location was set. The -1 fallback comes
    // after it, so it applies only when neither source gave a location.
    if (m_shortage && entry.GetAmount() < m_missing) location = kShortPackLocation;
    if (location == -1) location = kShopLocation;
    // A refused start must leave before the two lines below, or the window would be marked as
    // waiting for a purchase that is not running.
    if (!store.StartPurchase(entry.GetTemplateId(), location)) return;
    m_purchaseRunning = true;
    if (m_callbacks.waiting) m_callbacks.waiting(true);
}

// Buys one unit of pet food or of an inventory item. The template is used without a null check,
// because BuyItem has already turned away entries that have none.
void CNewMarketGui2::BuyOwnItem(CMarketElement& entry, CMarketPriceEntity& price) {
    // The item and its price: one save.
    const SavedTogether together(m_session.purse);
    const CTemplateEntity* t = entry.GetTemplate();
    const PurseEntry kind =
        t->GetType() == CPetFoodTemplateEntity::kTag ? PurseEntry::kPetFood : PurseEntry::kInventoryItem;
    Pay(price);
    m_session.purse.Apply(
        {.reason = PurseReason::kBuy, .entry = kind, .amount = 1, .id = entry.GetTemplateId()});
    TrackPurchase(m_session, t,
                  {.coinsSpent = price.GetCurrency() == CMarketPricing::kCoins ? price.GetPrice() : 0,
                   .rubiesSpent = price.GetCurrency() == CMarketPricing::kRubies ? price.GetPrice() : 0,
                   .location = ShopLocation()});
    ReportPurchase(m_session, price.GetNameKey(), "\"1\"");
}

// Chooses the way out of a shortage. Missing coins bring up a popup that offers to exchange
// rubies; missing rubies lead to the ruby packs. `price` is the full cost, not the gap, because
// the balance is subtracted further on.
void CNewMarketGui2::HandleShortage(int price, int currency, CMarketElement* entry,
                                    CMarketPriceEntity* record) {
    if (currency == CMarketPricing::kCoins) {
        ShowInsufficientCoinsPopup(price, entry, record);
        return;
    }
    // With a price of 50 and 30 in the purse, the missing amount passed on is 20.
    EnterShortage(currency == CMarketPricing::kRubies ? CMarketPricing::kRubies : CMarketPricing::kCoins,
                  price - m_session.purse.GetMoney(currency));
}

// Switches to the pack category for the currency and turns on shortage mode, which DrawCells,
// DrawShortageBanner and AfterPackBought read.
void CNewMarketGui2::EnterShortage(int currency, int missing) {
    // Saved before the switch below, while m_current is still the category the player came from.
    m_returnCategory = m_current;
    SelectCategoryByFilter(
        currency == CMarketPricing::kRubies ? kSubcategoryRubyPacks : kSubcategoryCoinPacks,
        kShortageLocation);
    m_shortage = true;
    m_missing = missing;
    m_shortageCurrency = currency;
    // Zero makes DrawCells count the hidden packs afresh for the new shortfall instead of keeping
    // an earlier count.
    m_hidden = 0;
    m_showAll = false;
}

// Offers to exchange rubies for the missing coins and then make the purchase. Both amounts are
// fixed when the popup opens and are the ones used if the player agrees.
void CNewMarketGui2::ShowInsufficientCoinsPopup(int price, CMarketElement* entry,
                                                CMarketPriceEntity* record) {
    const int missing = price - m_session.purse.GetMoney(CMarketPricing::kCoins);
    // Rounded up so that the rubies always cover the gap. At a ratio of 10 coins to a ruby, 95
    // missing coins make 9.5, so 10 rubies are asked.
    const int rubies = static_cast<int>(std::ceil(
        static_cast<float>(missing) / GetCurrencyRatio(CMarketPricing::kCoins, CMarketPricing::kRubies)));
    // The popup can be answered after this window is gone. The weak pointer lets the callback
    // notice that before it touches `this`.
    const std::weak_ptr<bool> alive = m_alive;
    // The id is captured instead of the element pointer, and the element is looked up again on the
    // answer. `record` is captured as a raw pointer, so it must stay valid until then.
    const int templateId = entry != nullptr ? entry->GetTemplateId() : -1;
    CPopupGui::Callback yes = [this, alive, missing, rubies, templateId, record] {
        if (alive.expired()) return;
        CMarket* market = CMarket::GetInstance();
        ConvertRubiesAndBuy(missing, rubies,
                            market != nullptr ? market->FindElementByTemplateId(templateId) : nullptr,
                            record);
    };
    CPopupGui::ShowPopup(CPopupGui::kQuestion, CPopupGui::InsufficientCoinsText(missing, rubies), nullptr, {},
                         std::move(yes), false, false, kPopupOrder, GetTextOrKey("STR_BUT_NO"),
                         GetTextOrKey("STR_BUT_YES"), 0, CPopupGui::kNoReward, 0);
}

// Carries out the agreed exchange and retries the purchase. If the rubies fall short, nothing is
// exchanged and the window goes into a ruby shortage: 10 needed with 4 held gives 6 missing.
void CNewMarketGui2::ConvertRubiesAndBuy(int missing, int rubies, CMarketElement* entry,
                                         CMarketPriceEntity* record) {
    IPurse& purse = m_session.purse;
    const int held = purse.GetMoney(CMarketPricing::kRubies);
    if (held < rubies) {
        EnterShortage(CMarketPricing::kRubies, rubies - held);
        return;
    }
    // The exchange and what it buys: one save (a map element's placement
    // saves its own spend with the town).
    const SavedTogether together(purse);
    // Only the missing coins are credited, not the full worth of the rounded-up rubies: 10 rubies
    // for a gap of 95 coins add 95.
    purse.Apply({.reason = PurseReason::kBuy,
                 .entry = PurseEntry::kMoney,
                 .amount = missing,
                 .id = CMarketPricing::kCoins});
    purse.Apply({.reason = PurseReason::kBuy,
                 .entry = PurseEntry::kMoney,
                 .amount = -rubies,
                 .id = CMarketPricing::kRubies});
    // BuyItem checks the balance again, so coins spent while the popup was open lead to a new
    // shortage instead of a negative balance.
    BuyItem(entry, record);
}

// Overload for a const price. It finds the table's record by id, and nothing is bought when the
// table has no such record.
void CNewMarketGui2::BuyEntry(CMarketElement& entry, const CMarketPriceEntity& price) {
    // The price table's own record: the buy state keeps it past this window.
    const TMarketPriceManager* prices = TMarketPriceManager::GetInstance();
    const std::shared_ptr<CMarketPriceEntity> record =
        prices != nullptr ? prices->GetItemById(price.GetId()) : nullptr;
    if (record != nullptr) BuyItem(&entry, record.get());
}

// Unlike the const BuyEntry, this carries on when the table has no record: a null record makes a
// later BuyItem use the entry's own price. `amount` is treated as the full price.
void CNewMarketGui2::OnNotEnoughMoney(int amount, int moneyKind, CMarketElement& entry,
                                      const CMarketPriceEntity& price) {
    const TMarketPriceManager* prices = TMarketPriceManager::GetInstance();
    const std::shared_ptr<CMarketPriceEntity> record =
        prices != nullptr ? prices->GetItemById(price.GetId()) : nullptr;
    HandleShortage(amount, moneyKind, &entry, record.get());
}

void CNewMarketGui2::OnShopButton(int element) {
    OnButtonClicked(element);
}

// Chosen over the other BuyEntry when the price is not const. The caller's record is used
// directly, with no lookup in the price table.
void CNewMarketGui2::BuyEntry(CMarketElement& entry, CMarketPriceEntity& price) {
    BuyItem(&entry, &price);
}

// The money type comes first here and second in OnNotEnoughMoney. Both are plain ints, so a swap
// would compile unnoticed.
void CNewMarketGui2::OnMissingMoney(int moneyType, int amount, CMarketElement& entry,
                                    CMarketPriceEntity& price) {
    HandleShortage(amount, moneyType, &entry, &price);
}

// Buys at the element's own price. An unknown template id, or no market, gives a null entry, which
// BuyItem ignores.
void CNewMarketGui2::BuyAndPlace(int templateId) {
    CMarket* market = CMarket::GetInstance();
    BuyItem(market != nullptr ? market->FindElementByTemplateId(templateId) : nullptr, nullptr);
}

void CNewMarketGui2::ShowLockNotice(int mode) {
    m_lockPopup->SetMode(mode);
    GUIStack* stack = GUIStack::GetInstance();
    // The same popup object is reused, so it is added to the stack only when it is not there yet;
    // otherwise it is just shown again with the new mode.
    if (stack->Contains(m_lockPopup.get())) {
        m_lockPopup->Show();
    } else {
        stack->AddGui(m_lockPopup.get());
    }
}

}  // namespace game
