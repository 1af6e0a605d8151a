#pragma once
// InAppPurchaseMgr: the game's side of real-money purchases, and the
// session's answer to the shop's purchase contract (IPurchaseProducts).
//
// A worker (every 100 ms) does the slow work: the store's access token (at
// most once an hour), the store's preparation, the product icons and the
// store's finished transactions. What touches the game (the catalogue's
// shop entries, the market, event 211, credits, alerts) is queued to the
// main thread and run by Update, in queue order.
//
// A paid purchase is credited exactly once. The main thread credits the
// pack the transaction itself records, writes the transaction's identifier
// into the player's save and saves (the host's credit); only then is the
// completion handed to the worker and to the store. A transaction whose
// identifier the save holds is completed with nothing credited. A
// transaction that does not read is neither completed nor handed back: it
// stays unfinished in the store, which offers it again at the next start.
//
// The manager owns the shop entries of a catalogue (and their templates and
// icons); those of the previous catalogue are freed once the market holds
// the next one's. Icon names are plain names ([A-Za-z0-9._-], no ".."); a
// failed download is tried again after 60 s, the wait doubled up to an hour.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/features/PembThread.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/onlinecore/TrackingServices.h"

class CMarketElement;
class CTemplateEntity;
class CMoneyItemEntity;

namespace iap {
class StoreItemCRM;
class StoreItemCRMArray;
class StorePromotionCRM;
}  // namespace iap

namespace game {

class IPurchaseOnline;
class IPurchaseStore;
class PixelTexture;

struct PurchaseHost {
    // Any thread: seconds of a clock that only moves forward; the network.
    std::function<std::int64_t()> nowSeconds;
    std::function<bool()> networkAvailable;
    // The worker's pause while it waits for the store; empty: it sleeps.
    std::function<void(int milliseconds)> sleep;
    // On a clock that advances by frames: the worker's wait for the next
    // frame instead of its period and its pauses (at most `millis` of real
    // time; `stopped` true ends it at once), so its steps land on the same
    // frames in every run; `frameWake` makes a waiting worker ask `stopped`
    // again, `frameLeave` (on the worker's thread) ends its last turn.
    // Empty: the worker runs on its real-time period.
    std::function<void(int millis, const std::function<bool()>& stopped)> frameSleep;
    std::function<void()> frameWake;
    std::function<void()> frameLeave;
    // The store's creation settings besides the token, the credential and
    // the rule set ("IGP_shortcode", "client_id", "app_version").
    std::function<std::map<std::string, std::string>()> storeSettings;
    // The folder icons are cached in (and the store's folder), ending in '/'.
    std::string cacheFolder;

    // The rest on the main thread. The "iap" configuration the store
    // confirms; the shipped configuration's "iap" member (offline).
    std::function<std::string()> storeConfiguration;
    std::function<std::string()> offlineCatalogue;
    // A shop entry over `tmpl` (which the manager keeps alive).
    std::function<std::unique_ptr<CMarketElement>(const CTemplateEntity* tmpl)> makeEntry;
    // The market's premium section; then event 211.
    std::function<void(const std::vector<CMarketElement*>& entries)> setMarketEntries;
    std::function<void()> productsChanged;
    // Whether the save records `transaction` as credited.
    std::function<bool(const std::string& transaction)> isCredited;
    // Credits `rubies` for `transaction`, records it in the save and saves;
    // false when the save was not written.
    std::function<bool(int rubies, const std::string& transaction)> credit;
    std::function<int()> rubies;
    // Counts one more purchase: the count after it.
    std::function<int()> countPurchase;
    std::function<int()> trackingLevel;
    std::function<void(int eventId, const std::vector<TrackingValue>& values)> track;
    std::function<void(const std::string& name, const std::string& json)> pointcut;
    // A native alert with an OK button.
    std::function<void(const std::string& message)> alert;
    std::function<std::string(const char* key)> text;
    // The server's time in seconds (the promotion's end).
    std::function<std::int64_t()> serverTime;
};

class InAppPurchaseMgr : public CPembThread, public IPurchaseProducts {
public:
    static constexpr int kPeriodMs = 100;
    static constexpr int kDefaultLocation = 25084;
    static constexpr int kPackCurrency = 5;
    static constexpr int kPremiumSection = 1025;
    static constexpr int kPurchaseEvent = 13039;
    static constexpr std::size_t kMaxIconBytes = 4 * 1024 * 1024;

    // Does not start the worker (Start does). `store` and `online` outlive it.
    InAppPurchaseMgr(IPurchaseStore& store, IPurchaseOnline& online, PurchaseHost host, Sleeper sleep = {});
    ~InAppPurchaseMgr() override;

    // Main thread, every frame: the queued tasks, then the store's 33 ms.
    void Update();
    void RequestRefresh() { m_needsRefresh = true; }

    // IPurchaseProducts.
    void RefreshProducts() override { RequestRefresh(); }
    std::vector<CMarketElement*> GetProductEntries() const override;
    bool HasManager() const override { return true; }
    bool IsStoreBusy() const override { return IsBusy(); }
    bool HasStoreItems() const override;
    bool IsStoreAvailable() const override { return m_promotionActive; }
    bool IsPurchaseInProgress() const override { return m_transactionPending; }
    bool FindStoreProduct(int templateId, StoreProduct& out) const override;
    bool StartPurchase(int templateId, int location) override;
    bool GetPromotion(std::string& name, std::string& remaining) const override;

    bool IsLimitationEnabled() const;
    std::string GetPromotionTimeLeft() const;
    const char* GetPromotionDescription() const;
    // By position in the product list; null (false, 0) outside it.
    const char* GetProductName(int index) const;
    const char* GetDisplayPrice(int index) const;
    const char* GetReplacedDisplayPrice(int index) const;
    bool IsOnSale(int index) const;
    float GetDiscountPercent(int index) const;
    bool HasBonusQuantity(int index) const;
    float GetBonusPercent(int index) const;
    const char* GetContentId(int index) const;
    std::size_t GetProductCount() const;

    // Purchases (main thread).
    void SetPurchaseLocation(int code) { m_purchaseLocation = code; }
    int GetPurchaseLocation() const { return m_purchaseLocation; }
    // False, with "STR_ERROR_NO_INTERNET" shown, when no purchase started.
    bool Buy(unsigned index);
    bool BuyByEntryId(const std::string& entryId);
    // Also while a configuration refresh exists (it may renew the store's items) or
    // the online profile is on its way.
    bool IsBusy() const;
    bool IsTransactionPending() const { return m_transactionPending; }

    // The catalogue (main thread); exposed for tests and benchmarks.
    bool ParseCatalogue(const std::string& json);
    void PublishCatalogue();
    void LoadOfflineCatalogue();
    // The worker's step, run by tests on their own thread too.
    bool Step() override;

private:
    struct Entry;

    void OnStopped() override;
    void Queue(std::function<void()> task);

    bool PrepareStore();
    bool RefreshAccessToken();
    void InitializeStore();
    bool RefreshCatalogue();
    bool IconsDue(const std::string& json);
    bool DownloadIcons(const std::string& json);
    void ProcessTransaction();
    // What a paid transaction bought: its own product record, or the device
    // store's product and the count paid.
    struct PaidPack {
        std::string id;
        std::string product;
        int quantity = 0;
        std::string contentId;
        int count = 1;
    };
    void OnPurchaseSucceeded(const std::string& transaction, PaidPack paid);
    void ShowStoreMessage(const std::string& text);
    void HandCompletions();

    std::unique_ptr<Entry> CreateEntry(const iap::StoreItemCRM& product, int index);
    void LoadIcon(const std::string& path, Entry& entry);

    IPurchaseStore& m_store;
    IPurchaseOnline& m_online;
    PurchaseHost m_host;

    std::atomic<bool> m_needsRefresh{true};
    std::atomic<bool> m_refreshing{false};
    std::atomic<bool> m_networkAvailable{false};
    std::atomic<bool> m_transactionPending{false};
    std::atomic<bool> m_catalogueReady{false};
    std::atomic<bool> m_promotionActive{false};
    std::atomic<bool> m_offlineAsked{false};
    std::atomic<bool> m_stopping{false};
    // The store's confirmation of the configuration's catalogue.
    enum : int { kRefreshNone, kRefreshAsked, kRefreshDone, kRefreshFailed };
    std::atomic<int> m_storeRefresh{kRefreshNone};
    int m_purchaseLocation = kDefaultLocation;

    // Main thread.
    std::unique_ptr<iap::StoreItemCRMArray> m_products;
    std::unique_ptr<iap::StorePromotionCRM> m_promotion;
    std::vector<std::string> m_contentIds;  // by product position
    bool m_parsed = false;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<std::unique_ptr<Entry>> m_previous;  // until the market holds m_entries
    std::map<std::string, std::unique_ptr<PixelTexture>> m_icons;

    // Worker.
    std::string m_accessToken;
    std::string m_credential;
    std::int64_t m_lastTokenRefresh = -1;
    std::int64_t m_storeWaitStart = -1;
    std::int64_t m_iconRetryAt = 0;
    std::int64_t m_iconWait = 0;
    std::int64_t m_storeRefreshRetryAt = 0;

    // Shared, under m_lock.
    mutable std::mutex m_lock;
    std::vector<std::function<void()>> m_tasks;
    std::atomic<bool> m_hasTasks{false};
    std::vector<std::string> m_completions;  // credited and saved: for the store to finish
    std::string m_tokenForStore;
    std::string m_credentialForStore;
};

}  // namespace game
