// The shop's sort modes: stable sorts of the view or of the entries on sale.

#include <algorithm>
#include <cstdint>

#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"

namespace {

// Holds what the comparison reads, gathered once per entry before the sort. `price` is never null
// here: Sort points it at a default record when the entry has none, so Before can dereference it
// unchecked.
struct SortKey {
    CMarketElement* entry;
    const CMarketPriceEntity* price;
    // The conversion puts a negative id last in ascending order: -1 compares as 4294967295.
    std::uint32_t templateId;  // ties compare template ids unsigned
    bool locked;
};

bool ByOrder(const SortKey& a, const SortKey& b) {
    if (a.price->GetSortOrder() != b.price->GetSortOrder())
        return a.price->GetSortOrder() < b.price->GetSortOrder();
    return CMarketPricing::GetRequiredLevel(*a.price) < CMarketPricing::GetRequiredLevel(*b.price);
}

// Tells whether `a` goes ahead of `b`. A case has to return false for equal keys, as
// std::stable_sort requires; such entries then keep the order they had in the list.
bool Before(int mode, const SortKey& a, const SortKey& b) {
    const CMarketPriceEntity& p = *a.price;
    const CMarketPriceEntity& q = *b.price;
    switch (mode) {
        case CMarket::kSortOrder:
            return ByOrder(a, b);
        case CMarket::kSortUnlocked:
            if (a.locked != b.locked) return !a.locked;
            return ByOrder(a, b);
        case CMarket::kSortPriceUp:
            if (p.GetPrice() != q.GetPrice()) return p.GetPrice() < q.GetPrice();
            // Ties run opposite to kSortPriceDown, so one mode is the reverse of the other: ids 5
            // and 9 at the same price come out as 9, 5 here and as 5, 9 there.
            return a.templateId > b.templateId;
        case CMarket::kSortTop10:
            return p.GetTop10Rank() < q.GetTop10Rank();
        case CMarket::kSortPriceDown:
            if (p.GetPrice() != q.GetPrice()) return p.GetPrice() > q.GetPrice();
            return a.templateId < b.templateId;
        case CMarket::kSortValueUp:
            if (p.GetPriceFloat() != q.GetPriceFloat()) return p.GetPriceFloat() < q.GetPriceFloat();
            return a.templateId > b.templateId;
        case CMarket::kSortValueDown:
            if (p.GetPriceFloat() != q.GetPriceFloat()) return p.GetPriceFloat() > q.GetPriceFloat();
            return a.templateId < b.templateId;
        case CMarket::kSortPackDown:
            return p.GetPackId() > q.GetPackId();
        default:
            return false;
    }
}

}  // namespace

void CMarket::SortFiltered(int mode) {
    m_sortMode = mode;
    Sort(m_filtered, mode);
}

// Shares m_sortMode with SortFiltered, so the field holds the mode of whichever was called last.
void CMarket::SortAll(int mode) {
    m_sortMode = mode;
    Sort(m_active, mode);
}

void CMarket::Sort(std::vector<CMarketElement*>& list, int mode) {
    if (mode < kSortOrder || mode > kSortPackDown) return;
    // Entries without a price record all compare by the field values of this default one.
    static const CMarketPriceEntity kNoPrice;
    std::vector<SortKey> keys;
    keys.reserve(list.size());
    for (CMarketElement* entry : list) {
        const CMarketPriceEntity* price = entry->GetPriceEntity();
        // Availability is asked once per entry, not once per comparison.
        const bool locked = mode == kSortUnlocked && entry->IsLocked();
        keys.push_back({entry, price != nullptr ? price : &kNoPrice,
                        static_cast<std::uint32_t>(entry->GetTemplateId()), locked});
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [mode](const SortKey& a, const SortKey& b) { return Before(mode, a, b); });
    for (std::size_t i = 0; i < keys.size(); ++i) list[i] = keys[i].entry;
}
