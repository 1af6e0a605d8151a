#pragma once
// CSYNOperation_RefreshConfig: downloads the remote configuration into the
// configuration service's cache and has the service apply the cached one to
// its consumers (offline catalogue, marketing actions, purchase store); a
// refresh that renewed the offline catalogue rebuilds the shop and queues a
// new game-feature synchroniser, one that renewed the purchase store asks
// the purchase manager to reload.
//
// One refresh awaits its answers at a time: the class-wide current refresh
// is a generation number handed to the facade's calls; an answer whose
// generation is no longer current (the operation timed out, was removed or
// destroyed) is ignored, so a late answer never touches a freed operation.
// The download's completion runs on the client's worker and hands the
// re-application of the cached configuration to the main thread (the
// service's consumers are the main thread's); the refresh result comes
// wherever the purchase store answers. Both take the class's lock, and the
// result moves the state from 1 to 2 with release order. A refresh does not
// start while a synchroniser reads the service's cache, nor a synchroniser
// while a refresh runs (the service serves one caller at a time).
//
// The alive count is the number of refresh operations that exist; the
// purchase manager is busy while it is above 0.

#include <cstdint>
#include <string>

#include "game/online/session/SyndraOperation.h"

namespace zephra {
class Zephra_Kelvane;
}

namespace game::sns {

class CSyndraManager;

// Once, when the session manager is made: seeds the offline catalogue from
// the initial configuration the game read (unless it is seeded already),
// makes that catalogue the configuration service's, initialises the service
// with the sealed default when its cache is empty and refreshes it from the
// cache otherwise, and queues the first game-feature synchroniser. Without
// an initial configuration (the game logs its absence) the service and the
// catalogue start without a default. Returns 1.
int InitRemoteConfig(CSyndraManager& manager);

class CSYNOperation_RefreshConfig : public ISYNOperation {
public:
    static constexpr int kKind = 13;
    static constexpr int kDownloadOperation = 6502;

    explicit CSYNOperation_RefreshConfig(CSyndraManager& manager);
    ~CSYNOperation_RefreshConfig() override;

    // Whether any refresh operation exists.
    static bool IsAlive();
    // Whether some refresh awaits its answers.
    static bool HasCurrent();

    int GetOperationCode() const { return m_operationCode; }
    bool OfflineStoreRefreshed() const { return m_offlineStoreRefreshed; }
    bool PurchaseStoreRefreshed() const { return m_purchaseStoreRefreshed; }

    // The answers, as the facade hands them on (public for the tests).
    static void OnDownloaded(int operationCode, const std::string& response, int result, void* generation);
    struct Result {
        std::string message;
        bool error = false;
        bool offlineStoreRefreshed = false;
        bool crmRefreshed = false;
        bool purchaseStoreRefreshed = false;
    };
    static void OnRefreshed(std::uint64_t generation, const Result& result);
    std::uint64_t GetGeneration() const { return m_generation; }

protected:
    void Start() override;
    void Finish() override;

private:
    // On the main thread: the service applies its cached configuration.
    static void ApplyCachedConfig(std::uint64_t generation);
    zephra::Zephra_Kelvane* Facade() const;

    CSyndraManager& m_manager;
    std::uint64_t m_generation = 0;
    int m_operationCode = 0;
    int m_resultCode = 0;
    std::string m_message;
    bool m_error = false;
    bool m_offlineStoreRefreshed = false;
    bool m_crmRefreshed = false;
    bool m_purchaseStoreRefreshed = false;
};

}  // namespace game::sns
