#pragma once
// game::DLC::PackManager: every content pack the device has heard of, in
// descending pack id, kept in "packs.dat" and one state file per pack in the
// cache folder. It verifies and completes downloads, mounts a valid pack's
// library as the stream group of its name, and fills a template table from
// every valid pack and then the base data, so a pack's record of an id
// stands in for the base record (LoadFromAllPacks).
//
// Threads: the main thread (start, table and text loads, the game's reload)
// and the pack worker (adding, verifying, completing, mounting) both use it;
// one lock guards the list and the packs around each operation, and the
// loads work on a snapshot of the valid packs taken under it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/onlinecore/Pack.h"
#include "game/onlinecore/TrackingServices.h"
#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/String.h"

namespace game {
namespace DLC {

class PackInstaller;

// What the pack manager asks of the text table (the game's string manager).
class ITextTable {
public:
    virtual ~ITextTable() = default;
    virtual void Clear() = 0;
    // Reads a language file from a pack's stream group; false when absent.
    virtual bool LoadTextFileFromFolder(const kesto::String& group, const kesto::String& file) = 0;
    // Reads a language file from the base data; false when absent.
    virtual bool LoadTextFile(const kesto::String& file) = 0;
    virtual void SetLanguage(int language) = 0;
};

// What the game hands the pack manager (it cannot reach the game object).
// The null form does nothing and reports nothing.
class IPackHost {
public:
    virtual ~IPackHost() = default;
    // A pack was mounted; with `reload` the game follows it at once (a live
    // pack: its sound tables; a startup pack: the full content reload).
    virtual void OnPackMounted(const Pack& pack, bool reload) = 0;
    // One more downloaded pack waits for the game's content reload.
    virtual void AddPackWaitingForReload() = 0;
    // Game seconds.
    virtual uint32_t GetGameTime() = 0;
    // Wall-clock milliseconds of the last move to the background and of the
    // return from it (0 when none).
    virtual void GetBackgroundTimes(uint64_t& paused, uint64_t& resumed) = 0;
    // The level value every tracking event carries.
    virtual int GetTrackingLevel() = 0;
    virtual ITrackingServices& Tracking() = 0;
};

class NullPackHost : public IPackHost {
public:
    void OnPackMounted(const Pack&, bool) override {}
    void AddPackWaitingForReload() override {}
    uint32_t GetGameTime() override { return 0; }
    void GetBackgroundTimes(uint64_t& paused, uint64_t& resumed) override { paused = resumed = 0; }
    int GetTrackingLevel() override { return 0; }
    ITrackingServices& Tracking() override { return m_tracking; }

private:
    NullTrackingServices m_tracking;
};

// The tracking events of the packs.
constexpr int kPackStatusEvent = 51828;
constexpr int kPackTimingEvent = 51903;
constexpr int kPackStatusQueued = 52198;
constexpr int kPackStatusInstalled = 52199;
constexpr int kPackStatusFailed = 52200;
constexpr int kPackErrorUnpack = 49963;
constexpr int kPackTimingInterrupted = 108587;
constexpr int kPackTimingAllComplete = 108588;
constexpr int kPackTimingContinued = 108589;
// The client's content level: a pack needing more is ignored.
constexpr uint32_t kContentLevel = 8;

class PackManager : public Singleton<PackManager> {
public:
    // Reads "packs.dat" (created empty when missing) in the cache folder,
    // loads each pack's state, verifies and completes, and mounts.
    explicit PackManager(IPackHost* host = nullptr);
    // The same in `folder` (ends in '/').
    explicit PackManager(const std::string& folder, IPackHost* host = nullptr);
    // Writes "packs.dat" and every pack's state.
    ~PackManager();

    // A copy of every pack, in list order.
    std::vector<Pack> GetPacks() const;
    // A copy of the pack of that exact name; false when none.
    bool FindPack(const std::string& name, Pack& out) const;
    // The pack the server lists: true when it needs downloading.
    bool AddOrUpdatePack(const std::string& name, const PackInfo& info);
    // Verifies every pack's files and completes those all received.
    void CheckPacks();
    int MountPacks(bool force, bool all);
    // The packs not both downloaded and installed, after CheckPacks.
    std::vector<Pack> GetIncompletePacks();
    // Every pack whose end date has not come has all its bytes.
    bool AreAllPacksComplete() const;
    bool IsPackMounted(uint32_t id) const;
    bool HasMountedStartupPack() const { return m_startupPackMounted; }
    // The bytes received for a pack so far (the download's resume point).
    bool SetReceivedBytes(const std::string& name, uint32_t bytes);

    static bool AscendingId(const Pack& a, const Pack& b) { return a.id < b.id; }
    static bool DescendingId(const Pack& a, const Pack& b) { return b.id < a.id; }

    // Fills the text table with language `language` (0 English .. 9
    // Russian): every valid pack's file first, then the base data's, so a
    // pack's text of a key wins. An index outside 0..9 reads English.
    void LoadTexts(int language);
    void SetTextTable(ITextTable* texts) { m_texts = texts; }
    static const char* GetTextFileName(int language);

    // Loads the table file `file` into TManager's table from every valid pack
    // in list order (a loadable pack's source chosen by ChooseSource) and
    // then from the base data; a record whose id is already held is skipped.
    // Nothing happens without a TManager. A manager with its own
    // LoadFromPack(pack, file) and LoadFromBaseData(file), or LoadData(pack,
    // file) and LoadData(file), is loaded through them.
    template <class TManager>
    void LoadFromAllPacks(const std::string& file) {
        TManager* manager = TManager::GetInstance();
        if (manager == nullptr) return;
        const kesto::String name(file);
        for (const std::string& source : GetTableSources()) {
            const kesto::String group(source);
            if constexpr (requires { manager->LoadFromPack(group, name); }) {
                manager->LoadFromPack(group, name);
            } else if constexpr (requires { manager->LoadData(group, name); }) {
                manager->LoadData(group, name);
            } else {
                manager->GetLoader().template Load<typename TManager::TEntityClassType>(group, name,
                                                                                        manager->GetTable());
            }
        }
        if constexpr (requires { manager->LoadFromBaseData(name); }) {
            manager->LoadFromBaseData(name);
        } else if constexpr (requires { manager->LoadData(name); }) {
            manager->LoadData(name);
        } else {
            manager->GetLoader().template Load<typename TManager::TEntityClassType>(name,
                                                                                    manager->GetTable());
        }
    }
    // The stream groups a table is read from, in order, before the base data.
    std::vector<std::string> GetTableSources() const;

    // The shared download state of the pack worker and the downloads.
    bool IsRestartPending() const { return m_pendingRestart; }
    void ClearRestartPending() { m_pendingRestart = false; }
    uint32_t GetLastFailedAttempt() const { return m_lastFailedAttempt; }
    void SetDownloadRunStart(uint64_t millis) { m_downloadRunStart = millis; }
    uint64_t GetDownloadRunStart() const { return m_downloadRunStart; }
    bool IsInterruptionTimerRunning() const { return m_interruptionRunning; }
    void StartInterruptionTimer();
    void StopInterruptionTimer() {
        m_interruptionRunning = false;
        m_interruptionStart = 0;
    }
    uint64_t GetInterruptionStart() const { return m_interruptionStart; }
    // When the pack was queued for download (game seconds).
    void SetQueuedAt(const std::string& name, uint32_t gameTime);
    // Event 51828 for `pack`.
    void SendPackStatus(int error, const std::string& name, int progress, int status, uint32_t seconds);
    // Event 51903 with the length in seconds since `start` (wall-clock ms),
    // less the game's last stay in the background when it lies inside.
    void SendPackTiming(int value, uint64_t start);
    uint32_t SecondsSince(uint64_t start) const;

    // Wall-clock milliseconds; tests replace the source (null restores it).
    static uint64_t NowMillis();
    // The system's clock in whole seconds (kesto's, which a headless run on
    // its virtual clock and tests replace): what the waits between the
    // worker's polls and retries, and the last failed attempt, count.
    static uint32_t NowSeconds();
    static void SetClockForTests(uint64_t (*clock)());

    IPackHost& Host() const { return *m_host; }
    void SetHost(IPackHost* host) { m_host = host != nullptr ? host : &m_nullHost; }
    PackInstaller& Installer() const;

private:
    friend class Pack;

    void ReadList();
    void WriteList();
    std::unique_ptr<Pack> LoadPack(const std::string& name);
    void SortList();
    Pack* Find(const std::string& name) const;
    void CheckPacksLocked();
    void MountPacksLocked(bool force, bool all);
    bool Mount(Pack& pack, bool reload);
    bool FinishDownload(Pack& pack);
    void VerifyFiles(Pack& pack);
    void SaveState(const Pack& pack);
    bool PassesVersionGate(const Pack& pack);
    void DeleteFiles(const Pack& pack);

    mutable std::recursive_mutex m_mutex;
    std::string m_folder;
    std::unique_ptr<PackInstaller> m_installer;
    std::vector<std::unique_ptr<Pack>> m_packs;
    bool m_initialMountDone = false;
    std::atomic<bool> m_startupPackMounted{false};
    std::atomic<bool> m_pendingRestart{false};
    std::atomic<uint64_t> m_downloadRunStart{0};
    std::atomic<bool> m_interruptionRunning{false};
    std::atomic<uint64_t> m_interruptionStart{0};
    std::atomic<uint32_t> m_lastFailedAttempt{0};
    NullPackHost m_nullHost;
    IPackHost* m_host = &m_nullHost;
    ITextTable* m_texts = nullptr;
};

}  // namespace DLC
}  // namespace game
