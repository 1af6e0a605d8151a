#pragma once
// The configuration service's facade ("config", manager slot 12, operations
// 6501-6505) and the cached configurations. Every downloaded configuration
// (a JSON object with an "expiry", "YYYY-MM-DD HH:MM:SSZ" in UTC, empty: for
// ever) is kept sealed (iap/oi/ConfigEnvelope.h, under the client's
// configuration key) in the documents folder as "config" and its expiry in
// decimal, and indexed by the sealed table "filesConfig.dat" (each entry
// "EXPIRY;FILE;ETAG;", by expiry; empty tags kept in their place). Files are
// written to a temporary file and renamed; only names of the form "config"
// and digits are ever read or deleted, so a table from elsewhere reaches no
// other file.
//
// A download asks for the player's configuration, then for each further one
// the configuration valid 150 s after the expiry of the one before, until
// the far-future expiry (305). While its first pass runs the facade is not
// ready (-11).
//
// Initialisation and the two refreshes apply a configuration (the first
// cached one, else the default the game hands over sealed) to three
// consumers: the offline catalogue ("offline_store"), the marketing-action
// manager (the whole text; never started from the default) and the purchase
// store ("iap", keyed by language: the facade's language, else "en"). Each
// step is tried whatever the others did; the report of what happened goes
// to its callback once the purchase store answered its refresh (never when
// the store refused it). A start whose profile names another credential
// than the one asked for empties the cache first.
//
// Nothing locks the table, the files or the reports: callers run one
// download, initialisation or refresh at a time.

#include <json/value.h>

#include <any>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"
#include "lib/zephra/source/ZephraSimpleEventDispatcher.h"

namespace oi {
class OfflineStore;
}

namespace zephra {

class CrmManager;
class Kelvane;

class Zephra_Kelvane : public ZephraFacade {
public:
    enum : int {
        kGetConfig = 6501,
        kDownloadConfig = 6502,
        kInitialize = 6503,
        kRefreshFromCachedConfig = 6504,
        kRefreshFromDefaultConfig = 6505,
        kConfigType = 26,  // the response type of a configuration's items
    };
    // Results beside the service's statuses.
    enum : int {
        kNoAddress = -1,  // also: an entry of "filesConfig.dat" incomplete or not a cache file
        kNotSealed = -2,
        kNotOpened = -3,
        kTampered = -4,
        kEmptyFile = -5,
        kNotWritten = -6,
        kNoTable = -7,
        kNotReady = -11,
        kNothing = -12,
        kNotLoaded = -14,
        kNoExpiry = 3,
        kNotModified = 304,
        kChainEnded = 305,
    };
    static constexpr std::uint32_t kForEver = 2145938400;
    static constexpr const char* kScope = "config";
    static constexpr const char* kTableName = "filesConfig.dat";

    struct DownloadReport {
        bool failed = false;
        bool updated = false;
        std::string log;
    };
    using DownloadCallback = std::function<void(const DownloadReport&)>;

    struct InitParameters {
        int credentialType = BaseServiceManager::kDevice;
        std::string language = "en";
        // The sealed default configuration, the caller's; a queued
        // initialisation reads it when it runs.
        const void* defaultConfig = nullptr;
        std::int32_t defaultConfigLength = 0;
        // Registered on the marketing-action manager for its action events
        // (6-11) when a cached configuration started it; null: none.
        ZephraSimpleEventDispatcher<Json::Value>::Listener crmListener = nullptr;
        void* crmListenerData = nullptr;
    };
    // The default configuration's sections as JSON texts.
    struct DefaultConfig {
        std::string offlineStore;
        std::string iap;
    };
    struct RefreshReport {
        std::string log;
        bool error = false;
        bool offlineStoreReady = false;
        bool crmReady = false;
        bool storeReady = false;
    };
    struct InitReport {
        std::string log;
        bool error = false;
        bool offlineStoreReady = false;
        bool crmReady = false;
        bool userProfileReady = false;
        bool storeReady = false;
        bool finished = false;
    };
    using InitCallback = std::function<void(const InitReport&)>;
    using RefreshCallback = std::function<void(const RefreshReport&)>;

    // What the facade asks of the purchase store (iap::Store in the
    // program): a refresh with an "iap" entry, answered later through
    // `done` (0 when it started), and the partner switch of downloads.
    class PurchaseStore {
    public:
        virtual ~PurchaseStore() = default;
        virtual std::uint32_t Refresh(const std::string& configuration, std::function<void(bool)> done) = 0;
        virtual void SetSyndraEnabled(bool enabled) = 0;
    };
    // The consumers; a null one is the process's own (oi::OfflineStore,
    // CrmManager, iap::Store). Not owned.
    struct Consumers {
        oi::OfflineStore* offlineStore = nullptr;
        CrmManager* crm = nullptr;
        PurchaseStore* store = nullptr;
    };

    // Sections read from a configuration's text, and its expiry.
    struct ConfigSections {
        std::string offlineStore;  // JSON text of "offline_store" ("null" without one)
        std::string iap;           // the "iap" entry of the language, else "en", else the member whole
        std::int64_t expiry = -1;  // -1: none or unreadable; the far future for an empty one
    };

    explicit Zephra_Kelvane(Zephra& client);
    ~Zephra_Kelvane() override;

    // Set before the first operation.
    void SetConsumers(const Consumers& consumers);

    // 6501: the configuration as items of response type 26 appended to
    // `items` (the body that does not parse leaves them: -12); 304 when the
    // tag is still the service's.
    int GetConfig(int credentialType, const std::string& etag, std::vector<BaseJSONServiceResponse>* items,
                  const std::string& profileName, const std::string& clustersSpace,
                  const std::string& selector, const std::string& now, bool async, OperationCallback callback,
                  void* callerData);
    // 6502: `count` passes of the chain into the cache; the report to
    // `report` once the download ends.
    int DownloadConfig(int count, DownloadCallback report, bool async, OperationCallback callback,
                       void* callerData);

    // 6503: 0 (-21 for a queued one before the client's initialisation:
    // nothing queued). The parameters are copied first; the report reaches
    // `report` when the purchase store answered.
    int Initialize(const InitParameters& parameters, InitCallback report, bool async,
                   OperationCallback callback, void* callerData);
    // 6504: the first cached configuration to the three consumers: -11 while
    // not ready, -12 with nothing cached, the read's code, else what the
    // purchase store answered its refresh (0: the report follows).
    int RefreshFromCachedConfig(RefreshCallback report, bool async, OperationCallback callback,
                                void* callerData);
    // 6505: the default configuration to the offline catalogue and the
    // purchase store: what the store answered.
    int RefreshFromDefaultConfig(RefreshCallback report, bool async, OperationCallback callback,
                                 void* callerData);
    // The purchase store's answer: completes the pending report and hands it on.
    void OnStoreRefreshed(bool success);
    const DefaultConfig& GetDefaultConfig() const { return m_defaultConfig; }
    // The "iap" entry of the facade's language in the default configuration.
    std::string GetDefaultIapConfig() const;
    // The sections of a configuration's JSON text for `language`; false
    // when the text is no JSON object.
    static bool ReadConfigSections(const std::string& text, const std::string& language,
                                   ConfigSections& sections);

    // -11 while not ready, 0 when the table does not load, else its entries.
    int GetCachedConfigCount();
    // Appends the payload of the first cached configuration (smallest expiry).
    int GetCurrentConfig(std::string& text);

    // The cache's steps, public for the tests.
    int LoadConfigTable();
    int SaveConfigTable();
    int EnsureTableLoaded();
    void PurgeExpiredConfigs();
    // Deletes the entries from position `position` on (none when it is at or
    // past the count) with their files, then saves the table.
    int RemoveConfigsFrom(std::size_t position);
    int StoreDownloadedConfig(const std::vector<BaseJSONServiceResponse>& items, const std::string& etag);
    int EncryptConfig(const std::string& text, std::string& sealed) const;
    int DecryptConfig(const void* bytes, std::size_t size, std::string& text) const;
    // Seconds since 1970 of an expiry text read as UTC; -1 for an empty or
    // malformed one.
    static std::int64_t ParseExpiry(const std::string& text);
    // "YYYY-MM-DD HH:MM:SSZ" of `seconds`, in UTC.
    static std::string FormatTime(std::int64_t seconds);
    // Whether `name` is one the cache writes: "config" and decimal digits.
    static bool IsCacheFileName(const std::string& name);
    std::string GetDocumentPath(const std::string& name) const;

    // The table: expiry -> [file name, entity tag].
    using ConfigTable = std::map<std::uint32_t, std::vector<std::string>>;
    const ConfigTable& GetConfigTable() const { return m_configTable; }
    // The index's text into `table` (an expiry there keeps its entry): 0, or
    // -1 at an entry that is incomplete, or whose expiry is no decimal below
    // 2^32 or whose file is not a cache file; the entries before it stay.
    static int ReadConfigTable(const std::string& text, ConfigTable& table);
    // "EXPIRY;FILE;ETAG;" for each entry, by expiry.
    static std::string WriteConfigTable(const ConfigTable& table);
    bool IsReady() const { return m_ready; }
    Kelvane* GetKelvane();
    // A queued operation's run on the pool's worker.
    int RunTask(const AsyncRequestImpl& task);

protected:
    std::unique_ptr<BaseServiceManager> MakeManager(const std::string& address) override;

private:
    int WriteDocumentFile(const std::string& name, const std::string& bytes) const;
    int ReadDocumentFile(const std::string& name, std::string& bytes) const;
    void DeleteDocumentFile(const std::string& name) const;
    std::int64_t Now() const;
    // One pass of a download; its code.
    int DownloadPass(int pass, DownloadReport& report);
    void EnableStore(bool enabled);
    void SetDefaultConfig(const std::string& text);
    void InitializeProfile(InitReport& report);
    void ApplyCachedAtStart(const std::string& text, InitReport& report);
    void ApplyDefaultAtStart(InitReport& report);
    oi::OfflineStore& OfflineConsumer();
    CrmManager& CrmConsumer();
    PurchaseStore& StoreConsumer();
    std::uint32_t RefreshStore(const std::string& configuration, int source, int pending);
    // Queues 6503-6505 with the report callback (-21 before the client's initialisation).
    int QueueReportTask(int operationCode, std::any report, const InitParameters* parameters,
                        OperationCallback callback, void* callerData);

    DownloadCallback m_downloadCallback;
    InitCallback m_initCallback;
    RefreshCallback m_refreshCallback;
    std::string m_language;
    int m_credentialType = BaseServiceManager::kDevice;
    bool m_ready = true;
    std::map<std::uint32_t, std::vector<std::string>> m_configTable;
    bool m_tableLoaded = false;
    InitParameters m_initParameters;
    DefaultConfig m_defaultConfig;
    RefreshReport m_refreshReport;
    InitReport m_initReport;
    int m_storeSource = -1;    // what the store was given last: 1 the default, 2 a cached one
    int m_pendingReport = -1;  // what its answer completes: 1 the init report, 2 the refresh report
    Consumers m_consumers;
    std::unique_ptr<PurchaseStore> m_processStore;  // over iap::Store's own, made on first need
};

}  // namespace zephra
