#pragma once
// What the world map, the connection and the send-gift states ask of the
// online layer's manager: another player's town fetched into an online save
// entity, a gift sent to another player, a random cached friend, the
// random-visit flag the gift tracking reads, the log-in handlers a
// world-map log-in waits with, and the player's public records the online
// session keeps in the cloud storage (the level and the town name, as the
// level-up and town-name screens report them). The session holds the online
// layer's answer; the null form is offline: every fetch and every gift fails
// at once, there is no cached friend, no account and no handler, level or
// town name is kept.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class COSPSaveGameEntity;
class CFriendCacheDataEntity;

namespace game {

class IOnlineManager {
public:
    using Received = std::function<void()>;
    using Failed = std::function<void(const std::string& message)>;
    using LoginHandler = std::function<void(bool succeeded)>;
    using GiftAnswer = std::function<void(bool sent)>;

    virtual ~IOnlineManager() = default;

    // Fetches the town of `friendId` (text as the servers give it; the online
    // layer encodes it in its requests) into `save`; later, from the frame,
    // `onReceived` runs once `save` is filled or `onFailed` runs, never both.
    // A fetch the manager refuses (the player's own id, no connection) fails
    // before this returns. Answers a ticket for CancelFriendSave.
    virtual int RequestFriendSave(std::shared_ptr<COSPSaveGameEntity> save, const std::string& friendId,
                                  bool dream, Received onReceived, Failed onFailed) = 0;
    // Neither callback of the ticket runs after this; an unknown or answered
    // ticket is ignored.
    virtual void CancelFriendSave(int ticket) = 0;

    // Sends a gift message (the gift's template, `value`) from `senderName`
    // to `recipient` (a credential type name, ":", the friend's id: text the
    // online layer encodes); `onAnswer` runs once, with true when the
    // message was delivered, at once or later from the frame.
    virtual void SendGift(const std::string& senderName, const std::string& recipient, int giftTemplateId,
                          int value, GiftAnswer onAnswer) = 0;

    // Every cached friend equally likely; null when the cache is empty.
    virtual std::shared_ptr<CFriendCacheDataEntity> GetRandomCachedFriend() = 0;
    virtual void SetRandomFriendVisit(bool random) = 0;
    virtual bool IsRandomFriendVisit() const = 0;

    // The account still signs in with the anonymous device credential.
    virtual bool IsAnonymous() const = 0;
    // The social log-in's completion and the operation-finished handler;
    // an empty handler clears one.
    virtual void SetSignInHandler(LoginHandler handler) = 0;
    virtual void SetOperationFinishedHandler(LoginHandler handler) = 0;

    // The player's level, as the level-up announces it (a 16-bit value).
    virtual void SetLevel(std::int16_t level) = 0;
    // The town's name, as the name entry accepted it.
    virtual void SetTownName(const std::string& name) = 0;
};

// The null form.
IOnlineManager& NullOnlineManager();

}  // namespace game
