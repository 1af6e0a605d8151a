/*
 * Builds the shop's fixed tabs and decides which market entries belong to each. A tab pairs a
 * filter value with a predicate, and filtering, counting and the membership test all go through
 * that pair. The predicates also read state outside the record, such as the active season, the
 * loaded templates and the new-items and top-10 lists, so a tab's content can change while the tab
 * does not. BuildMarketCategories has to run before the lookups have a tab to return.
 */
#include "game/market/MarketCategory.h"

#include <memory>
#include <utility>

#include "datarecords/entities/SeasonCalendar.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/core/framework/StringMgr.h"
#include "game/market/MarketElement.h"
#include "game/player/MarketCategories.h"

namespace {

// Owns the tabs; g_categories and g_newItems are plain pointers into it, so all three have to be
// replaced together.
std::vector<std::unique_ptr<CMarketCategory>> g_owned;
std::vector<const CMarketCategory*> g_categories;
const CMarketCategory* g_newItems = nullptr;

const CTemplateEntity* FindTemplate(int id) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    return templates != nullptr ? templates->GetItemById(id).get() : nullptr;
}

}  // namespace

CMarketCategory::CMarketCategory(std::string textKey, int iconFrame, int highlightIconFrame,
                                 TMarketSubcategories filterValue, MarketPredicate predicate)
    : m_textKey(std::move(textKey)),
      m_iconFrame(iconFrame),
      m_highlightIconFrame(highlightIconFrame),
      m_filterValue(filterValue),
      m_predicate(predicate) {}

std::string CMarketCategory::GetText() const {
    const StringMgr* strings = StringMgr::GetInstance();
    return strings != nullptr ? strings->GetString(kesto::String(m_textKey.c_str())) : std::string();
}

void CMarketCategory::ApplyFilter() const {
    if (m_predicate != nullptr) ApplyFilterWith(m_predicate);
}

void CMarketCategory::ApplyFilterWith(MarketPredicate predicate) const {
    CMarket* market = CMarket::GetInstance();
    if (market != nullptr) market->SetFilter(predicate, m_filterValue);
}

unsigned CMarketCategory::CountElements() const {
    const CMarket* market = CMarket::GetInstance();
    if (m_predicate == nullptr || market == nullptr) return 0;
    return market->GetNumberOfElements(m_predicate, m_filterValue);
}

// With the top-10 predicate this also writes the rank into the entry's record, although the method
// is const.
bool CMarketCategory::Contains(const CMarketElement& entry) const {
    return m_predicate != nullptr && m_predicate(m_filterValue, entry.GetPriceEntity());
}

void BuildMarketCategories() {
    struct Tab {
        const char* key;
        TMarketSubcategories value;
        MarketPredicate predicate;
        int icon;
        int highlighted;
    };
    // Two rows share the STR_UI_SHOP_SHIRE caption and icons but differ in value and predicate, so
    // a caption key does not identify a tab.
    static const Tab kTabs[] = {
        {"STR_UI_SHOP_TOP10", kSubcategoryTop10, &IsTop10Entry, 345, 346},
        {"STR_UI_SHOP_NEW_ITEMS", kSubcategoryNewItems, &IsNewEntry, 26, 27},
        {"STR_UI_SHOP_HOUSES", kSubcategoryHouses, &IsSubcategoryEntry, 28, 29},
        {"STR_UI_SHOP_SHOPS", kSubcategoryShops, &IsSubcategoryEntry, 34, 35},
        {"STR_SHOP_WONDERS_TAB", kSubcategoryWonders, &IsSubcategoryEntry, 5, 6},
        {"STR_UI_SHOP_PETS", kSubcategoryPets, &IsSubcategoryEntry, 43, 42},
        {"STR_UI_SHOP_SHIRE", kSubcategoryMinigames, &IsSubcategoryGroupEntry, 30, 31},
        {"STR_UI_SHOP_SHIRE", kSubcategoryShire, &IsSubcategoryEntry, 30, 31},
        {"STR_UI_SHOP_RESOURCES", kSubcategoryResources, &IsSubcategoryEntry, 36, 37},
        {"STR_UI_SHOP_DECORATIONS_SMALL", kSubcategoryDecorations, &IsSubcategoryEntry, 32, 33},
        {"STR_UI_SHOP_ENERGY", kSubcategorySpells, &IsSubcategoryEntry, 38, 39},
        {"STR_UI_SHOP_COINS", kSubcategoryRubyPacks, &IsSubcategoryGroupEntry, 41, 40},
        {"STR_UI_QUEST_COINS", kSubcategoryCoinPacks, &IsSubcategoryGroupEntry, 360, 361},
    };
    // The plain pointers go before their owners, so neither the list nor g_newItems is left
    // pointing at a destroyed tab. Tab pointers a caller kept from an earlier build are invalid
    // after this.
    g_categories.clear();
    g_newItems = nullptr;
    g_owned.clear();
    for (const Tab& tab : kTabs) {
        g_owned.push_back(
            std::make_unique<CMarketCategory>(tab.key, tab.icon, tab.highlighted, tab.value, tab.predicate));
        g_categories.push_back(g_owned.back().get());
        if (tab.value == kSubcategoryNewItems) g_newItems = g_owned.back().get();
    }
}

const std::vector<const CMarketCategory*>& GetMarketCategories() {
    return g_categories;
}

const CMarketCategory* GetNewItemsCategory() {
    return g_newItems;
}

bool HasNewItems() {
    return g_newItems != nullptr && g_newItems->CountElements() >= 1;
}

bool IsSubcategoryEntry(TMarketSubcategories value, const CMarketPriceEntity* record) {
    return record != nullptr && record->GetSubcategory() == value && IsSeasonActive(record->GetSeasonId());
}

bool IsSubcategoryGroupEntry(TMarketSubcategories value, const CMarketPriceEntity* record) {
    if (record == nullptr) return false;
    const int code = record->GetSubcategory();
    if (code == kSubcategoryHidden) return false;
    // Packs are compared by exact code before the group test, so a coin pack cannot match the ruby
    // value even if both codes fall in one group of sixteen.
    if (code == kSubcategoryCoinPacks || code == kSubcategoryRubyPacks) return value == code;
    // Integer division forms the groups: codes 32 to 47 all give 2, so a value of 32 accepts code
    // 35 but not code 48, which gives 3.
    return code / 16 == value / 16 && IsSeasonActive(record->GetSeasonId());
}

bool IsNewEntry(TMarketSubcategories /*value*/, const CMarketPriceEntity* record) {
    if (record == nullptr) return false;
    switch (record->GetSubcategory()) {
        case kSubcategoryRubyPacks:
        case kSubcategorySpells:
        case kSubcategoryCoinPacks:
        case kSubcategoryHidden:
        case 0:
        case 32:
        case 301:
        case 302:
            return false;
        default:
            break;
    }
    // Being on the new-items list is not enough: the template must also be found. IndexOf gives a
    // position, so 0 is a hit and only a negative result means not listed.
    if (FindTemplate(record->GetTemplateId()) == nullptr) return false;
    const CMarketNewCategory* fresh = CMarketNewCategory::GetInstance();
    return fresh != nullptr && fresh->IndexOf(record->GetTemplateId()) >= 0;
}

bool IsTop10Entry(TMarketSubcategories /*value*/, const CMarketPriceEntity* record) {
    if (record == nullptr) return false;
    const CTemplateEntity* tmpl = FindTemplate(record->GetTemplateId());
    const CMarketTop10Category* top = CMarketTop10Category::GetInstance();
    if (tmpl == nullptr || top == nullptr) return false;
    // This list is searched by tracking item id, not template id, which is why the template is
    // resolved first. Rank 0 is a valid position.
    const int rank = top->IndexOf(tmpl->GetTrackingItemId());
    if (rank < 0) return false;
    // The rank is no field of the data: every entry's record is its own copy,
    // which the predicate keys for the top-10 sort.
    const_cast<CMarketPriceEntity*>(record)->SetTop10Rank(rank);
    return true;
}

// Gives a filter that accepts no entry. That differs from a null predicate, which ApplyFilter
// skips, leaving the market's filter as it was.
bool MatchNothing(TMarketSubcategories /*value*/, const CMarketPriceEntity* /*record*/) {
    return false;
}
