#pragma once
// FriendsScreens: the online layer's answer to the friends and gifting
// screens. The invite window is the layer's CInviteFriendGui; the gift and
// friend choice windows and the send-gift state stay those of `others` until
// the layer has its own. Main thread only.

#include <memory>
#include <string>

#include "game/contracts/OnlineScreens.h"

namespace game::sns {

class FriendsScreens final : public IOnlineScreens {
public:
    explicit FriendsScreens(IOnlineScreens& others) : m_others(others) {}

    std::unique_ptr<ITownWindow> MakeInviteWindow(Session& session, InviteFinished finished,
                                                  Closed noFriends) override;
    std::unique_ptr<ITownWindow> MakeGiftWindow(Session& session, bool oneFriend, Closed closed,
                                                GiftChosen chosen, Closed other) override {
        return m_others.MakeGiftWindow(session, oneFriend, std::move(closed), std::move(chosen),
                                       std::move(other));
    }
    std::unique_ptr<ITownWindow> MakeFriendWindow(Session& session, Closed closed,
                                                  FriendsChosen chosen) override {
        return m_others.MakeFriendWindow(session, std::move(closed), std::move(chosen));
    }
    bool OpenSendGift(Session& session, const std::string& friendId) override {
        return m_others.OpenSendGift(session, friendId);
    }

private:
    IOnlineScreens& m_others;
};

}  // namespace game::sns
