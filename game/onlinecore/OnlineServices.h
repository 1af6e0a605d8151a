#pragma once
// What the game object asks of the online game layer: the social manager's
// texts and the social-network manager, the online-services worker and the
// operation queues, the local notifications, the purchase manager, the
// server-reward dispatcher, the update notice and the block warning; the
// online session manager as the session's online manager and server-time
// client, and its snapshot of the own town. The null form stands in until
// that layer exists: it makes, runs and opens nothing and has no manager.

#include <functional>
#include <string>

#include "game/onlinecore/FriendCache.h"
#include "game/onlinecore/OnlineManager.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/onlinecore/ServerTimeClient.h"
#include "game/onlinecore/TownOnline.h"

class COSPSaveGameEntity;

namespace game {

class IOnlineServices {
public:
    virtual ~IOnlineServices() = default;
    // Stores `text` under the social data kind, replacing an earlier one.
    virtual void SetSNSText(int kind, const std::string& text) = 0;
    // Starts the online-services worker unless it was started before.
    virtual void StartOnlineWorker() = 0;
    // Sets the worker's stop flag under its lock and joins it.
    virtual void StopOnlineWorker() = 0;
    // Starts the content-pack worker's job (the pack downloads).
    virtual void StartPackWorker() = 0;

    // The local-notification manager: made unless it exists; started (game
    // time stored, records loaded), saved and refreshed (at resume: what
    // fired while away reported) when it exists.
    virtual void CreateLocalNotificationManager() = 0;
    virtual void StartLocalNotifications() = 0;
    virtual void SaveLocalNotifications() = 0;
    virtual void RefreshLocalNotifications() = 0;
    // Reports what the logged notifications fired and empties the log.
    virtual void ReportFiredNotifications() {}

    // The purchase manager: made unless it exists; updated when it exists.
    virtual void CreatePurchaseManager() = 0;
    virtual void UpdatePurchases() = 0;
    // The purchase manager as the shop and the town screen reach it; the
    // null forms while there is none.
    virtual IPurchaseProducts& PurchaseProducts() { return NullPurchaseProducts(); }
    // Stops and deletes the purchase manager (the game ends).
    virtual void DestroyPurchaseManager() {}
    virtual ITownOnline& TownOnline() { return NullTownOnline(); }

    // The operation queues (CSyndraManager): made unless they exist; run once
    // per update step (`touchWork` false while touches are locked); told the
    // game came back to the foreground.
    virtual void CreateOperationQueues() = 0;
    virtual void RunOperationQueues(bool touchWork) = 0;
    virtual void OnReturnToForeground() = 0;
    // Ends the operation queues (their operations dropped, never called).
    virtual void DestroyOperationQueues() {}
    // What the session asks of the operation queues' manager, for the run:
    // answered offline while there is none.
    virtual IOnlineManager& OnlineManager() { return NullOnlineManager(); }
    virtual IServerTimeClient& ServerTimeClient() { return NullServerTimeClient(); }
    // The friends the manager cached and their portraits; none without it.
    virtual IFriendCache& FriendCache() { return NullFriendCache(); }
    // A new snapshot of the own town for the cloud; `fill` writes the town
    // into the online save entity.
    virtual void UpdateTownSnapshot(const std::function<void(COSPSaveGameEntity& save)>& fill) { (void)fill; }

    // The social-network manager: made unless it exists, updated when it does.
    virtual void CreateSNSManager() = 0;
    virtual bool HasSNSManager() const = 0;
    virtual void UpdateSNS() = 0;
    virtual void DestroySNSManager() = 0;

    // Makes the server-reward event dispatcher unless it exists.
    virtual void CreateServerRewardDispatcher() = 0;
    // The online profile is pushed at the next allowed time (the language changed).
    virtual void ForceProfilePush() {}
    // The update-notification manager builds and saves its notice.
    virtual void BuildUpdateNotice() = 0;
    // Opens the block warning of a player banned from the game; it opens once.
    virtual void ShowBlockWarning() = 0;
};

class NullOnlineServices : public IOnlineServices {
public:
    void SetSNSText(int, const std::string&) override {}
    void StartOnlineWorker() override {}
    void StopOnlineWorker() override {}
    void StartPackWorker() override {}
    void CreateLocalNotificationManager() override {}
    void StartLocalNotifications() override {}
    void SaveLocalNotifications() override {}
    void RefreshLocalNotifications() override {}
    void CreatePurchaseManager() override {}
    void UpdatePurchases() override {}
    void CreateOperationQueues() override {}
    void RunOperationQueues(bool) override {}
    void OnReturnToForeground() override {}
    void CreateSNSManager() override {}
    bool HasSNSManager() const override { return false; }
    void UpdateSNS() override {}
    void DestroySNSManager() override {}
    void CreateServerRewardDispatcher() override {}
    void BuildUpdateNotice() override {}
    void ShowBlockWarning() override {}
};

}  // namespace game
