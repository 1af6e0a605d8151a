#pragma once
// OnlineServices: the online layer's answer to what the game object asks of
// it (game::IOnlineServices). It keeps the log of the local notifications
// the game scheduled (in the user folder) and, over the program's social
// library, makes, runs and ends the social-network manager; SocialNetworks()
// is the manager as the windows reach it. Without a library (null) there is
// no manager. The operation queues are the online session manager
// (CSyndraManager) over the program's online client (none: it answers
// offline); a network's user id logs its account in, its logout ends the
// session; the fetched messages and news go to SyndraMessages. Given a purchase store and the game's purchase
// host, it makes the purchase manager (its worker started) and runs its frames; the manager is then the
// shop's purchase products and the town's purchase location. The session manager's friend cache is the
// session's friend cache and the town's random friend. The other requests keep the null form's answers
// until their parts of the layer exist. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/online/notices/UpdateNotificationsManager.h"
#include "game/online/purchases/InAppPurchaseMgr.h"
#include "game/online/remote/CrmActionListener.h"
#include "game/online/session/SyndraAnswers.h"
#include "game/online/social/SNSManager.h"
#include "game/online/social/SocialNetworksAnswer.h"
#include "game/onlinecore/LocalPNManager.h"
#include "game/onlinecore/OnlineServices.h"

namespace sociallib {
class ClientSNSInterface;
}

namespace zephra {
class Zephra;
}

namespace oi {
class OfflineStore;
}

namespace game {
class GameClock;
}

namespace ovwebtools {
class RequestsInFlight;
}

namespace game::sns {

class CSyndraManager;
class SyndraMessages;

// What the program gives the online session manager beside the game.
struct SyndraProgram {
    // The online client (outlives the layer); null: offline.
    zephra::Zephra* client = nullptr;
    std::function<bool()> reachable;
    std::function<std::string()> pushToken;
    // The child-protection state limits the player; unset: never.
    std::function<bool()> coppaLimited;
    // The external quest manager exists; unset: never.
    std::function<bool()> hasExternalQuests;
    // After each start of the client that succeeded.
    std::function<void()> clientStarted;
    std::function<void(const std::string& line)> log;
    std::function<std::string(int result)> describeStartFailure;
    // What the fetched messages and news need (SyndraMessagesHost): the
    // customer-care sender of the online settings, the free gifts' item
    // templates, the downloaded quests' feed reader.
    std::string customerCareSender;
    std::function<std::vector<int>()> freeGiftTemplates;
    std::function<void(const std::string& xml)> readFeed;
    // The program's count of outstanding requests the friends' portrait
    // downloads hold tickets of; null: none counted.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
};

class OnlineServices : public NullOnlineServices {
public:
    OnlineServices(const GameClock& clock, sociallib::ClientSNSInterface* library = nullptr,
                   SNSManager::Host host = {});
    ~OnlineServices() override;

    void SetSNSText(int kind, const std::string& text) override;

    void CreateLocalNotificationManager() override;
    void StartLocalNotifications() override;
    void SaveLocalNotifications() override;
    // At resume: the stored log reloaded and what fired while away reported.
    void RefreshLocalNotifications() override;
    void ReportFiredNotifications() override;
    // What the fired notifications' report asks of the game; unset: nothing
    // counts, nothing is sent.
    void SetFiredReporter(CLocalPNManager::Reporter reporter) { m_firedReporter = std::move(reporter); }

    // Before CreateOperationQueues.
    void SetSyndraProgram(SyndraProgram program) { m_program = std::move(program); }
    // Before CreateOperationQueues: the shipped initial configuration as the
    // game read it (deciphered and sealed) and the game's offline catalogue;
    // they outlive the queues.
    void SetInitialConfig(const std::string* text, const std::string* sealed, oi::OfflineStore* store) {
        m_initialText = text;
        m_initialSealed = sealed;
        m_offlineStore = store;
    }
    void CreateOperationQueues() override;
    void RunOperationQueues(bool touchWork) override;
    void OnReturnToForeground() override;
    void DestroyOperationQueues() override;
    void StartOnlineWorker() override;
    void StopOnlineWorker() override;
    // The content-pack worker's job on the engine's worker thread.
    void StartPackWorker() override;
    IOnlineManager& OnlineManager() override { return m_answers; }
    IServerTimeClient& ServerTimeClient() override { return m_answers; }
    IFriendCache& FriendCache() override { return m_answers; }
    void UpdateTownSnapshot(const std::function<void(COSPSaveGameEntity& save)>& fill) override;
    void ForceProfilePush() override;
    // What the server rewards and marketing links reach of the game (unset
    // members: the player's and the shop's); before
    // CreateServerRewardDispatcher, which registers the process's listener.
    void SetRewardHost(CrmRewardHost host) { m_rewardHost = std::move(host); }
    void CreateServerRewardDispatcher() override;
    CSyndraManager* Syndra() const { return m_syndra.get(); }

    // What the update notices ask of the game; members left unset are the
    // layer's own answers (the game clock, the game configuration, the
    // player, the text tables, the native alerts, the block file in the user
    // folder).
    void SetUpdateNoticeHost(CUpdateNotificationsManager::Host host) { m_noticeHost = std::move(host); }
    // The pending check: Load, CheckForUpdate and Save.
    void BuildUpdateNotice() override;
    // The town's rate prompt once the check found it due, then Save.
    void RefreshUpdateNotifications();
    CUpdateNotificationsManager* UpdateNotices() const { return m_notices.get(); }

    // The total block warning.
    void ShowBlockWarning() override;
    void CreateSNSManager() override;
    bool HasSNSManager() const override { return m_manager != nullptr; }
    // The shares other threads asked for, then one step of the manager.
    void UpdateSNS() override;
    void DestroySNSManager() override;

    // The store front and online services the purchase manager uses (they
    // outlive this), and creation settings of the store the program adds.
    void SetPurchaseStore(IPurchaseStore* store, IPurchaseOnline* online,
                          std::map<std::string, std::string> storeSettings = {});
    // The game's side of purchases, asked for when the manager is made.
    void SetPurchaseHost(std::function<PurchaseHost()> makeHost) { m_makePurchaseHost = std::move(makeHost); }
    void CreatePurchaseManager() override;
    void UpdatePurchases() override;
    void DestroyPurchaseManager() override;
    // The first half of its destruction: the manager's worker is woken to
    // end; DestroyPurchaseManager joins it.
    void RequestPurchaseManagerStop();
    IPurchaseProducts& PurchaseProducts() override;
    ITownOnline& TownOnline() override;
    InAppPurchaseMgr* PurchaseManager() const { return m_purchases.get(); }

    ISocialNetworks& SocialNetworks() { return m_networks; }
    SNSManager* Manager() const { return m_manager.get(); }

private:
    const GameClock& m_clock;
    sociallib::ClientSNSInterface* m_library;
    SNSManager::Host m_host;
    std::map<int, std::string> m_texts;
    SocialNetworksAnswer m_networks;
    std::unique_ptr<SNSManager> m_manager;
    IPurchaseStore* m_purchaseStore = nullptr;
    IPurchaseOnline* m_purchaseOnline = nullptr;
    std::map<std::string, std::string> m_storeSettings;
    std::function<PurchaseHost()> m_makePurchaseHost;
    std::unique_ptr<InAppPurchaseMgr> m_purchases;
    class Town;
    std::unique_ptr<Town> m_town;
    CLocalPNManager::Reporter m_firedReporter;
    CUpdateNotificationsManager::Host m_noticeHost;
    std::unique_ptr<CUpdateNotificationsManager> m_notices;
    SyndraProgram m_program;
    // The configuration service's purchase store: the process's store front.
    class ConfigStore;
    std::unique_ptr<ConfigStore> m_configStore;
    const std::string* m_initialText = nullptr;
    const std::string* m_initialSealed = nullptr;
    oi::OfflineStore* m_offlineStore = nullptr;
    SyndraAnswers m_answers;
    std::unique_ptr<SyndraMessages> m_messages;
    std::unique_ptr<CSyndraManager> m_syndra;
    CrmRewardHost m_rewardHost;
    CCrmActionListener* m_rewards = nullptr;
};

}  // namespace game::sns
