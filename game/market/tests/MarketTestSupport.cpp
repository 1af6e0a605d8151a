/*
 * Builds the small world the market tests run in: empty template and price tables, the tab lists,
 * a fixed season table and a fixed current day. A test fills the tables with AddTemplate and
 * AddPrice, calls LoadMarket, then compares entries by template id through Ids. The fakes stand in
 * for a store catalogue and a product list and hold plain data that tests fill in. The tables and
 * the market are singletons that outlive a fixture object, so SetUp creates the tables and
 * TearDown clears everything for the next test.
 */
#include "game/market/tests/MarketTestSupport.h"

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "game/features/NumberFormat.h"
#include "game/market/MarketCategory.h"
#include "game/player/MarketCategories.h"
#include "game/prices/MarketPriceManager.h"

namespace markettest {

namespace {

class TestSeasons : public ISeasonTable {
public:
    // Months count from 0, so the active season runs from month 0 to month 11 and takes in the
    // fixed day. For an unknown id the dates are left as they were.
    bool FindSeason(int id, SCalendarDate& first, SCalendarDate& last) const override {
        if (id == kActiveSeason) {
            first = {2027, 0, 1};
            last = {2027, 11, 31};
            return true;
        }
        if (id == kFinishedSeason) {
            first = {2026, 0, 1};
            last = {2026, 1, 1};
            return true;
        }
        return false;
    }
};

// A global, since the calendar is handed its address and may use it until TearDown sets null.
TestSeasons g_seasons;

SCalendarDate Today() {
    return {2027, 2, 15};
}

}  // namespace

game::OfflineStoreItem& FakeStore::Add(const std::string& name, double amount, const std::string& currency) {
    game::OfflineStoreItem item;
    item.hasName = true;
    item.name = name;
    item.prices.push_back({amount, currency});
    items.push_back(item);
    return items.back();
}

std::vector<CMarketElement*> FakeProducts::GetProductEntries() const {
    std::vector<CMarketElement*> out;
    for (const auto& entry : entries) out.push_back(entry.get());
    return out;
}

// The template must be in the table already, as the entry is given its raw pointer and does not
// keep it alive.
CMarketElement* FakeProducts::Add(int templateId, const std::string& key) {
    auto entry = std::make_unique<CMarketElement>(
        game::NullSession(), CTemplateManager::GetInstance()->GetItemById(templateId).get());
    auto record = std::make_shared<CMarketPriceEntity>();
    record->SetTemplateId(templateId);
    record->SetSubcategory(kSubcategoryRubyPacks);
    record->SetCurrency(CMarketPricing::kRealMoney);
    record->SetNameKey(key);
    entry->SetPriceEntity(record);
    entries.push_back(std::move(entry));
    // The local entry is empty after the move, so the pointer is taken from the list.
    return entries.back().get();
}

void MarketTest::SetUp() {
    // The shop's amounts as the English texts group them.
    game::SetNumberFormatForLanguage(0);
    CTemplateManager::CreateInstance();
    TMarketPriceManager::CreateInstance();
    CMarketNewCategory::CreateInstance();
    CMarketTop10Category::CreateInstance();
    CSeasonCalendar::SetSeasonTable(&g_seasons);
    CSeasonCalendar::SetTodaySource(&Today);
    BuildMarketCategories();
}

void MarketTest::TearDown() {
    game::SetNumberFormatForLanguage(-1);
    // The market goes before the price and template tables its entries were built from.
    CMarket::DestroyInstance();
    CSeasonCalendar::SetTodaySource(nullptr);
    CSeasonCalendar::SetSeasonTable(nullptr);
    CMarketTop10Category::DestroyInstance();
    CMarketNewCategory::DestroyInstance();
    TMarketPriceManager::DestroyInstance();
    CTemplateManager::DestroyInstance();
}

template <class T>
std::shared_ptr<T> MarketTest::AddTemplate(int id) {
    auto t = std::make_shared<T>();
    t->SetId(id);
    t->SetSprite("");
    t->SetTrackingItemId(id + 10000);
    CTemplateManager::GetInstance()->Insert(id, t);
    return t;
}

// The body of AddTemplate is in this source file, so each type a test uses needs its own
// instantiation here, or the test does not link.
template std::shared_ptr<CTemplateEntity> MarketTest::AddTemplate<CTemplateEntity>(int);
template std::shared_ptr<CBuildingTemplateEntity> MarketTest::AddTemplate<CBuildingTemplateEntity>(int);
template std::shared_ptr<CDecorationTemplateEntity> MarketTest::AddTemplate<CDecorationTemplateEntity>(int);
template std::shared_ptr<CPetBuildingTemplateEntity> MarketTest::AddTemplate<CPetBuildingTemplateEntity>(int);
template std::shared_ptr<CResourceBuildingTemplateEntity>
MarketTest::AddTemplate<CResourceBuildingTemplateEntity>(int);
template std::shared_ptr<CMoneyItemEntity> MarketTest::AddTemplate<CMoneyItemEntity>(int);

CMarketPriceEntity& MarketTest::AddPrice(int id, int templateId, int subcategory, int currency, int price) {
    auto r = std::make_shared<CMarketPriceEntity>();
    r->SetId(id);
    r->SetTemplateId(templateId);
    r->SetSubcategory(subcategory);
    r->SetCurrency(currency);
    r->SetPrice(price);
    // The regular price starts equal to the price, so a record carries no discount by itself.
    r->SetRegularCurrency(currency);
    r->SetRegularPrice(price);
    r->SetNameKey("item" + std::to_string(templateId));
    TMarketPriceManager::GetInstance()->Insert(id, r);
    return *r;
}

// Needs a price record for the template. It gives the table's own record, so tests can compare it
// with the entry's.
const CMarketPriceEntity& MarketTest::TableRecord(int templateId) {
    return *CMarketPricing::FindPriceEntity(templateId);
}

// LoadTemplate must run first, as it makes the entries that Load then loads. The market stays
// alive after the return and is given up by DestroyInstance in TearDown.
CMarket& MarketTest::LoadMarket() {
    auto* market = new CMarket(m_session);
    market->LoadTemplate();
    market->Load();
    return *market;
}

std::vector<int> MarketTest::Ids(const std::vector<CMarketElement*>& entries) {
    std::vector<int> ids;
    for (const CMarketElement* entry : entries) ids.push_back(entry->GetTemplateId());
    return ids;
}

}  // namespace markettest
