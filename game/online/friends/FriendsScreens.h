#pragma once
// FriendsScreens: the online layer's answer to the friends and gifting
// screens. The invite window is the layer's CInviteFriendGui, the gift
// choice its CSelectGiftGui over the free gifts `freeGifts` gives (asked at
// each window), the friend choice its CSelectFriendGui; the send-gift state
// stays that of `others`. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/OnlineScreens.h"

class CFreeGiftEntity;

namespace game::sns {

class FriendsScreens final : public IOnlineScreens {
public:
    using FreeGifts = std::function<std::vector<std::shared_ptr<CFreeGiftEntity>>()>;

    explicit FriendsScreens(IOnlineScreens& others, FreeGifts freeGifts = {})
        : m_others(others), m_freeGifts(std::move(freeGifts)) {}

    std::unique_ptr<ITownWindow> MakeInviteWindow(Session& session, InviteFinished finished,
                                                  Closed noFriends) override;
    std::unique_ptr<ITownWindow> MakeGiftWindow(Session& session, bool oneFriend, Closed closed,
                                                GiftChosen chosen, Closed other) override;
    std::unique_ptr<ITownWindow> MakeFriendWindow(Session& session, Closed closed,
                                                  FriendsChosen chosen) override;
    bool OpenSendGift(Session& session, const std::string& friendId) override {
        return m_others.OpenSendGift(session, friendId);
    }

private:
    IOnlineScreens& m_others;
    FreeGifts m_freeGifts;
};

}  // namespace game::sns
