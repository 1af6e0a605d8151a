// The store catalogue laid over the price table: which entries are on sale,
// their prices, bonus amounts and tags.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/Session.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "game/onlinecore/OfflineStore.h"
#include "game/player/MarketCategories.h"

namespace {

// The integer part of a catalogue amount, held to the int range (0 for not a number).
int WholeAmount(double amount) {
    // The negated comparison also catches NaN, which fails every ordering test and so gives 0.
    // Both bounds are checked before the cast because converting an out-of-range double to int is
    // undefined. Inside them 4.99 gives 4 and -0.5 gives 0.
    if (!(amount > -2147483648.0)) return amount < 0.0 ? INT_MIN : 0;
    if (amount >= 2147483647.0) return INT_MAX;
    return static_cast<int>(std::trunc(amount));
}

}  // namespace

void CMarket::ApplyOfflineStore() {
    const game::IOfflineStore& store = m_session->offlineStore;
    // With an empty store nothing has been cleared yet, so the active list, the prices and the new
    // and top-10 lists stay as they are.
    if (!m_loaded || store.GetItems().empty()) return;
    CMarketNewCategory* fresh = CMarketNewCategory::GetInstance();
    CMarketTop10Category* top = CMarketTop10Category::GetInstance();
    if (fresh != nullptr) fresh->Clear();
    if (top != nullptr) top->BeginRebuild();
    m_discount = false;
    m_active.clear();
    const std::vector<game::OfflineStoreItem>& items = store.GetItems();
    // Walking m_all rather than the store's items gives the active list the market's own order.
    for (CMarketElement* entry : m_all) {
        const CMarketPriceEntity* price = entry->GetPriceEntity();
        if (price == nullptr) continue;
        // Items are matched by the record's name key, and the first one wins if the store repeats
        // a name. An entry without a match stays out of this pass and its record is not touched.
        const auto item = std::find_if(items.begin(), items.end(), [price](const game::OfflineStoreItem& i) {
            return i.hasName && i.name == price->GetNameKey();
        });
        if (item == items.end()) continue;
        m_active.push_back(entry);
        ApplyOfflineStoreItem(*entry, *item);
    }
    // The ruby packs of the table are purchase entries too: each is listed once.
    for (CMarketElement* entry : m_purchase) {
        if (std::find(m_active.begin(), m_active.end(), entry) == m_active.end()) m_active.push_back(entry);
    }
    // Both lists are closed only after the loop, because ApplyOfflineStoreItem adds tagged entries
    // to them while it runs.
    if (fresh != nullptr) fresh->EndRebuild();
    if (top != nullptr) top->EndRebuild();
}

void CMarket::ApplyOfflineStoreItem(CMarketElement& entry, const game::OfflineStoreItem& item) {
    // A record copied from the table starts again from the table's values, so prices of an earlier
    // overlay do not linger when the new catalogue price turns out to be unusable.
    entry.ResetPriceFromData();
    CMarketPriceEntity* record = entry.GetPriceEntity();
    if (record == nullptr) return;
    const int price = !item.prices.empty() ? std::max(WholeAmount(item.prices[0].amount), 0) : 0;
    const int currency =
        !item.prices.empty() ? CurrencyFromName(item.prices[0].currency.c_str()) : kNoCurrency;
    if (price < 1 || currency == kNoCurrency) {
        // An unusable catalogue price never gives the entry away.
        std::fprintf(stderr, "market: \"%s\" keeps its own price; the catalogue price is unusable\n",
                     item.name.c_str());
    } else {
        int regularPrice = price;
        int regularCurrency = currency;
        // Without a usable replaced price the regular price equals the charged one. The amount is
        // cut to a whole number first, so 0.5 counts as none. A price of 80 replacing 100 in the
        // same currency stores 80 and 100.
        if (!item.replacedPrices.empty() && WholeAmount(item.replacedPrices[0].amount) != 0) {
            const int replacedCurrency = CurrencyFromName(item.replacedPrices[0].currency.c_str());
            if (replacedCurrency != kNoCurrency) {
                regularPrice = WholeAmount(item.replacedPrices[0].amount);
                regularCurrency = replacedCurrency;
            }
        }
        record->SetPriceFloat(static_cast<float>(price));
        record->SetPrice(price);
        record->SetCurrency(currency);
        record->SetRegularPriceFloat(static_cast<float>(regularPrice));
        record->SetRegularPrice(regularPrice);
        record->SetRegularCurrency(regularCurrency);
    }
    // Read back from the record, so the test also covers an entry that kept its own price. When
    // the currencies differ, the charged price is converted first: 5 at a ratio of 10 is 50, a
    // discount against 60 but not against 50.
    const int charged = record->GetPrice();
    const int regular = record->GetRegularPrice();
    const bool discounted = record->GetCurrency() == record->GetRegularCurrency()
                                ? charged < regular
                                : static_cast<float>(charged) * GetCurrencyRatio(record->GetRegularCurrency(),
                                                                                 record->GetCurrency()) <
                                      static_cast<float>(regular);
    if (discounted) m_discount = true;

    const CTemplateEntity& tmpl = *entry.GetTemplate();
    if (tmpl.IsMoneyItem()) {
        const int amount = item.quantity > 0 ? item.quantity : 0;
        // A replaced quantity counts only when it is the smaller one: 120 replacing 100 stores 100
        // and 120 and marks a discount, while 120 replacing 150 stores 120 twice.
        const int regularAmount =
            item.replacedQuantity > 0 && item.replacedQuantity < amount ? item.replacedQuantity : amount;
        entry.SetAmounts(regularAmount, amount);
        if (regularAmount < amount) m_discount = true;
    }

    entry.SetLimited(false);
    entry.SetLottery(false);
    const std::vector<const CMarketCategory*>& tabs = GetMarketCategories();
    // Tags count only for an entry that at least one tab accepts. The flags are cleared before
    // this test, so an entry outside the tabs ends up neither limited nor lottery, while its price
    // and any discount it marked remain.
    const bool inATab = std::any_of(tabs.begin(), tabs.end(),
                                    [&entry](const CMarketCategory* tab) { return tab->Contains(entry); });
    if (!inATab) return;
    for (const std::string& tag : item.tags) {
        if (tag == "top10") {
            if (CMarketTop10Category* top = CMarketTop10Category::GetInstance())
                top->Add(tmpl.GetTrackingItemId());
        } else if (tag == "new") {
            if (CMarketNewCategory* fresh = CMarketNewCategory::GetInstance()) fresh->Add(tmpl.GetId());
        } else if (tag == "limited") {
            entry.SetLimited(true);
        } else if (tag == "lottery") {
            entry.SetLottery(true);
        }
    }
}
