#pragma once
// OnlineServices: the online layer's answer to what the game object asks of
// it (game::IOnlineServices). It keeps the log of the local notifications
// the game scheduled (in the user folder) and, over the program's social
// library, makes, runs and ends the social-network manager; SocialNetworks()
// is the manager as the windows reach it. Without a library (null) there is
// no manager. The operation queues are the online session manager
// (CSyndraManager) over the program's online client (none: it answers
// offline); a network's user id logs its account in, its logout ends the
// session. Given a purchase store and the game's purchase host, it makes
// the purchase manager (its worker started) and runs its frames; the manager
// is then the shop's purchase products and the town's purchase location.
// The session manager's friend cache is the session's friend cache and the
// town's random friend.
// The other requests keep the null form's answers until their
// parts of the layer exist. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/online/OnlineServices.h"
#include "game/online/layer/InAppPurchaseMgr.h"
#include "game/online/layer/SNSManager.h"
#include "game/online/layer/SocialNetworksAnswer.h"
#include "game/online/layer/SyndraAnswers.h"

namespace sociallib {
class ClientSNSInterface;
}

namespace zephra {
class Zephra;
}

namespace game {
class GameClock;
}

namespace game::sns {

class CSyndraManager;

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
    void RefreshLocalNotifications() override;

    // Before CreateOperationQueues.
    void SetSyndraProgram(SyndraProgram program) { m_program = std::move(program); }
    void CreateOperationQueues() override;
    void RunOperationQueues(bool touchWork) override;
    void OnReturnToForeground() override;
    void DestroyOperationQueues() override;
    void StartOnlineWorker() override;
    void StopOnlineWorker() override;
    IOnlineManager& OnlineManager() override { return m_answers; }
    IServerTimeClient& ServerTimeClient() override { return m_answers; }
    IFriendCache& FriendCache() override { return m_answers; }
    void UpdateTownSnapshot(const std::function<void(COSPSaveGameEntity& save)>& fill) override;
    CSyndraManager* Syndra() const { return m_syndra.get(); }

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
    class PurchaseTown;
    std::unique_ptr<PurchaseTown> m_purchaseTown;
    SyndraProgram m_program;
    SyndraAnswers m_answers;
    std::unique_ptr<CSyndraManager> m_syndra;
};

}  // namespace game::sns
