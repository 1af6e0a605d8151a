#pragma once
// CSyndraManager: the game's online session. It starts the online client
// (retried every 30 game seconds while the network is reachable) and
// registers the device once it started, logs the player in with a social
// network's credential, keeps the player's town in the cloud storage
// ("townInfo" and "townData", each put at most once every 120 s after it
// changed), fetches messages (every 900 s, once there is a player) and news
// (every 600 s), sends gifts to other players as messages,
// registers and unregisters push, and runs every request as a queued
// operation (SyndraOperation.h), one at a time per queue.
//
// Main thread, apart from PostResult and OnRequestCompleted, which any
// thread may call: posted results run on the next full frame, completed
// requests are handled on the next frame. The main-thread queue and the
// completed-request queue are swapped out under their locks and handled
// after unlocking, so a handler may post or send again.
//
// Everything outside is injected (Host): the game clock, reachability, the
// client id, the push token, the player, the social manager's user ids and
// tokens, tracking, the message and news handlers. Without a client the
// manager is offline: nothing advances, nothing is sent.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/online/friends/FriendTowns.h"
#include "game/online/friends/PortraitMap.h"
#include "game/online/profile/UserProfileManager.h"
#include "game/online/remote/CRMGameFeatures.h"
#include "game/online/session/SyndraOperation.h"
#include "game/onlinecore/TrackingServices.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace oi {
class OfflineStore;
}

namespace zephra {
class BaseJSONServiceResponse;
class Zephra;
class Zephra_Kelvane;
}  // namespace zephra

class CFriendCacheDataEntity;
class COSPSaveGameEntity;

namespace game {
class INameFilter;
}

namespace game::sns {

// The shipped initial configuration as the game read it at start.
struct InitialConfig {
    std::string text;    // deciphered; empty when the file was missing or unreadable
    std::string sealed;  // the file's bytes as shipped
    // The game's offline catalogue, the configuration service's consumer (not owned).
    oi::OfflineStore* offlineStore = nullptr;
};

struct SyndraHost {
    GameSeconds now;
    // Whether the network may be reached; unset: never.
    std::function<bool()> reachable;
    // The game configuration's client id and game identifier.
    std::function<std::string()> clientId;
    std::uint32_t gameId = 0;
    // The device's push token from the shell; empty until it arrived.
    std::function<std::string()> pushToken;
    // The player profile exists, and its child-protection state limits it.
    std::function<bool()> hasPlayer;
    std::function<bool()> isCoppaLimited;
    // The player's tracking level value (0 without a player).
    std::function<int()> trackingLevel;
    // The external quest manager exists (news are fetched only then).
    std::function<bool()> hasExternalQuests;
    // The social manager's user id and access token of a network; "" unless logged in.
    std::function<std::string(int network)> userId;
    std::function<std::string(int network)> accessToken;
    // The game's two-letter language code.
    std::function<std::string()> languageCode;
    std::function<void(int eventId, const std::vector<TrackingValue>& values)> track;
    // One line of the program's log (never a token or credential).
    std::function<void(const std::string& line)> log;
    // On the main thread, after each start of the client that succeeded.
    std::function<void()> clientStarted;
    // The reason of a failed start for the log ("HTTP 503", ...); unset: its result code.
    std::function<std::string(int result)> describeStartFailure;
    // The player's level and town name for the snapshot.
    std::function<int()> playerLevel;
    std::function<std::string()> townName;
    // The remote configuration: the shipped initial one, the game-feature
    // run's needs (its current configuration defaults to the client's
    // cache), the "onlineParams" switch (unset: off), and what a refresh
    // that renewed the offline catalogue or the purchase store asks for.
    std::function<InitialConfig()> initialConfig;
    RemoteConfigHost features;
    std::function<bool()> onlineParams;
    std::function<void()> rebuildShop;
    std::function<void()> reloadStore;
    // Gives the configuration service its consumers; unset: the game's
    // offline catalogue and the process's marketing actions and purchase store.
    std::function<void(zephra::Zephra_Kelvane& facade, oi::OfflineStore* offlineStore)> configConsumers;
    // What friends' names pass through (null: they are only cleaned) and the
    // level table's last level (unset: 1), for what other players stored.
    const INameFilter* nameFilter = nullptr;
    std::function<int()> levelCount;
    // The game's shared generator (unset: the engine's).
    std::function<std::uint32_t()> randomWord;
    // A friend entered the friend cache: the portraits are to load (the
    // friends of the first network signed in).
    std::function<void(CPortraitMap& portraits)> friendCached;
    // How the friends' portraits download and are made; unset: the defaults.
    CPortraitMap::Settings portraits;
    // What the profile push reads of the game (its clock, main-thread hand-over
    // and log unset: the manager's).
    ProfileHost profile;
};

// The handlers of fetched messages and news; a fetch is queued only once
// they are set (a fetch deletes the messages on the server).
struct SyndraMessageHandlers {
    std::function<void(const zephra::BaseJSONServiceResponse& message)> playerMessage;
    // Takes the flag the previous customer-care message answered (false for the first).
    std::function<bool(const zephra::BaseJSONServiceResponse& message, bool flag)> customerCareMessage;
    // After the messages of one answer were handed over, in the same step.
    std::function<void()> answerHandled;
    std::function<void(const std::string& news)> news;
};

// The handlers of other players' records read from the cloud storage: each
// gets the completed request ("townInfo", and "townData" as text).
struct SyndraFriendHandlers {
    std::function<void(zephra::ZephraRequest& request)> info;
    std::function<void(zephra::ZephraRequest& request)> town;
};

class CSyndraManager {
public:
    using Done = std::function<void(bool)>;
    struct Callbacks {
        std::function<void()> onSuccess;
        std::function<void(const std::string&)> onError;
    };

    static constexpr std::uint32_t kPutInterval = 2 * 60;
    // A failed put's waits: the put interval, doubling, 30 min at most.
    static constexpr std::uint32_t kPutRetryFirst = kPutInterval;
    static constexpr std::uint32_t kPutRetryMost = 30 * 60;
    static constexpr std::uint32_t kMessageInterval = 15 * 60;
    static constexpr std::uint32_t kNewsInterval = 10 * 60;
    static constexpr std::uint32_t kUnregisterInterval = 5 * 60;
    static constexpr std::uint32_t kInitRetryInterval = 30;
    static constexpr int kLoginKind = 1;
    static constexpr const char* kTownInfoKey = "townInfo";
    static constexpr const char* kTownDataKey = "townData";

    // `client` (null: offline) outlives the manager.
    CSyndraManager(zephra::Zephra* client, SyndraHost host);
    ~CSyndraManager();
    CSyndraManager(const CSyndraManager&) = delete;
    CSyndraManager& operator=(const CSyndraManager&) = delete;

    // Once a frame after the state machine; `fullFrame` false on frames that
    // update only the current state: then no posted result runs and the
    // client's start is not retried.
    void Update(bool fullFrame);

    // The periodic worker's started flag (the worker itself has no work).
    void StartThread() { m_threadStarted = true; }
    void StopThread() { m_threadStarted = false; }
    bool IsThreadStarted() const { return m_threadStarted; }

    // Session.
    void Login(int network, Done done);
    void OnNetworkLoggedOut(unsigned network);
    void ClearSession();
    void SetLoginCallback(Done callback) { m_loginCallback = std::move(callback); }
    void SetLoginStartedListener(Done listener) { m_loginStarted = std::move(listener); }
    void NotifyLoginStarted();
    // The world map's wait for a login's end: posted once with the result.
    void SetSignInHandler(Done handler) { m_signInHandler = std::move(handler); }
    void SetCredentialType(int credentialType);
    int GetCredentialType() const { return m_credentialType; }
    bool IsAnonymous() const { return m_credentialType == 16; }
    bool IsLoggedInWith(int network) const;
    void FinishLogin(bool success);

    // Player records.
    void SetLevel(int level);
    void SetTownName(const std::string& name);
    // Writes the own town, as `fill` puts it into an online save entity
    // (elements, expansions, the town's record, name and level), as one
    // "OSSG" record in Base64; false (nothing changed) without `fill` or
    // when the record cannot be written.
    bool UpdateTownSnapshot(const std::function<void(COSPSaveGameEntity& save)>& fill);
    const std::string& GetTownDataText() const { return m_townData; }
    bool IsTownInfoPending() const { return m_townInfo.pending; }
    bool IsTownDataPending() const { return m_townDataFlag.pending; }
    // A put of `key` sent at `generation` succeeded: its flag clears unless
    // a newer change came since.
    void OnPutSucceeded(const std::string& key, std::uint64_t generation);
    // A put of `key` failed (`reason` for the log): it stays pending and goes
    // again after a wait that doubles with each failure; the first failure
    // of a run is logged.
    void OnPutFailed(const std::string& key, const std::string& reason);
    // The wait before a failed put of `key` goes again; 0 when none failed.
    std::uint32_t PutRetryWait(const std::string& key) const;

    // Operations queued directly; each answers the queued operation.
    std::shared_ptr<ISNSOperation> QueuePutData(int credentialType, const std::string& data,
                                                const std::string& key);
    // Another player's record, by its owner's credential text.
    std::shared_ptr<ISNSOperation> QueueGetData(int credentialType, const std::string& owner,
                                                const std::string& key);
    std::shared_ptr<ISNSOperation> QueueGetMessages(int credentialType, int transport);
    // The kept messages' ids (comma-separated), deleted on the server.
    std::shared_ptr<ISNSOperation> QueueDeleteMessages(int credentialType, int transport,
                                                       const std::string& ids);
    std::shared_ptr<ISNSOperation> QueueGetGameNews(int credentialType);
    std::shared_ptr<ISNSOperation> QueueRegisterPush(int credentialType);
    std::shared_ptr<ISNSOperation> QueueUnregisterPush(int credentialType);
    // A configuration refresh on the configuration queue.
    std::shared_ptr<ISNSOperation> RefreshConfig();
    // Queued only while "onlineParams" is on; dropped otherwise.
    void QueueFeatureSynchronizer(std::shared_ptr<CRMGameFeatureSynchronizer> synchronizer);
    const RemoteConfigHost& RemoteConfig() const { return m_host.features; }
    std::size_t ConfigQueueSize() const { return m_configQueue.size(); }
    std::size_t SynchronizerCount() const { return m_synchronizers.size(); }
    const InitialConfig& GetInitialConfig() const { return m_initialConfig; }
    // A failed or timed-out refresh is queued again after this many game seconds.
    static constexpr std::uint32_t kRefreshRetryInterval = 30;
    void RegisterPush() { QueueRegisterPush(m_credentialType); }
    // The message fetches of the session (none until handlers are set).
    void GetMessages();
    void OnLaunch();

    // Sends one gift (the item template, `amount`) from the player, named
    // `senderName` (the town name the player gave), to `recipient` (a
    // credential text, lower-cased here); `done` runs on a full frame after
    // the server's answer: true when the message was stored. Unsent (no
    // client, an unknown template, the client refused it): false on the
    // next full frame.
    void SendGift(const std::string& senderName, const std::string& recipient, int templateId, int amount,
                  Done done);

    void SetMessageHandlers(SyndraMessageHandlers handlers) { m_handlers = std::move(handlers); }
    const SyndraMessageHandlers& MessageHandlers() const { return m_handlers; }
    // The gift sends' answers by recipient credential.
    std::map<std::string, Callbacks>& GiftCallbacks() { return m_giftCallbacks; }
    // The friend-town fetches' answers by owner credential, and the handlers of what they read.
    std::map<std::string, Callbacks>& FriendTownCallbacks() { return m_friendTownCallbacks; }
    void SetFriendHandlers(SyndraFriendHandlers handlers) { m_friendHandlers = std::move(handlers); }

    // Friend towns and the friend cache. The cache holds, by credential,
    // each friend whose "townInfo" was read (name and level); ClearSession
    // empties it.
    using FriendCache = std::map<std::string, std::shared_ptr<CFriendCacheDataEntity>>;
    const FriendCache& GetFriendCache() const { return m_friendCache; }
    // Reads `id`'s "townData" into `target` (`isDeviceId`: the id is a
    // device's, read as "iphone:" and the id lower-cased); later `onLoaded`
    // once the target is filled, or `onError`. The player's own id calls
    // `onError` at once and queues nothing. False when refused at once.
    bool LoadFriendTown(std::shared_ptr<COSPSaveGameEntity> target, const std::string& id, bool isDeviceId,
                        std::function<void()> onLoaded, std::function<void(const std::string&)> onError);
    // Forgets the target and callbacks of `credential` (an answer still on
    // its way is then dropped).
    void DropFriendTown(const std::string& credential);
    // The credential names the player's own account.
    bool IsOwnUser(const std::string& credential) const;
    // A stored record of `credential`'s account, read under `credentialType`.
    void RequestStoredData(int credentialType, const std::string& credential, const std::string& key);
    void OnFriendTownReceived(zephra::ZephraRequest& request);
    void OnFriendInfoReceived(zephra::ZephraRequest& request);
    // A cached friend drawn with the shared generator; an empty cache gives
    // a new empty entry (not stored).
    std::shared_ptr<CFriendCacheDataEntity> GetRandomFriend();
    // The friends' portraits, by user id (without credential type).
    CPortraitMap& Portraits() { return m_portraits; }
    const SyndraFriendHandlers& FriendHandlers() const { return m_friendHandlers; }

    // The profile push (null without a client); a push that succeeded queues a refresh.
    UserProfileManager* Profiles() const { return m_profiles.get(); }

    // Any thread: `callback(value)` runs on the next full frame.
    void PostResult(Done callback, bool value);
    // Any thread: the completion of a request the manager sent itself.
    static void OnRequestCompleted(zephra::ZephraRequest request, void* manager);
    void AddCompletedRequest(const zephra::ZephraRequest& request);
    // A sent message's answer reaches its gift callbacks.
    void HandleSentMessage(zephra::ZephraRequest& request);

    zephra::Zephra* Client() const { return m_client; }
    bool IsClientInitialized() const;
    const GameSeconds& Clock() const { return m_clock; }
    std::uint32_t Now() const { return m_clock ? m_clock() : 0; }
    const SyndraHost& Host() const { return m_host; }
    std::size_t MainQueueSize() const { return m_mainQueue.size(); }
    std::size_t StorageQueueSize() const { return m_storageQueue.size(); }

private:
    struct Pending {
        bool pending = false;
        std::uint64_t generation = 0;
        std::uint32_t retryWait = 0;  // seconds; 0 while no put failed
        int failures = 0;
        void Mark() {
            pending = true;
            ++generation;
        }
    };
    static void OnClientInitialized(int operation, const std::string& response, int error, void* self);
    void RunPosted();
    void TryStartClient();
    void MakeProfiles();
    void UpdateOperations();
    void RunPeriodicJobs();
    void UpdateConfiguration();
    void UpdateSynchronizers();
    friend int InitRemoteConfig(CSyndraManager& manager);
    void PutTownInfo();
    void PutTownData();
    void GetGameNews();
    void RegisterDevice();
    void HandleCompletedRequests();
    FriendTownLimits FriendLimits() const;
    void Log(const std::string& line) const;
    void LogStartFailure(int result);
    static bool Since(std::uint32_t now, std::uint32_t then, std::uint32_t interval) {
        return now - then > interval;
    }

    zephra::Zephra* m_client;
    SyndraHost m_host;
    GameSeconds m_clock;
    Done m_loginCallback;
    Done m_loginStarted;
    Done m_signInHandler;
    std::map<std::string, Callbacks> m_friendTownCallbacks;
    std::map<std::string, Callbacks> m_giftCallbacks;
    SyndraFriendHandlers m_friendHandlers;
    FriendCache m_friendCache;
    std::map<std::string, std::shared_ptr<COSPSaveGameEntity>> m_friendTargets;
    std::string m_townData;
    std::string m_townName;
    int m_level = 0;
    Pending m_townInfo;
    Pending m_townDataFlag;
    std::uint32_t m_lastTownInfoPut = 0;
    std::uint32_t m_lastTownDataPut = 0;
    std::uint32_t m_lastMessageFetch = 0;
    std::uint32_t m_lastNewsFetch = 0;
    std::uint32_t m_lastInitAttempt = 0;
    std::uint32_t m_lastUnregister = 0;
    int m_failedStarts = 0;
    std::mutex m_postLock;
    std::deque<std::function<void()>> m_posted;
    bool m_threadStarted = false;
    std::deque<std::shared_ptr<ISNSOperation>> m_storageQueue;
    std::deque<std::shared_ptr<ISNSOperation>> m_mainQueue;
    std::deque<std::shared_ptr<ISNSOperation>> m_configQueue;
    std::deque<std::shared_ptr<CRMGameFeatureSynchronizer>> m_synchronizers;
    InitialConfig m_initialConfig;
    bool m_refreshRetry = false;
    std::uint32_t m_refreshFailedAt = 0;
    int m_credentialType = 16;
    std::mutex m_requestLock;
    std::deque<zephra::ZephraRequest> m_completed;
    SyndraMessageHandlers m_handlers;
    // Shared with the client's initialisation callback and the sent gifts'
    // answers, which may come after the manager.
    struct StartLink;
    std::shared_ptr<StartLink> m_startLink;
    std::unique_ptr<UserProfileManager> m_profiles;
    // Last: its loader ends before anything else of the manager goes.
    CPortraitMap m_portraits;
};

}  // namespace game::sns
