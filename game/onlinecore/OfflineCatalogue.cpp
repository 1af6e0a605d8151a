/*
 * Copies the store layer's items into plain structs, so the shop needs none of that layer's types.
 * Each call to GetItems rebuilds the one list the object holds, and a missing catalogue gives an
 * empty list.
 */
#include "game/onlinecore/OfflineCatalogue.h"

#include "iap/oi/OfflineStore.h"

namespace game {

namespace {

std::vector<OfflineStorePrice> Prices(const oi::ItemPriceArray& prices) {
    std::vector<OfflineStorePrice> out;
    for (std::size_t i = 0; i < prices.GetCount(); ++i) {
        const char* currency = prices.GetCurrency(i);
        out.push_back({prices.GetPrice(i), currency != nullptr ? currency : ""});
    }
    return out;
}

}  // namespace

const std::vector<OfflineStoreItem>& OfflineCatalogue::GetItems() const {
    // Cleared before the null check, so items of an earlier call don't outlive their catalogue.
    m_items.clear();
    const oi::StoreOfflineItemArray* items = m_store.GetItems();
    if (items == nullptr) return m_items;
    for (std::size_t i = 0; i < items->GetCount(); ++i) {
        const oi::StoreOfflineItem& source = *items->GetAt(i);
        OfflineStoreItem item;
        // A string can't be built from a null name, so its absence is kept as a flag.
        item.hasName = source.GetName() != nullptr;
        if (item.hasName) item.name = source.GetName();
        if (const oi::BillingMethod* method = source.GetBillingMethod(0)) {
            item.prices = Prices(method->GetPrices());
            item.replacedPrices = Prices(method->GetReplacedPrices());
        }
        item.quantity = static_cast<int>(source.GetQuantity());
        // Without a bonus this stays 0, which the shop takes as unused.
        if (source.HasBonusQuantity()) item.replacedQuantity = static_cast<int>(source.GetRegularQuantity());
        for (std::size_t c = 0; c < source.GetCategoryCount(); ++c)
            item.tags.push_back(source.GetCategory(c));
        m_items.push_back(std::move(item));
    }
    return m_items;
}

}  // namespace game
