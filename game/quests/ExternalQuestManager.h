#pragma once
// CExternalQuestManager: the downloaded quests. It keeps the stored quests and
// their "externalquestdata" block (with the ids of quests never to be offered
// again and of quests already paid), activates a quest by its dates, the
// tutorial and its conditions, times the active ones, pays a quest once ever
// and opens its congratulation. Its pipeline (ExternalQuestPipeline.cpp) turns
// the news feed into stored quests: quest file, icon, then the device check.
//
// Device checks run one at a time, the next when the answer or the failure of
// the last one came, so no quest waits for an answer that was dropped.
// Downloaded names reach the cache folder only as plain file names, and a
// quest's icon is stored as such a name, never as a path.
// Main thread only, but for the guarded download flag.

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "datarecords/entities/types/CExternalQuestEntity.h"
#include "game/quests/ExternalQuestFiles.h"
#include "master_libs/Kesto/core/Singleton.h"

class TiXmlElement;

namespace kesto {
namespace stream {
struct FileContent;
}
}  // namespace kesto

namespace game {
class IExternalQuestScreens;
class IFileDownloader;
class IFileDownloads;
class GameClock;
class ITrackingServices;
struct Session;

}  // namespace game

class CExternalQuestManager : public Singleton<CExternalQuestManager> {
public:
    static constexpr const char* kBlockName = "externalquestdata";
    static constexpr int kEventActivated = 13058;
    static constexpr int kEventFinished = 13059;

    // The device check of a promoted game: exactly one of the three is called
    // once, on the main thread, possibly before it returns.
    using DeviceCheck = std::function<void(const std::string& code, std::function<void()> yes,
                                           std::function<void()> no, std::function<void()> failed)>;

    struct Services {
        game::ITrackingServices* tracking = nullptr;              // null: records nothing
        game::IFileDownloads* downloads = nullptr;                // null: every download fails
        DeviceCheck checkDevice;                                  // unset: every check fails
        std::function<bool()> isNetworkAvailable;                 // unset: no network
        std::function<bool()> isTablet;                           // unset: a phone
        std::function<game::FeedDevice()> device;                 // unset: no ids (only "[GOLD]" entries)
        std::function<int(const std::string&)> questGiverByName;  // unset: none, so 976
        // The running game's contracts (its clock, the quests' screens); null: the null session.
        game::Session* session = nullptr;
    };

    CExternalQuestManager();
    ~CExternalQuestManager() override;
    CExternalQuestManager(const CExternalQuestManager&) = delete;
    CExternalQuestManager& operator=(const CExternalQuestManager&) = delete;

    void SetServices(Services services);
    // The running game's contracts from now on (a session made anew).
    void UseSession(game::Session* session) { m_services.session = session; }

    // The block: Load replaces everything by the saved quests and ids (a
    // damaged file is kept aside and read as none) and checks availability.
    // Save writes nothing before Load; false when nothing was written.
    void Load();
    bool Save();
    // The block as a file of the player's set; nothing before Load.
    bool AddSaveFile(std::vector<kesto::stream::FileContent>& files) const;
    bool IsLoaded() const { return m_loaded; }
    std::string GetBlockPath() const;
    void Clear();

    // Every update of the town and the world map: downloads, quest time,
    // availability, the next device check.
    void Update();
    void ResetUpdateClock();
    // Goes on with the device checks that wait (after a resume).
    void RequestPendingDownloads() { PumpChecks(); }
    // A device check for every active quest, when the network is there.
    void CheckActiveQuests();
    void UpdateAvailability();

    void GetActiveQuests(std::map<std::string, CExternalQuestEntity>& out) const;
    bool IsQuestAccepted(const std::string& id) const;
    void SetQuestAccepted(const std::string& id, bool accepted);
    // Pays a stored quest once ever (its paid mark saved with the rewards,
    // in the player's set) and opens its congratulation once.
    void FinishQuest(const std::string& id);
    void CompleteQuest(const std::string& id);
    void DismissQuest(const std::string& id);
    void RemoveQuest(const std::string& id);
    // Stores the quest, or updates the stored one (its acceptance kept, a
    // replaced icon deleted), and saves.
    void AddOrUpdateQuest(const CExternalQuestEntity& quest);
    void ActivateQuest(const std::string& id);
    void DeactivateQuest(const std::string& id);
    bool IsQuestActive(const std::string& id) const;
    bool IsQuestDone(const std::string& id) const;
    bool IsQuestPaid(const std::string& id) const;
    bool AreConditionsMet(const CExternalQuestEntity& quest) const;

    // The pipeline. The feed as text: refused (nothing changes) when too
    // large, not XML or an "error" answer.
    bool ReadFeed(const std::string& text);
    void ParseFeed(const TiXmlElement* root);
    void OnQuestFileDownloaded(const std::string& id, const std::string& updated,
                               const std::string& fileName);
    void OnIconDownloaded(const std::string& id, const std::string& fileName);
    void OnIconDownloadFailed(const std::string& id, const std::string& fileName);

    const std::map<std::string, CExternalQuestEntity>& GetQuests() const { return m_quests; }
    const std::map<std::string, CExternalQuestEntity>& GetPendingQuests() const { return m_pending; }
    const std::vector<std::string>& GetActiveIds() const { return m_activeIds; }
    const std::vector<std::string>& GetDoneIds() const { return m_doneIds; }
    const std::vector<std::string>& GetReservedIconNames() const { return m_reservedIconNames; }
    std::size_t GetDownloadCount() const { return m_downloaders.size(); }
    // Checks asked for and not yet answered, the running one included.
    std::size_t GetCheckCount() const { return m_checks.size() + (m_checkRunning ? 1 : 0); }
    // The cache folder (ends with '/'): quest files and icons live there.
    static std::string CacheFolder();

private:
    struct Check {
        std::string key;  // no second check of the same key is queued
        std::string code;
        std::function<void()> yes;
        std::function<void()> no;
    };

    game::IExternalQuestScreens& Screens() const;
    const game::GameClock& Clock() const;
    // The calendar's seconds, which the quests' dates count.
    int64_t CalendarNow() const;
    void SendEvent(int id, const std::vector<int64_t>& values) const;
    bool IsTablet() const;
    std::string CodeFor(const CExternalQuestEntity& quest) const;
    void GiveReward(const CExternalQuestEntity& quest);
    void MarkCongratulated(const std::string& id) { m_congratulated[id] = true; }
    void DeleteIcon(const std::string& name) const;
    void DeleteCacheFile(const std::string& name) const;
    void StartCheck(Check check);
    void PumpChecks();
    void StartDownload(const std::string& url, const std::string& fileName,
                       std::function<void(const std::string&)> onSuccess,
                       std::function<void(const std::string&, const std::string&)> onFailure);
    game::QuestFileTables Tables() const;

    Services m_services;
    std::set<std::string> m_trackedIds;  // active quests timed by their "quest_" session
    std::map<std::string, CExternalQuestEntity> m_quests;
    std::map<std::string, CExternalQuestEntity> m_pending;
    std::vector<std::string> m_activeIds;
    std::vector<std::string> m_doneIds;
    std::vector<std::string> m_paidIds;
    std::vector<std::string> m_reservedIconNames;
    std::list<std::unique_ptr<game::IFileDownloader>> m_downloaders;
    bool m_loaded = false;
    std::map<std::string, bool> m_congratulated;
    uint32_t m_lastUpdateTime = 0;
    bool m_downloadsIdle = true;
    std::mutex m_downloadMutex;
    std::string m_finishingQuestId;
    std::deque<Check> m_checks;
    bool m_checkRunning = false;
    bool m_pumping = false;
    // Answers that come after the manager went find this expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
