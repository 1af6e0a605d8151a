#pragma once
// CMarketCategory: one tab of the shop: its caption key, icon frames, filter
// value and the predicate that picks its entries from the market. The tab
// list (thirteen tabs, BuildMarketCategories) lives for the whole program;
// the predicates are also what the shop and the link commands filter with.

#include <string>
#include <vector>

#include "game/market/Market.h"
#include "game/player/ShopServices.h"

class CMarketElement;

class CMarketCategory {
public:
    CMarketCategory(std::string textKey, int iconFrame, int highlightIconFrame,
                    TMarketSubcategories filterValue, MarketPredicate predicate);

    TMarketSubcategories GetFilterValue() const { return m_filterValue; }
    int GetIconFrame() const { return m_iconFrame; }
    int GetHighlightIconFrame() const { return m_highlightIconFrame; }
    const std::string& GetTextKey() const { return m_textKey; }
    MarketPredicate GetPredicate() const { return m_predicate; }
    // The caption in the current language; empty without text tables.
    std::string GetText() const;

    // Fills the market's view with the tab's entries; nothing without a
    // predicate or a market.
    void ApplyFilter() const;
    // Fills the view with `predicate` and the tab's filter value.
    void ApplyFilterWith(MarketPredicate predicate) const;
    // The tab's entries on sale; 0 without a predicate or a market.
    unsigned CountElements() const;
    // Whether the tab's predicate accepts the entry's price record.
    bool Contains(const CMarketElement& entry) const;

private:
    std::string m_textKey;
    int m_iconFrame;
    int m_highlightIconFrame;
    TMarketSubcategories m_filterValue;
    MarketPredicate m_predicate;
};

// Replaces the tab list with thirteen new tabs, in display order.
void BuildMarketCategories();
// The tab list (empty before the first build).
const std::vector<const CMarketCategory*>& GetMarketCategories();
// The new-items tab of the list; null before the first build.
const CMarketCategory* GetNewItemsCategory();
// Whether the new-items tab has an entry on sale.
bool HasNewItems();

// The predicates. Each is false for a null record.
// The record's subcategory is the value and its season is active.
bool IsSubcategoryEntry(TMarketSubcategories value, const CMarketPriceEntity* record);
// Coin and ruby packs by their own code only (no season test); 1026 never;
// any other code in the value's group of sixteen while its season is active.
bool IsSubcategoryGroupEntry(TMarketSubcategories value, const CMarketPriceEntity* record);
// The new-items list holds the record's template (packs, spells and hidden codes excepted).
bool IsNewEntry(TMarketSubcategories value, const CMarketPriceEntity* record);
// The top-10 list holds the tracking id of the record's template; the
// record's top-10 rank becomes its position.
bool IsTop10Entry(TMarketSubcategories value, const CMarketPriceEntity* record);
bool MatchNothing(TMarketSubcategories value, const CMarketPriceEntity* record);

// The game's shop services over the tab list: the data load rebuilds it.
class CMarketShopServices : public game::IShopServices {
public:
    void RebuildShopCategories() override { BuildMarketCategories(); }
};
