/*
 * Answers each request at once with its offline result, through one static object without state.
 * Nothing is ever pending, so cancelling has nothing to do.
 */
#include "game/onlinecore/OnlineManager.h"

namespace game {

namespace {

class Offline : public IOnlineManager {
public:
    int RequestFriendSave(std::shared_ptr<COSPSaveGameEntity>, const std::string&, bool, Received,
                          Failed onFailed) override {
        // Runs before the ticket is returned, so the caller must be ready for the failure during
        // the call; the 0 it then receives belongs to a fetch already answered.
        if (onFailed) onFailed(std::string());
        return 0;
    }
    void CancelFriendSave(int) override {}
    void SendGift(const std::string&, const std::string&, int, int, GiftAnswer onAnswer) override {
        if (onAnswer) onAnswer(false);
    }
    std::shared_ptr<CFriendCacheDataEntity> GetRandomCachedFriend() override { return nullptr; }
    void SetRandomFriendVisit(bool) override {}
    bool IsRandomFriendVisit() const override { return false; }
    bool IsAnonymous() const override { return false; }
    void SetSignInHandler(LoginHandler) override {}
    void SetOperationFinishedHandler(LoginHandler) override {}
    void SetLevel(std::int16_t) override {}
    void SetTownName(const std::string&) override {}
};

}  // namespace

IOnlineManager& NullOnlineManager() {
    static Offline manager;
    return manager;
}

}  // namespace game
