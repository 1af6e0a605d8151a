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
// Nothing locks the table, the files or the reports: callers run one
// download, initialisation or refresh at a time.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"

namespace iap {
class Store;
}

namespace zephra {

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

    explicit Zephra_Kelvane(Zephra& client);
    ~Zephra_Kelvane() override;

    // The store front the downloads enable or disable; none: nothing told.
    void SetStore(iap::Store* store) { m_store = store; }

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

    DownloadCallback m_downloadCallback;
    int m_credentialType = BaseServiceManager::kDevice;
    bool m_ready = true;
    std::map<std::uint32_t, std::vector<std::string>> m_configTable;
    bool m_tableLoaded = false;
    iap::Store* m_store = nullptr;
};

}  // namespace zephra
