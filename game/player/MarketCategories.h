#pragma once
// CMarketNewCategory and CMarketTop10Category: the items listed under the
// shop's new-items and top-ten tabs; made and deleted with the content
// managers.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"

// A list of distinct 32-bit entries in the order they were added.
template <class TCategory>
class MarketCategoryList : public Singleton<TCategory> {
public:
    // The entry's position, or -1 when it is not listed.
    int IndexOf(int32_t value) const {
        auto it = std::find(m_items.begin(), m_items.end(), value);
        return it != m_items.end() ? static_cast<int>(it - m_items.begin()) : -1;
    }
    // Appends the value unless it is listed; false then.
    bool Add(int32_t value) {
        if (IndexOf(value) >= 0) return false;
        m_items.push_back(value);
        return true;
    }
    // Empties the list and marks it as being rebuilt until EndRebuild.
    void Clear() {
        m_items.clear();
        m_rebuilding = true;
    }
    void EndRebuild() { m_rebuilding = false; }
    bool IsRebuilding() const { return m_rebuilding; }
    const std::vector<int32_t>& GetItems() const { return m_items; }

private:
    std::vector<int32_t> m_items;
    bool m_rebuilding = false;
};

class CMarketNewCategory : public MarketCategoryList<CMarketNewCategory> {};
class CMarketTop10Category : public MarketCategoryList<CMarketTop10Category> {
public:
    // An empty list (a first start) gets the shop's usual top ten, unless
    // the store catalogue made the list: an empty catalogue list stays empty.
    void EnsureDefaults() {
        if (!GetItems().empty() || m_fromStore) return;
        for (int32_t id : {13257, 13217, 13247, 14715, 14726, 13244, 14747, 13218, 13266, 13275}) Add(id);
    }
    // A rebuild from the store catalogue: the list empties and is the
    // store's from now on.
    void BeginRebuild() {
        Clear();
        m_fromStore = true;
    }
    bool IsFromStore() const { return m_fromStore; }

private:
    bool m_fromStore = false;
};
