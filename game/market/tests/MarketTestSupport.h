#pragma once
// The market's test world: templates and price records written into the
// tables, the new-items and top-10 lists, the tab list, a calendar with one
// running and one finished season, a fake store catalogue and fake purchase
// products. Each test starts from empty tables.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/SeasonCalendar.h"
#include "game/contracts/Session.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/onlinecore/OfflineStore.h"
#include "game/onlinecore/PurchaseProducts.h"

class CMarketPriceEntity;
class CTemplateEntity;

namespace markettest {

constexpr int kActiveSeason = 7;
constexpr int kFinishedSeason = 8;

class FakeStore : public game::IOfflineStore {
public:
    const std::vector<game::OfflineStoreItem>& GetItems() const override { return items; }
    // An item named `name` priced `amount` in `currency`.
    game::OfflineStoreItem& Add(const std::string& name, double amount, const std::string& currency);
    std::vector<game::OfflineStoreItem> items;
};

// Real-money products: entries with price records of their own (ruby packs).
class FakeProducts : public game::IPurchaseProducts {
public:
    void RefreshProducts() override { ++refreshes; }
    std::vector<CMarketElement*> GetProductEntries() const override;
    bool HasManager() const override { return true; }
    bool IsStoreBusy() const override { return false; }
    bool HasStoreItems() const override { return !entries.empty(); }
    bool IsStoreAvailable() const override { return true; }
    bool IsPurchaseInProgress() const override { return false; }
    bool FindStoreProduct(int, game::StoreProduct&) const override { return false; }
    bool StartPurchase(int, int) override { return false; }
    // A product entry selling template `templateId` (which must exist).
    CMarketElement* Add(int templateId, const std::string& key);
    std::vector<std::unique_ptr<CMarketElement>> entries;
    int refreshes = 0;
};

// What the shop asks of the game: the map input, a small screen with enough memory.
class FakeMarketHost : public game::IMarketHost {
public:
    bool IsMapInputActive() const override { return mapInput; }
    bool IsLargeScreen() const override { return false; }
    bool IsLowMemoryDevice() const override { return false; }
    bool mapInput = false;
};

class MarketTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A template of class T with no icon, tracking id `id` + 10000.
    template <class T>
    std::shared_ptr<T> AddTemplate(int id);
    // A price record (id `id`) selling `templateId`; key text "item<templateId>".
    CMarketPriceEntity& AddPrice(int id, int templateId, int subcategory, int currency = 0, int price = 10);
    // The table's record of `templateId`.
    static const CMarketPriceEntity& TableRecord(int templateId);
    // The market built from the tables (over the test's session) and loaded.
    CMarket& LoadMarket();
    // The template ids of a list of entries.
    static std::vector<int> Ids(const std::vector<CMarketElement*>& entries);

    FakeStore m_store;
    FakeProducts m_products;
    FakeMarketHost m_host;
    game::Session m_session{.marketHost = m_host};
    // The market's sessions: the store catalogue, then the products too.
    game::Session m_storeSession{.marketHost = m_host, .offlineStore = m_store};
    game::Session m_productsSession{
        .marketHost = m_host, .offlineStore = m_store, .purchaseProducts = m_products};
};

}  // namespace markettest
