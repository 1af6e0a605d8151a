#pragma once
// The online session manager as the game's session reaches it, for the
// whole run: its account state and sign-in handler (IOnlineManager), the
// online client's server time (IServerTimeClient), and the player's
// records the level-up and town-name screens report (IOnlineManager).
// Friend towns are fetched through the manager, each behind a ticket; the
// cached friends are its friend cache; a gift is sent by the manager.
// Without a manager (before the start-up made it, after the teardown) every
// answer is the offline one.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/onlinecore/FriendCache.h"
#include "game/onlinecore/OnlineManager.h"
#include "game/onlinecore/ServerTimeClient.h"

namespace game::sns {

class CSyndraManager;

class SyndraAnswers : public IOnlineManager, public IServerTimeClient, public IFriendCache {
public:
    SyndraAnswers();
    // Server-time answers still on their way reach nobody from now on.
    ~SyndraAnswers() override;
    // The manager answered from now on; null: none, and a server-time
    // answer still on its way reaches nobody (the game that asked is gone).
    void Use(CSyndraManager* manager);

    int RequestFriendSave(std::shared_ptr<COSPSaveGameEntity> save, const std::string& friendId, bool dream,
                          Received onReceived, Failed onFailed) override;
    void CancelFriendSave(int ticket) override;
    void SendGift(const std::string& senderName, const std::string& recipient, int giftTemplateId, int value,
                  GiftAnswer onAnswer) override;
    std::shared_ptr<CFriendCacheDataEntity> GetRandomCachedFriend() override;
    void SetRandomFriendVisit(bool random) override;
    bool IsRandomFriendVisit() const override;
    bool IsAnonymous() const override;
    void SetSignInHandler(LoginHandler handler) override;
    void SetOperationFinishedHandler(LoginHandler handler) override;
    // The level-up's announcement: the same record as the level reported below.
    void SetLevel(std::int16_t level) override;
    void SetTownName(const std::string& name) override;

    bool IsInitialized() const override;
    int RequestServerTime(std::atomic<int32_t>& slot, std::function<void()> done) override;

    void SetLevel(int level);

    // The manager's friend cache and its friends' portraits (none without a manager).
    const Friends& GetFriends() const override;
    SpritePlayer* GetLoadedPortrait(const std::string& userId) override;
    void RequestPictures(const std::map<std::string, SocialUserData>& users) override;
    bool GetDownloadedUser(const std::string& userId, SocialUserData& user) override;

    // What a server-time answer holds of its asker; closed when the manager goes.
    struct TimeLink;

private:
    void CloseTimeLink();

    struct FriendFetch {
        std::string credential;
        std::shared_ptr<bool> live;
    };

    CSyndraManager* m_manager = nullptr;
    std::shared_ptr<TimeLink> m_timeLink;
    std::map<int, FriendFetch> m_fetches;
    int m_lastTicket = 0;
    LoginHandler m_operationFinished;
    Friends m_noFriends;
};

}  // namespace game::sns
