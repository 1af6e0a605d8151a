/*
 * Sets up the remote configuration at start and refreshes it later through an operation on the
 * session manager's queue. A refresh goes from Start to a download, whose answer is posted to the
 * main thread; there the cached configuration is applied, the report is stored in the operation,
 * and Finish turns it into success or failure. The callbacks carry a generation number and look
 * the operation up in a registry under its lock, so an answer for a destroyed operation is
 * dropped. The registry lets one refresh at a time await its answers.
 */
#include "game/online/session/ConfigRefresh.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "game/online/remote/CRMGameFeatures.h"
#include "game/online/session/SyndraManager.h"
#include "iap/oi/OfflineStore.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"
#include "webtools/JsonParse.h"

namespace game::sns {

namespace {

// The refreshes that exist by generation, and the one awaiting its answers.
struct Registry {
    std::mutex lock;
    // Raw pointers, not owned: the constructor adds the entry and the destructor erases it, both
    // under the lock.
    std::map<std::uint64_t, CSYNOperation_RefreshConfig*> operations;
    std::uint64_t current = 0;  // 0: none
    // Starts at 1 because 0 in current means that no refresh is waiting.
    std::uint64_t nextGeneration = 1;
};

Registry& Refreshes() {
    static Registry registry;
    return registry;
}

// Counts constructed operations, started or not, so IsAlive needs no lock; HasCurrent instead
// tells whether one is awaiting its answers.
std::atomic<int> g_alive{0};

// Packs the number itself into the pointer-sized argument; it points at nothing and must not be
// dereferenced.
void* AsCallerData(std::uint64_t generation) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(generation));
}

}  // namespace

// The catalogue is initialized first, then the client's configuration service, if there is a
// client. The feature synchronizer is queued even offline, and the result is 1 on every path.
int InitRemoteConfig(CSyndraManager& manager) {
    const SyndraHost& host = manager.Host();
    InitialConfig& initial = manager.m_initialConfig;
    if (host.initialConfig) initial = host.initialConfig();
    // Without one (the game logged its absence) the service and the
    // catalogue start without a default.
    if (!initial.text.empty() && initial.offlineStore != nullptr && !initial.offlineStore->IsInitialized()) {
        Json::Value config;
        // Unreadable text or a root such as an array becomes a null value, which the lookup by
        // name below accepts. The catalogue then receives the text "null", as it does when the
        // "offline_store" member is missing.
        if (!ovwebtools::ReadJson(initial.text, config) || !config.isObject()) config = Json::Value();
        Json::StreamWriterBuilder compact;
        compact["indentation"] = "";
        initial.offlineStore->Initialize(Json::writeString(compact, config["offline_store"]));
    }
    if (zephra::Zephra* client = manager.Client()) {
        zephra::Zephra_Kelvane& facade = client->GetZephraKelvane();
        if (host.configConsumers) {
            host.configConsumers(facade, initial.offlineStore);
        } else {
            zephra::Zephra_Kelvane::Consumers consumers;
            consumers.offlineStore = initial.offlineStore;
            facade.SetConsumers(consumers);
        }
        // With 0 cached configurations the service is initialized, with the sealed default if
        // there is one; with 1 or more the cached one is applied and the default is not used.
        if (facade.GetCachedConfigCount() < 1) {
            zephra::Zephra_Kelvane::InitParameters parameters;
            parameters.credentialType = 16;
            parameters.language = "en";
            // The facade opens the sealed form itself; the manager keeps it.
            if (!initial.text.empty() && !initial.sealed.empty()) {
                parameters.defaultConfig = initial.sealed.data();
                parameters.defaultConfigLength = static_cast<std::int32_t>(initial.sealed.size());
            }
            facade.Initialize(
                parameters, [](const zephra::Zephra_Kelvane::InitReport&) {}, false, nullptr, nullptr);
        } else {
            facade.RefreshFromCachedConfig([](const zephra::Zephra_Kelvane::RefreshReport&) {}, false,
                                           nullptr, nullptr);
        }
    }
    manager.QueueFeatureSynchronizer(std::make_shared<CRMGameFeatureSynchronizer>(manager.RemoteConfig()));
    return 1;
}

CSYNOperation_RefreshConfig::CSYNOperation_RefreshConfig(CSyndraManager& manager)
    : ISYNOperation(kKind, manager.Clock()), m_manager(manager) {
    Registry& registry = Refreshes();
    std::lock_guard<std::mutex> guard(registry.lock);
    m_generation = registry.nextGeneration++;
    registry.operations[m_generation] = this;
    g_alive.fetch_add(1, std::memory_order_acq_rel);
}

CSYNOperation_RefreshConfig::~CSYNOperation_RefreshConfig() {
    Registry& registry = Refreshes();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.operations.erase(m_generation);
    // Whichever refresh was current: a later one may start.
    registry.current = 0;
    g_alive.fetch_sub(1, std::memory_order_acq_rel);
}

bool CSYNOperation_RefreshConfig::IsAlive() {
    return g_alive.load(std::memory_order_acquire) > 0;
}

bool CSYNOperation_RefreshConfig::HasCurrent() {
    Registry& registry = Refreshes();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.current != 0;
}

zephra::Zephra_Kelvane* CSYNOperation_RefreshConfig::Facade() const {
    zephra::Zephra* client = m_manager.Client();
    return client != nullptr ? &client->GetZephraKelvane() : nullptr;
}

// Takes the current slot, then asks for the download. The lock is released before the call because
// OnDownloaded takes the same non-recursive mutex and would deadlock if it ran inside it.
void CSYNOperation_RefreshConfig::Start() {
    ISNSOperation::Start();
    zephra::Zephra_Kelvane* facade = Facade();
    {
        Registry& registry = Refreshes();
        std::lock_guard<std::mutex> guard(registry.lock);
        // A second refresh does not wait its turn: if generation 1 is still current when
        // generation 2 starts, 2 fails at once. So does a refresh without a client.
        if (registry.current != 0 || facade == nullptr) {
            SetState(kFailed);
            return;
        }
        registry.current = m_generation;
    }
    const int queued = facade->DownloadConfig(
        3, [](const zephra::Zephra_Kelvane::DownloadReport&) {}, true,
        &CSYNOperation_RefreshConfig::OnDownloaded, AsCallerData(m_generation));
    if (queued != 0) {
        Registry& registry = Refreshes();
        std::lock_guard<std::mutex> guard(registry.lock);
        // No answer is awaited after a refused download, so the slot is freed for the next
        // refresh, but only if this operation still holds it.
        if (registry.current == m_generation) registry.current = 0;
        FailUnlessQueued(queued);
    }
}

void CSYNOperation_RefreshConfig::OnDownloaded(int operationCode, const std::string&, int result,
                                               void* callerData) {
    const auto generation = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(callerData));
    Registry& registry = Refreshes();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto found = registry.operations.find(generation);
    // If generation 7 was destroyed before its answer came, the lookup finds nothing and the
    // answer is ignored. The lock stays held while the operation is used, so its destructor has to
    // wait.
    if (registry.current != generation || found == registry.operations.end()) return;
    CSYNOperation_RefreshConfig& operation = *found->second;
    // Stored before the refresh: its result may come on another thread
    // before the call returns.
    operation.m_operationCode = operationCode;
    operation.m_resultCode = result;
    // The service's consumers (the game's offline catalogue among them) are
    // the main thread's: the cached configuration is applied there.
    operation.m_manager.PostResult([generation](bool) { ApplyCachedConfig(generation); }, true);
}

// Looks the operation up again, since it may have been destroyed between the post and this call.
// Only the facade pointer leaves the locked block, because OnRefreshed locks again when the report
// arrives.
void CSYNOperation_RefreshConfig::ApplyCachedConfig(std::uint64_t generation) {
    zephra::Zephra_Kelvane* facade = nullptr;
    {
        Registry& registry = Refreshes();
        std::lock_guard<std::mutex> guard(registry.lock);
        const auto found = registry.operations.find(generation);
        if (registry.current != generation || found == registry.operations.end()) return;
        facade = found->second->Facade();
    }
    if (facade == nullptr) return;
    const int refreshed = facade->RefreshFromCachedConfig(
        [generation](const zephra::Zephra_Kelvane::RefreshReport& report) {
            OnRefreshed(generation, Result{report.log, report.error, report.offlineStoreReady,
                                           report.crmReady, report.storeReady});
        },
        false, nullptr, nullptr);
    // No report follows a refresh the facade refused: the operation ends
    // with what it knows (an empty cache fails it).
    if (refreshed != 0) OnRefreshed(generation, Result{"the cached configuration was not applied", true});
}

void CSYNOperation_RefreshConfig::OnRefreshed(std::uint64_t generation, const Result& result) {
    Registry& registry = Refreshes();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto found = registry.operations.find(generation);
    if (registry.current != generation || found == registry.operations.end()) return;
    CSYNOperation_RefreshConfig& operation = *found->second;
    // Freed before the state check, so an operation that has already left kStarted still lets the
    // next refresh start, though its late report is discarded.
    registry.current = 0;
    if (operation.GetState() != kStarted) return;
    operation.m_message = result.message;
    operation.m_error = result.error;
    operation.m_offlineStoreRefreshed = result.offlineStoreRefreshed;
    operation.m_crmRefreshed = result.crmRefreshed;
    operation.m_purchaseStoreRefreshed = result.purchaseStoreRefreshed;
    operation.MarkResponded();
}

// Succeeds only if the download was answered with the expected operation code and a cached
// configuration exists. The refreshed flags then decide which parts of the game are rebuilt.
void CSYNOperation_RefreshConfig::Finish() {
    ISNSOperation::Finish();
    zephra::Zephra_Kelvane* facade = Facade();
    // The download's own result is not consulted: a configuration cached
    // before serves as well.
    if (m_operationCode != kDownloadOperation || facade == nullptr || facade->GetCachedConfigCount() <= 0) {
        SetState(kFailed);
        return;
    }
    const SyndraHost& host = m_manager.Host();
    // The synchronizer queued by InitRemoteConfig worked from the earlier configuration, so a new
    // one is queued once the catalogue has changed.
    if (m_offlineStoreRefreshed) {
        if (host.rebuildShop) host.rebuildShop();
        m_manager.QueueFeatureSynchronizer(
            std::make_shared<CRMGameFeatureSynchronizer>(m_manager.RemoteConfig()));
    }
    if (m_purchaseStoreRefreshed && host.reloadStore) host.reloadStore();
    SetState(kSucceeded);
}

}  // namespace game::sns
