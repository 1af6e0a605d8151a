/*
 * Sells packs for real money and keeps the shop's catalogue. A worker thread runs Step, which
 * prepares the store, fetches the catalogue and picks up finished transactions; work on the
 * products, the entries or the game goes through Queue and runs in Update on the main thread. A
 * paid transaction travels from ProcessTransaction to OnPurchaseSucceeded, which credits it, and
 * back through m_completions to HandCompletions, so the store closes it only after the credit is
 * saved. A catalogue goes from RefreshCatalogue through ParseCatalogue to PublishCatalogue, and
 * Buy refuses while m_refreshing is set.
 */
#include "game/online/purchases/InAppPurchaseMgr.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/ImageLoader.h"
#include "game/core/graphics/PixelTexture.h"
#include "game/market/MarketElement.h"
#include "game/online/profile/UserProfileManager.h"
#include "game/online/purchases/PurchaseStore.h"
#include "game/online/session/ConfigRefresh.h"
#include "iap/StoreItem.h"
#include "iap/StoreTransactionInfoCRM.h"
#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "webtools/DurableFile.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"

namespace game {

namespace {

constexpr const char* kPackSprite = "sprites/icons/IAP_pack_shop.sprite";
constexpr const char* kNoIcon = "icon_not_available.jpg";
constexpr const char* kNoInternet = "STR_ERROR_NO_INTERNET";
constexpr std::int64_t kTokenLifeSeconds = 3600;
constexpr std::int64_t kStoreWaitSeconds = 20;
constexpr int kStorePollMs = 10;
// The wait doubles after each failed round of downloads: 60, 120, 240, 480, 960, 1920, then 3600,
// as 3840 is over the cap. It starts at 60 again after a round that fetched everything.
constexpr std::int64_t kFirstIconWait = 60;
constexpr std::int64_t kLongestIconWait = 3600;
constexpr std::int64_t kStoreRefreshWait = 5;

// The assets service's rule for a name: [A-Za-z0-9._-], no "..".
bool IsPlainName(const std::string& name) {
    // The names come from the catalogue and are appended to the cache folder, so no separator may
    // pass: pack_1.png is accepted, a/b.png and a..b are not, nor is an empty name.
    if (name.empty() || name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

const iap::BillingMethod* FirstMethod(const iap::StoreItemCRM& product) {
    return product.GetBillingMethodCount() > 0 ? product.GetBillingMethod(0) : nullptr;
}

double Positive(double value) {
    return value > 0.0 ? value : 0.0;
}

// A sale needs a non-empty old price text and an old price above the current one: 9.99 against
// 4.99 counts, 4.99 against 4.99 does not. A true result also means that a billing method exists
// and the old price is above 0, which GetDiscountPercent relies on.
bool OnSale(const iap::StoreItemCRM& product) {
    const iap::BillingMethod* method = FirstMethod(product);
    if (method == nullptr) return false;
    const char* replaced = method->GetReplacedDisplayPrice();
    const double before = Positive(method->GetReplacedPrice());
    return replaced != nullptr && *replaced != '\0' && before > 0.0 && before > method->GetPrice();
}

// The extended field's text: a JSON string is unquoted.
std::string FieldText(const std::string& raw) {
    if (raw.empty() || raw.front() != '"') return raw;
    std::string text;
    ovwebtools::JsonReader(raw).read(text);
    return text;
}

// What follows the last '=' (the whole text without one, or ending in one).
std::string LocaleCut(const char* locale) {
    if (locale == nullptr) return std::string();
    const std::string text = locale;
    const std::size_t at = text.rfind('=');
    if (at == std::string::npos || at + 1 == text.size()) return text;
    return text.substr(at + 1);
}

// "year-month-day hours:minutes:seconds" (UTC) in seconds; false otherwise.
bool ParseEndDate(const char* text, std::int64_t& seconds) {
    if (text == nullptr) return false;
    std::tm date{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
        return false;
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = hour;
    date.tm_min = minute;
    date.tm_sec = second;
    seconds = static_cast<std::int64_t>(timegm(&date));
    return true;
}

// The text with its first "%s" replaced by `value` (a table's text is no format to trust).
std::string FillText(const std::string& text, const std::string& value) {
    std::string out = text;
    const std::size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace

// The element is built on a raw pointer to tmpl. Members are destroyed in reverse order, so the
// element goes before the template it was made from.
struct InAppPurchaseMgr::Entry {
    std::unique_ptr<CMoneyItemEntity> tmpl;
    std::unique_ptr<CMarketElement> element;
};

// On a clock that advances by frames the worker's period is a frame (unless
// the caller gives its own sleeper).
InAppPurchaseMgr::InAppPurchaseMgr(IPurchaseStore& store, IPurchaseOnline& online, PurchaseHost host,
                                   Sleeper sleep)
    : CPembThread(kPeriodMs,
                  sleep || !host.frameSleep ? std::move(sleep) : Sleeper([this](std::int64_t microseconds) {
                      // The base is built before m_host, so the choice above reads the parameter
                      // before it is moved away, and this body may run only once the constructor
                      // has set m_host. The division drops the rest: 33,333 microseconds become 33
                      // ms.
                      m_host.frameSleep(static_cast<int>(microseconds / 1000),
                                        [this] { return m_stopping.load(); });
                  })),
      m_store(store),
      m_online(online),
      m_host(std::move(host)),
      m_products(std::make_unique<iap::StoreItemCRMArray>()),
      m_promotion(std::make_unique<iap::StorePromotionCRM>()) {
    m_networkAvailable = m_host.networkAvailable && m_host.networkAvailable();
    m_products->SetIconFolder(m_host.cacheFolder);
    if (!m_host.cacheFolder.empty()) m_store.SetCacheFolder(m_host.cacheFolder);
}

// The flag comes first, so that the worker's sleeps see it, then the wake ends a wait for a frame.
// The join must happen in this body: Step uses members that are destroyed right after it.
InAppPurchaseMgr::~InAppPurchaseMgr() {
    m_stopping = true;
    if (m_host.frameWake) m_host.frameWake();
    StopAndJoin();
}

void InAppPurchaseMgr::OnStopped() {
    if (m_host.frameLeave) m_host.frameLeave();
}

void InAppPurchaseMgr::Queue(std::function<void()> task) {
    std::lock_guard<std::mutex> held(m_lock);
    m_tasks.push_back(std::move(task));
    m_hasTasks = true;
}

void InAppPurchaseMgr::Update() {
    if (m_hasTasks) {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> held(m_lock);
            // The tasks are taken out under the lock and run without it, because some of them,
            // such as InitializeStore and OnPurchaseSucceeded, lock m_lock themselves, and one
            // thread must not lock a std::mutex twice. A task queued by a task waits for the next
            // Update.
            tasks.swap(m_tasks);
            m_hasTasks = false;
        }
        for (const std::function<void()>& task : tasks) task();
    }
    m_store.Update(33);
}

// The worker.

bool InAppPurchaseMgr::Step() {
    if (!m_online.IsReady()) {
        // No online services: the shipped catalogue, once, while none is known.
        if (!m_offlineAsked.exchange(true)) Queue([this] { LoadOfflineCatalogue(); });
        return false;
    }
    const bool network = m_host.networkAvailable && m_host.networkAvailable();
    // Only the change from online to offline queues this; while the network stays away nothing is
    // added at each step.
    if (network != m_networkAvailable && !network) Queue([this] { LoadOfflineCatalogue(); });
    m_networkAvailable = network;
    // Before the network check, so a credited purchase is handed back even while offline.
    HandCompletions();
    if (!network) return false;
    if (m_store.HasPendingTransaction()) {
        ProcessTransaction();
        return false;
    }
    const std::int64_t now = m_host.nowSeconds ? m_host.nowSeconds() : 0;
    if (m_iconRetryAt > 0 && now >= m_iconRetryAt && !m_needsRefresh) m_needsRefresh = true;
    // No refresh while a purchase is open: OnPurchaseSucceeded may have to look the pack up in the
    // current catalogue by its content id.
    if (m_needsRefresh && !m_transactionPending) {
        m_refreshing = true;
        m_needsRefresh = false;
        PrepareStore();
        // RefreshCatalogue needs several steps; each false sets the flag again and the next step
        // goes on. m_refreshing stays set throughout and is cleared by PublishCatalogue.
        m_needsRefresh = !RefreshCatalogue();
    }
    return false;
}

// Renews the access token when none was fetched yet or the last one is over an hour old: one
// fetched at 100 is renewed from 3701. A failed authorisation leaves the time as it was, so the
// next pass tries again. The store itself is set up on the main thread, and this waits for it.
bool InAppPurchaseMgr::PrepareStore() {
    const std::int64_t now = m_host.nowSeconds ? m_host.nowSeconds() : 0;
    bool renewed = false;
    if (m_lastTokenRefresh < 0 || now - m_lastTokenRefresh > kTokenLifeSeconds) {
        if (!RefreshAccessToken()) return false;
        m_lastTokenRefresh = now;
        renewed = true;
    }
    if (renewed || !m_store.IsInitialized()) {
        {
            std::lock_guard<std::mutex> held(m_lock);
            // Copies made for the main thread: the worker goes on writing m_accessToken and
            // m_credential without the lock.
            m_tokenForStore = m_accessToken;
            m_credentialForStore = m_credential;
        }
        Queue([this] { InitializeStore(); });
    }
    // Set on the first wait and kept, so the 20 seconds are spent a single time; after that, a
    // store that is still not ready no longer holds the worker up. The loop's other bound is 20 *
    // 1000 / 10 = 2000 looks, which ends it when no clock is given and the time stays 0.
    if (m_storeWaitStart < 0) m_storeWaitStart = now;
    // Within 20 s of the first wait, a pause between two looks; bounded in
    // looks too, whatever the clock does.
    for (int look = 0;
         look < kStoreWaitSeconds * 1000 / kStorePollMs && !m_stopping && !m_store.IsInitialized() &&
         (m_host.nowSeconds ? m_host.nowSeconds() : 0) < m_storeWaitStart + kStoreWaitSeconds;
         ++look) {
        if (m_host.frameSleep)
            m_host.frameSleep(kStorePollMs, [this] { return m_stopping.load(); });
        else if (m_host.sleep)
            m_host.sleep(kStorePollMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kStorePollMs));
    }
    return m_store.IsInitialized();
}

bool InAppPurchaseMgr::RefreshAccessToken() {
    std::string token, credential;
    if (!m_online.Authorize(token, credential)) return false;
    m_accessToken = std::move(token);
    m_credential = std::move(credential);
    return true;
}

void InAppPurchaseMgr::InitializeStore() {
    std::string token, credential;
    {
        std::lock_guard<std::mutex> held(m_lock);
        token = m_tokenForStore;
        credential = m_credentialForStore;
    }
    // PrepareStore queues this at each pass until the store is ready, so a second task can find it
    // initialised; then just the token is renewed.
    if (m_store.IsInitialized()) {
        m_store.UpdateSetting("access_token", token);
        return;
    }
    std::map<std::string, std::string> settings =
        m_host.storeSettings ? m_host.storeSettings() : std::map<std::string, std::string>();
    settings["default_ruleset"] = "ios_ios";
    settings["access_token"] = token;
    settings["syndra_credential"] = credential;
    const int result = m_store.Initialize(settings);
    if (result != 0)
        std::fprintf(stderr, "InAppPurchaseMgr - the store did not initialise (0x%08x)\n", result);
}

// Works in stages spread over several calls: ask the store to refresh, wait for its callback, then
// read the data and queue the catalogue. False means call again; only the last stage gives true.
// m_storeRefresh carries the stage between calls and between the threads.
bool InAppPurchaseMgr::RefreshCatalogue() {
    const std::int64_t now = m_host.nowSeconds ? m_host.nowSeconds() : 0;
    // The store confirms the configuration's catalogue first (once a refresh).
    if (m_storeRefresh == kRefreshNone || m_storeRefresh == kRefreshFailed) {
        if (m_storeRefresh == kRefreshFailed && now < m_storeRefreshRetryAt) return false;
        if (!m_store.IsInitialized()) return false;
        // Set before the task is queued: the main thread may run it at once and store its result,
        // which a later write here would wipe out.
        m_storeRefresh = kRefreshAsked;
        Queue([this] {
            const std::string configuration = m_host.storeConfiguration ? m_host.storeConfiguration() : "";
            const int asked = m_store.Refresh(
                configuration, [this](bool ok) { m_storeRefresh = ok ? kRefreshDone : kRefreshFailed; });
            if (asked != 0) m_storeRefresh = kRefreshFailed;
        });
        return false;
    }
    if (m_storeRefresh == kRefreshAsked) return false;
    if (m_storeRefresh == kRefreshFailed) {
        m_storeRefreshRetryAt = now + kStoreRefreshWait;
        return false;
    }
    std::string data;
    // Data that cannot be read counts as a failed refresh: at 100 the store is asked again from
    // 105, because the check at the top holds the calls until then.
    if (m_store.GetData(data) != 0) {
        m_storeRefresh = kRefreshFailed;
        m_storeRefreshRetryAt = now + kStoreRefreshWait;
        return false;
    }
    m_storeRefresh = kRefreshNone;
    // The icons are fetched here, on the worker and before the parse is queued, so that LoadIcon
    // finds the files when the entries are built.
    if (IconsDue(data)) {
        std::printf("InAppPurchaseMgr - Download Icons\n");
        if (DownloadIcons(data)) {
            m_iconRetryAt = 0;
            m_iconWait = 0;
        } else {
            // Published without the missing icons; asked for again after the wait.
            m_iconWait = m_iconWait == 0 ? kFirstIconWait : std::min(m_iconWait * 2, kLongestIconWait);
            m_iconRetryAt = now + m_iconWait;
        }
    }
    std::printf("InAppPurchaseMgr - Prepare Packs\n");
    Queue([this, data] { ParseCatalogue(data); });
    Queue([this] { PublishCatalogue(); });
    return true;
}

bool InAppPurchaseMgr::IconsDue(const std::string& json) {
    const std::int64_t now = m_host.nowSeconds ? m_host.nowSeconds() : 0;
    if (m_iconRetryAt > 0 && now < m_iconRetryAt) return false;
    iap::StoreItemCRMArray items;
    if (items.parse(json) != 0) return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const iap::StoreItemCRM* item = items.at(i);
        if (item == nullptr || !item->m_icon.IsSet()) continue;
        const std::string& name = item->m_icon.Get();
        if (name == kNoIcon || !IsPlainName(name)) continue;
        if (!FileExists(m_host.cacheFolder + name)) return true;
    }
    return false;
}

bool InAppPurchaseMgr::DownloadIcons(const std::string& json) {
    iap::StoreItemCRMArray items;
    if (items.parse(json) != 0) return false;
    bool all = true;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const iap::StoreItemCRM* item = items.at(i);
        if (item == nullptr || !item->m_icon.IsSet()) continue;
        const std::string& name = item->m_icon.Get();
        // Never a path outside the cache folder.
        if (!IsPlainName(name)) continue;
        const std::string path = m_host.cacheFolder + name;
        if (FileExists(path)) continue;
        std::string bytes;
        if (!m_online.GetAsset(name, bytes) || bytes.size() > kMaxIconBytes ||
            !ovwebtools::WriteFileDurably(path, bytes)) {
            std::fprintf(stderr, "InAppPurchaseMgr - the icon %s was not downloaded\n", name.c_str());
            all = false;
        }
    }
    return all;
}

// Sorts one finished transaction by its state: -1 goes back to the store, 1 is a payment handed to
// the main thread, and anything else is completed at once with nothing credited. A text that does
// not read is left alone.
void InAppPurchaseMgr::ProcessTransaction() {
    std::string text;
    if (m_store.PopTransaction(text) != 0) return;
    ovwebtools::JsonReader reader;
    int state = 0;
    if (reader.parse(text) != 0 || !reader.IsObject() || reader.read("transaction_state", state) != 0) {
        // Left unfinished with the device store, which offers it again at the next start.
        std::fprintf(stderr,
                     "InAppPurchaseMgr - a finished transaction does not read; it stays unfinished\n");
        m_transactionPending = false;
        return;
    }
    if (state == -1) {
        m_store.ReprocessTransaction(text);
        return;
    }
    if (state == 1) {
        PaidPack paid;
        reader.read("transaction_identifier", paid.id);
        // The pack bought: the transaction's own product record, else the
        // catalogue's product the device store sold, times the count paid.
        iap::StoreTransactionInfoCRM record;
        // Without a product record just the content id and the count are noted; the catalogue is
        // looked up on the main thread, where m_products may be read.
        if (reader["item"].IsObject() && record.read(reader) == 0 && record.GetItem() != nullptr) {
            paid.product = record.GetItem()->ToString();
            paid.quantity = record.GetItem()->GetQuantity();
        } else {
            reader.read("item_id", paid.contentId);
            reader.read("quantity", paid.count);
        }
        // Not completed here: the credit has to be saved first. A purchase marked in
        // m_transactionPending stays marked until then, which holds back refreshes.
        Queue([this, text, paid] { OnPurchaseSucceeded(text, paid); });
        return;
    }
    int error = 0;
    std::string message;
    reader.read("error", error);
    reader.read("error_message", message);
    if (error != 0) Queue([this, message] { ShowStoreMessage(message); });
    m_store.CompleteTransaction(text);
    m_transactionPending = false;
}

void InAppPurchaseMgr::HandCompletions() {
    std::vector<std::string> completions;
    {
        std::lock_guard<std::mutex> held(m_lock);
        completions.swap(m_completions);
    }
    for (const std::string& transaction : completions) m_store.CompleteTransaction(transaction);
    // Cleared only when something was completed; otherwise each step would unmark a purchase that
    // Buy has just started.
    if (!completions.empty()) m_transactionPending = false;
}

// The main thread.

void InAppPurchaseMgr::OnPurchaseSucceeded(const std::string& transaction, PaidPack paid) {
    // The content ids run parallel to m_products, so the position of the match gives the pack. A
    // pack of 50 bought twice gives 50 * 2 = 100. If nothing matches, the product stays empty and
    // the transaction is left unfinished below.
    if (paid.product.empty() && !paid.contentId.empty() && paid.count > 0) {
        for (std::size_t i = 0; i < m_contentIds.size() && i < m_products->size(); ++i) {
            if (m_contentIds[i] != paid.contentId) continue;
            paid.product = m_products->at(i)->ToString();
            paid.quantity = m_products->at(i)->GetQuantity() * paid.count;
            break;
        }
    }
    const std::string& id = paid.id;
    const int quantity = paid.quantity;
    const std::string& productText = paid.product;
    if (productText.empty()) {
        std::fprintf(stderr,
                     "InAppPurchaseMgr - a paid transaction names no known pack; it stays unfinished\n");
        m_transactionPending = false;
        return;
    }
    if (id.empty()) {
        // Without an identifier it cannot be kept credited once: left unfinished.
        std::fprintf(stderr,
                     "InAppPurchaseMgr - a paid transaction has no identifier; it stays unfinished\n");
        m_transactionPending = false;
        return;
    }
    // The device store may offer a transaction again when the game stopped between the credit and
    // the completion. An identifier already credited skips the credit, the tracking and the
    // message, but is still completed.
    const bool before = m_host.isCredited && m_host.isCredited(id);
    if (!before) {
        // A missing credit callback counts as not saved. The tracking and the message below run
        // only for a saved credit.
        if (!m_host.credit || !m_host.credit(quantity, id)) {
            // Not saved: completed only once a save holds it (a later one, or a credit after the restart).
            std::fprintf(stderr,
                         "InAppPurchaseMgr - the credited purchase was not saved; it stays unfinished\n");
            m_transactionPending = false;
            return;
        }
        iap::StoreItemCRM product;
        product.read(ovwebtools::JsonReader(productText));
        const iap::BillingMethod* method = FirstMethod(product);
        // The higher of the two prices is reported: a pack at 4.99 reduced from 9.99 is tracked as
        // 9.99.
        const double price =
            method != nullptr ? std::max(Positive(method->GetPrice()), Positive(method->GetReplacedPrice()))
                              : 0.0;
        char priceText[32];
        std::snprintf(priceText, sizeof priceText, "%.2f", static_cast<double>(static_cast<float>(price)));
        const int count = m_host.countPurchase ? m_host.countPurchase() : 0;
        const char* entryId = product.GetEntryId();
        if (m_host.track) {
            m_host.track(kPurchaseEvent,
                         {m_host.rubies ? m_host.rubies() : 0, LocaleCut(product.GetLocale()),
                          std::string(priceText), std::string(entryId != nullptr ? entryId : ""), count,
                          m_purchaseLocation, quantity, m_host.trackingLevel ? m_host.trackingLevel() : 0});
        }
        if (m_host.pointcut) {
            ovwebtools::JsonWriter data;
            data.MakeObject();
            const char* item = product.GetItem();
            data.insert("item", std::string(item != nullptr ? item : ""));
            data.insert("quantity", quantity);
            data.insert("store", std::string("online"));
            m_host.pointcut("purchase", data.ToString());
        }
        const char* name = product.GetName();
        if (m_host.alert && m_host.text)
            m_host.alert(FillText(m_host.text("STR_POP_PENDING_TRANSACTION"), name != nullptr ? name : ""));
    }
    std::lock_guard<std::mutex> held(m_lock);
    m_completions.push_back(transaction);
}

void InAppPurchaseMgr::ShowStoreMessage(const std::string& text) {
    if (!text.empty() && m_host.alert) m_host.alert(text);
}

// The index is the position in m_products, the same number CreateEntry gives the template as its
// id. During a refresh the list may be replaced, so the purchase is refused with a message.
bool InAppPurchaseMgr::Buy(unsigned index) {
    const std::string refused = m_host.text ? m_host.text(kNoInternet) : std::string(kNoInternet);
    if (m_refreshing || !m_store.IsInitialized() || index >= m_products->size()) {
        ShowStoreMessage(refused);
        return false;
    }
    const std::string product = m_products->at(index)->ToString();
    ovwebtools::JsonWriter userData;
    userData.MakeObject();
    userData.insert("location", std::string("iap_menu"));
    int result = 0;
    {
        std::lock_guard<std::mutex> held(m_lock);
        result = m_store.BuyProduct(product, userData.ToString());
    }
    if (result != 0) {
        ShowStoreMessage(refused);
        return false;
    }
    m_transactionPending = true;
    return true;
}

bool InAppPurchaseMgr::BuyByEntryId(const std::string& entryId) {
    if (!m_catalogueReady) {
        ShowStoreMessage(m_host.text ? m_host.text(kNoInternet) : std::string(kNoInternet));
        return false;
    }
    for (std::size_t i = 0; i < m_products->size(); ++i) {
        const char* id = m_products->at(i)->GetEntryId();
        if (id != nullptr && entryId == id) return Buy(static_cast<unsigned>(i));
    }
    return false;
}

bool InAppPurchaseMgr::StartPurchase(int templateId, int location) {
    SetPurchaseLocation(location);
    // A negative id becomes the size, one past the last index, so Buy refuses it the usual way.
    return Buy(templateId < 0 ? static_cast<unsigned>(m_products->size())
                              : static_cast<unsigned>(templateId));
}

// The catalogue.

bool InAppPurchaseMgr::ParseCatalogue(const std::string& json) {
    m_promotion->Clear();
    m_promotion->parse(json);
    m_catalogueReady = false;
    m_parsed = false;
    m_products->clear();
    m_promotionActive = false;
    m_contentIds.clear();
    // The market and the shop may still point at the old elements, so these are kept in m_previous
    // until PublishCatalogue has handed over the new list.
    std::move(m_entries.begin(), m_entries.end(), std::back_inserter(m_previous));
    m_entries.clear();
    // On failure m_parsed stays false, so a publish that follows hands over an empty list and does
    // not mark the catalogue ready.
    if (m_products->parse(json) != 0) {
        m_products->clear();
        return false;
    }
    for (std::size_t i = 0; i < m_products->size(); ++i) {
        const iap::StoreItemCRM& product = *m_products->at(i);
        const iap::BillingMethod* method = FirstMethod(product);
        // Every product adds a content id, "0" when it has none, which keeps the two lists
        // parallel.
        std::string contentId = "0";
        if (method != nullptr) {
            const auto found = method->m_extendedFields.find("content_id");
            if (found != method->m_extendedFields.end()) contentId = FieldText(found->second);
        }
        m_contentIds.push_back(std::move(contentId));
        // A hidden pack gets no entry but keeps its place: with the second of three hidden, the
        // entries have the ids 0 and 2. An id is therefore no position in m_entries.
        if (!product.IsHidden()) {
            std::unique_ptr<Entry> entry = CreateEntry(product, static_cast<int>(i));
            if (entry != nullptr) m_entries.push_back(std::move(entry));
        }
    }
    m_parsed = true;
    return true;
}

std::unique_ptr<InAppPurchaseMgr::Entry> InAppPurchaseMgr::CreateEntry(const iap::StoreItemCRM& product,
                                                                       int index) {
    if (!m_host.makeEntry) return nullptr;
    const bool onSale = OnSale(product);
    if (onSale || product.HasBonusQuantity()) m_promotionActive = true;
    const iap::BillingMethod* method = FirstMethod(product);
    const double price = method != nullptr ? Positive(method->GetPrice()) : 0.0;
    const double replaced = method != nullptr ? Positive(method->GetReplacedPrice()) : 0.0;
    const char* currency = method != nullptr ? method->GetCurrency() : nullptr;

    auto entry = std::make_unique<Entry>();
    entry->tmpl = std::make_unique<CMoneyItemEntity>();
    CMoneyItemEntity& item = *entry->tmpl;
    item.SetId(index);
    item.SetSprite(kPackSprite);
    item.SetAnimation("0");
    const char* name = product.GetName();
    item.SetName(name != nullptr ? name : "");
    item.SetTextId(currency != nullptr ? currency : "");
    item.SetMoneyType(kPackCurrency);
    const int quantity = product.GetQuantity();
    // The quantity includes the bonus: 120 with a bonus of 20 gives the amount 120 and the
    // alternative 100.
    const int bonus = product.HasBonusQuantity() ? product.GetBonusQuantity() : 0;
    item.SetAmount(quantity);
    item.SetAlternativeAmount(quantity - bonus);

    auto record = std::make_shared<CMarketPriceEntity>();
    record->SetTemplateId(index);
    record->SetPriceFloat(static_cast<float>(price));
    record->SetRegularPriceFloat(static_cast<float>(onSale ? replaced : price));
    record->SetCurrency(kPackCurrency);
    record->SetRegularCurrency(kPackCurrency);
    record->SetSubcategory(kPremiumSection);
    record->SetInt1(-1);
    const char* entryId = product.GetEntryId();
    record->SetNameKey(entryId != nullptr ? entryId : "");

    // The element is made once the template is filled in. A host that returns null costs this pack
    // its entry, and ParseCatalogue goes on with the next.
    entry->element = m_host.makeEntry(entry->tmpl.get());
    if (entry->element == nullptr) return nullptr;
    entry->element->SetPriceEntity(record);
    entry->element->SetAmounts(quantity - bonus, quantity);
    entry->element->SetIconTexture(nullptr);
    if (product.m_icon.IsSet() && IsPlainName(product.m_icon.Get())) {
        if (const char* path = product.GetIconPath()) LoadIcon(path, *entry);
    }
    return entry;
}

// Each texture is kept in m_icons under its path, so a later catalogue reuses it without reading
// the file. Every early return leaves the entry with the null icon set by CreateEntry.
void InAppPurchaseMgr::LoadIcon(const std::string& path, Entry& entry) {
    auto held = m_icons.find(path);
    if (held == m_icons.end()) {
        if (!FileExists(path)) return;
        std::ifstream in(path, std::ios::binary);
        if (!in) return;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty() || bytes.size() > kMaxIconBytes) return;
        int width = 0, height = 0, channels = 0;
        // Refuses an image over the decoder's side cap before decoding it.
        std::uint8_t* square = DecodeImageToSquare(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                   bytes.size(), width, height, channels);
        if (square == nullptr) return;
        std::vector<std::uint8_t> pixels = TexturePixels(square, width, channels);
        kesto::Free(square);
        std::unique_ptr<PixelTexture> texture = PixelTexture::Make(
            std::move(pixels), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(width),
            channels == 3 ? kesto::video::PVR_RGB888 : kesto::video::PVR_RGBA8888, path);
        if (texture == nullptr) return;
        held = m_icons.emplace(path, std::move(texture)).first;
    }
    entry.element->Unload();
    entry.element->Load();
    entry.element->SetIconTexture(held->second->Get());
}

// Order matters: the new entries are handed over first, the old ones are freed after that, and
// m_refreshing is cleared last, when Buy can work with the new list.
void InAppPurchaseMgr::PublishCatalogue() {
    const std::vector<CMarketElement*> entries = GetProductEntries();
    if (m_host.setMarketEntries) m_host.setMarketEntries(entries);
    if (m_parsed) m_catalogueReady = true;
    if (m_host.productsChanged) m_host.productsChanged();
    // The market and the shop hold the new entries now.
    m_previous.clear();
    m_refreshing = false;
}

void InAppPurchaseMgr::LoadOfflineCatalogue() {
    // A catalogue already known, from the store or an earlier call, is not replaced by the shipped
    // one.
    if (m_products->size() != 0 || !m_host.offlineCatalogue) return;
    std::string text = m_host.offlineCatalogue();
    if (text.empty()) return;
    const std::size_t at = text.find("prices");
    // The shipped text calls its list prices, so the name is changed to items before the parse;
    // only the first occurrence is touched.
    if (at != std::string::npos) text.replace(at, 6, "items");
    // A shipped catalogue that gives no pack leaves the shop's own packs.
    if (!ParseCatalogue(text) || m_products->size() == 0) return;
    PublishCatalogue();
}

// The queries.

std::vector<CMarketElement*> InAppPurchaseMgr::GetProductEntries() const {
    std::vector<CMarketElement*> entries;
    entries.reserve(m_entries.size());
    for (const auto& entry : m_entries) entries.push_back(entry->element.get());
    return entries;
}

bool InAppPurchaseMgr::HasStoreItems() const {
    return m_products != nullptr && m_products->size() > 0;
}

std::size_t InAppPurchaseMgr::GetProductCount() const {
    return m_products->size();
}

bool InAppPurchaseMgr::FindStoreProduct(int templateId, StoreProduct& out) const {
    // This check comes before anything is written, so a bad id leaves out untouched. It also gives
    // GetContentId a valid index. The percentages below are cut, not rounded: 33.9 becomes 33.
    if (templateId < 0 || static_cast<std::size_t>(templateId) >= m_products->size()) return false;
    const char* title = GetProductName(templateId);
    const char* price = GetDisplayPrice(templateId);
    const char* oldPrice = GetReplacedDisplayPrice(templateId);
    out.contentId = GetContentId(templateId);
    out.title = title != nullptr ? title : "";
    out.priceText = price != nullptr ? price : "";
    out.oldPriceText = oldPrice != nullptr ? oldPrice : "";
    out.onSale = IsOnSale(templateId);
    out.hasBonus = HasBonusQuantity(templateId);
    out.discount = static_cast<int>(GetDiscountPercent(templateId));
    out.bonusPercent = static_cast<int>(GetBonusPercent(templateId));
    return true;
}

bool InAppPurchaseMgr::GetPromotion(std::string& name, std::string& remaining) const {
    const char* description = GetPromotionDescription();
    // The description decides alone: a promotion that has ended, or has no readable end date,
    // still returns true with an empty remaining time.
    if (description == nullptr) return false;
    name = description;
    remaining = GetPromotionTimeLeft();
    return true;
}

bool InAppPurchaseMgr::IsLimitationEnabled() const {
    return m_store.IsLimitationEnabled();
}

std::string InAppPurchaseMgr::GetPromotionTimeLeft() const {
    std::int64_t end = 0;
    if (!ParseEndDate(m_promotion->GetEndDate(), end)) return std::string();
    const std::int64_t now = m_host.serverTime ? m_host.serverTime() : 0;
    // The end second itself counts as over. The cap below keeps a very distant end from wrapping
    // when cut to 32 bits.
    if (end <= now) return std::string();
    return FormatClock(static_cast<std::uint32_t>(std::min<std::int64_t>(end - now, UINT32_MAX)));
}

const char* InAppPurchaseMgr::GetPromotionDescription() const {
    return m_promotion->GetDescription();
}

const char* InAppPurchaseMgr::GetProductName(int index) const {
    const iap::StoreItemCRM* product = index >= 0 ? m_products->at(static_cast<std::size_t>(index)) : nullptr;
    return product != nullptr ? product->GetName() : nullptr;
}

const char* InAppPurchaseMgr::GetDisplayPrice(int index) const {
    const iap::StoreItemCRM* product = index >= 0 ? m_products->at(static_cast<std::size_t>(index)) : nullptr;
    return product != nullptr ? product->GetDisplayPrice() : nullptr;
}

const char* InAppPurchaseMgr::GetReplacedDisplayPrice(int index) const {
    const iap::StoreItemCRM* product = index >= 0 ? m_products->at(static_cast<std::size_t>(index)) : nullptr;
    const iap::BillingMethod* method = product != nullptr ? FirstMethod(*product) : nullptr;
    if (method == nullptr) return nullptr;
    // Two kinds of none: a field that is not set gives an empty text, one set to an empty text
    // gives null. FindStoreProduct turns both into an empty text.
    if (!method->m_replaced_display_price.IsSet()) return "";
    const std::string& text = method->m_replaced_display_price.Get();
    return text.empty() ? nullptr : text.c_str();
}

bool InAppPurchaseMgr::IsOnSale(int index) const {
    const iap::StoreItemCRM* product = index >= 0 ? m_products->at(static_cast<std::size_t>(index)) : nullptr;
    return product != nullptr && OnSale(*product);
}

float InAppPurchaseMgr::GetDiscountPercent(int index) const {
    if (!IsOnSale(index)) return 0.0f;
    // IsOnSale has already made sure of the method and of an old price above 0, so neither needs a
    // check. From 10 down to 7.5 gives 2.5 * 100 / 10 = 25.
    const iap::BillingMethod* method = FirstMethod(*m_products->at(static_cast<std::size_t>(index)));
    const double before = method->GetReplacedPrice();
    return static_cast<float>((before - method->GetPrice()) * 100.0 / before);
}

bool InAppPurchaseMgr::HasBonusQuantity(int index) const {
    const iap::StoreItemCRM* product = index >= 0 ? m_products->at(static_cast<std::size_t>(index)) : nullptr;
    return product != nullptr && product->HasBonusQuantity();
}

float InAppPurchaseMgr::GetBonusPercent(int index) const {
    if (!HasBonusQuantity(index)) return 0.0f;
    const iap::StoreItemCRM& product = *m_products->at(static_cast<std::size_t>(index));
    // The bonus is measured against the quantity without it: 120 with 20 extra gives 20 * 100 /
    // 100 = 20. A pack that is all bonus gives 0 instead of a division by zero.
    const int replaced = product.GetQuantity() - product.GetBonusQuantity();
    return replaced > 0
               ? static_cast<float>(product.GetBonusQuantity()) * 100.0f / static_cast<float>(replaced)
               : 0.0f;
}

const char* InAppPurchaseMgr::GetContentId(int index) const {
    // The pointer refers into m_contentIds and is no longer valid once the next ParseCatalogue
    // clears the list.
    if (index < 0 || static_cast<std::size_t>(index) >= m_contentIds.size()) return nullptr;
    return m_contentIds[static_cast<std::size_t>(index)].c_str();
}

bool InAppPurchaseMgr::IsBusy() const {
    return m_refreshing || sns::CSYNOperation_RefreshConfig::IsAlive() ||
           sns::UserProfileManager::IsPushInFlight();
}

}  // namespace game
