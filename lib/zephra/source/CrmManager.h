#pragma once
// The marketing-action engine. The game reports pointcuts, named moments
// with a JSON object of parameters ("launch", "level_up", "enter_section",
// ...); the manager checks them against its fixed pointcut definitions and
// arms the remotely configured actions (CrmAction.h) that match, popups
// before advertisements; every Update runs the armed ones and passes their
// events on to its own listeners: 6-11 the actions' payloads for the game,
// 12 tracking records (51852 campaigns, 51853 a popup shown, 51854 a click,
// 51855 a reward) and 5 traces. Popup pages are shown through the welcome
// screen (WelcomeScreen.h), which keeps them cached: each configuration load
// has the pages no longer needed deleted and the missing ones downloaded;
// every call on the screen is made on the main thread.
//
// Two files in the documents folder keep state across loads and runs:
// "CRMActionData.dat" (every action's impressions, read at the end of a good
// Initialize, written at Shutdown) and "CRMPopup.dat" (the page ids of the
// last load, one a line); both are written to a temporary file, synced and
// renamed.
//
// Remote ids become file names, so an action whose id or page id is not a
// plain name ([A-Za-z0-9._-], no "..") is dropped at load, as is a
// launch_url action whose address is neither a game link nor one the
// server-link rule allows. Initialize and Shutdown may run on a worker while
// the main thread triggers and updates: every operation takes the manager's
// lock, which its own listeners may take again; the files are written (and
// synced) after it is let go, under a lock of their own taken before it, so
// the main thread never waits on a sync. The saves, Initialize and Shutdown
// must not be called with the manager's lock held (from its listeners). Listeners are registered
// before operations run; they survive Shutdown.
//
// It answers ICrmPointcuts (CrmPointcuts.h), what the player profile and the
// game ask of it.

#include <json/value.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/zephra/source/CrmAction.h"
#include "lib/zephra/source/CrmPointcuts.h"
#include "lib/zephra/source/WelcomeScreen.h"
#include "lib/zephra/source/ZephraSimpleEventDispatcher.h"

namespace zephra {

class CrmManager final : public ZephraSimpleEventDispatcher<Json::Value>, public ICrmPointcuts {
public:
    enum : int {
        kOk = 0,
        kNotWritten = 1,  // SaveActionData: the file could not be written
        kNotRead = 2,     // LoadActionData: missing or not JSON
        kInvalid = 3,
        kNotShown = 5,
        kUnknownPointcut = 6,
        kIncompleteParameters = 7,
        kNoActions = 16,  // not an object, or no "pointcut_actions"
    };
    enum : int {
        kTraceEvent = 5,
        kRecordEvent = 12,
        kCampaignRecord = 51852,
        kPopupShownRecord = 51853,
        kPopupClickRecord = 51854,
        kGotoClick = 52453,
        kLinkClick = 52454,
        kCloseClick = 52455,
    };
    static constexpr const char* kActionDataFile = "CRMActionData.dat";
    static constexpr const char* kPopupListFile = "CRMPopup.dat";

    struct Settings {
        // The folder of the two files; empty: neither is read or written.
        std::string documentsFolder;
        // Not owned; null: the null welcome screen.
        IWelcomeScreen* welcomeScreen = nullptr;
        // Runs work on the main thread without waiting (the program's
        // main-loop queue); empty: the work runs at once.
        std::function<void(std::function<void()>)> runOnMainThread;
        // The shell's rule for addresses that come from a server; empty: none is allowed.
        std::function<bool(const std::string&)> isAllowedServerLink;
        CrmActionEnvironment environment;
    };

    CrmManager();
    explicit CrmManager(Settings settings);
    ~CrmManager() override;
    CrmManager(const CrmManager&) = delete;
    CrmManager& operator=(const CrmManager&) = delete;

    // The process's manager, made on first use and never destroyed.
    static CrmManager* GetInstance();
    // Replaces the settings; the program sets them once at start.
    void Configure(Settings settings);

    // The whole configuration document: 0 (also when initialised already),
    // 3 (not JSON, "pointcut_actions" not an array or with a null element, an
    // invalid action) or 16. A failed load keeps no action.
    int Initialize(const std::string& configuration);
    // Saves the impressions and drops the actions; 0.
    int Shutdown();
    bool IsInitialized() const { return m_initialized.load(); }
    bool IsReady() const { return IsInitialized(); }

    // 0 (also before Initialize), 6 for an unknown pointcut, 7 for missing
    // parameters or an unknown section.
    int TriggerPointcut(const std::string& name, const Json::Value& parameters);
    // The parameters as JSON text (a text that does not parse counts as none).
    void TriggerPointcut(const std::string& name, const std::string& data) override;
    // Runs the armed actions.
    void Update();

    // The payloads of events 6, 7 and 8: 0 when shown (or, for an outside
    // advertisement, recorded), 3 without the page id, 5 when the page is not
    // cached yet (or, for a popup, another page is on screen).
    int ShowPopup(const Json::Value& payload);
    int ShowTaggedPopup(const Json::Value& payload);
    int ShowExternalAd(const Json::Value& payload);
    void ShowPopupAction(const Json::Value& payload) { ShowPopup(payload); }
    void ShowNonGamePopupAction(const Json::Value& payload) { ShowTaggedPopup(payload); }
    void ShowOutsideAdAction(const Json::Value& payload) { ShowExternalAd(payload); }
    // A link followed in the popup on screen, or "quit" when it closed.
    void OnPopupClick(const std::string& link);

    // The steps of a load and of a trigger.
    int ValidatePointcut(const std::string& name, const Json::Value& parameters) const;
    int LoadPointcutDefinitions();
    int LoadActions(const Json::Value& actions);
    void DownloadMissingPopups(const std::vector<std::string>& ids);
    void RequestPopupDownload(const std::string& ids);
    void DeletePopups(const std::vector<std::string>& ids);
    // The welcome screen's calls: on the main thread, or at once without a runner.
    void OnMainThread(std::function<void()> work);
    void Trace(const Json::Value& data);

    // The two files: 0 or 1; 0 or 2; no result; no result.
    int SaveActionData();
    int LoadActionData();
    void SavePopupList();
    void LoadPopupList();
    // What SaveActionData writes, for a caller that saves it along with its own files.
    std::string GetActionDataText() const;
    // The documents folder, "/" and `name`; empty without a folder.
    std::string GetDocumentsPath(const std::string& name) const;

    // State, for tests and tools (the actions only while no other thread
    // runs the manager).
    std::string GetCampaignList() const;
    std::string GetCurrentPopupId() const;
    std::string GetCurrentPointcutId() const;
    std::vector<std::string> GetPopupIds() const;
    std::vector<std::string> GetStoredPopupIds() const;
    std::size_t GetActionCount() const;
    const CrmAction& GetAction(std::size_t index) const { return *m_actions.at(index); }

private:
    // A page shown over the game only when none is on screen, shown over
    // whatever is there, or an outside network's advertisement, only recorded.
    enum ShowKind { kLocalPageAlone, kLocalPage, kRecordOnly };
    // The page id under `key` of an event payload: recorded and shown.
    int Show(const Json::Value& payload, const char* key, ShowKind kind);
    template <int Event>
    static bool RelayActionEvent(void* manager, bool flag, Json::Value payload);
    // The action may be kept: plain ids, an address the rules allow.
    bool IsLoadable(const CrmAction& action, std::size_t index) const;
    IWelcomeScreen& Screen() const;
    void DropActions();
    // Initialize's steps under the manager's lock.
    int Load(const std::string& configuration);
    static bool WriteDocument(const std::string& path, const std::string& text);

    // Taken before m_lock, never while it is held: orders the files' writes and reads.
    std::mutex m_fileLock;
    mutable std::recursive_mutex m_lock;
    bool m_popupListDue = false;  // a load left the popup list to write
    Settings m_settings;
    mutable NullWelcomeScreen m_nullScreen;
    std::atomic<bool> m_initialized{false};
    std::string m_campaignList;
    std::string m_currentPointcutId;
    std::string m_currentPopupId;
    Json::Value m_pointcutDefinitions;
    std::vector<std::unique_ptr<CrmAction>> m_actions;
    std::vector<std::string> m_popupIds;
    std::vector<std::string> m_storedPopupIds;
};

// "quit" or the followed link of the popup on screen, reported to the
// process's manager: what the welcome screen calls.
void ReportCrmPopupAction(const std::string& link);

// The pieces of the two files' texts, for the manager and its fuzz targets.
// Every line of a popup list, the last one also without a line feed.
void AppendPopupListLines(const std::string& text, std::vector<std::string>& ids);
std::string PopupListText(const std::vector<std::string>& ids);
// The action data offered to every action (LoadImpressions); false when the
// text does not parse.
bool ApplyActionDataText(const std::string& text, std::vector<std::unique_ptr<CrmAction>>& actions);
std::string ActionDataText(const std::vector<std::unique_ptr<CrmAction>>& actions,
                           const std::string& campaignList);

}  // namespace zephra
