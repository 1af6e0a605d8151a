#include "game/online/friends/FriendsScreens.h"

#include <utility>

#include "game/online/friends/InviteFriendGui.h"
#include "game/online/friends/SelectFriendGui.h"
#include "game/online/friends/SelectGiftGui.h"

namespace game::sns {

std::unique_ptr<ITownWindow> FriendsScreens::MakeInviteWindow(Session& session, InviteFinished finished,
                                                              Closed /*noFriends*/) {
    // The window shows an empty list itself when the network has nobody to invite.
    return std::make_unique<CInviteFriendGui>(session, std::move(finished), std::function<void()>());
}

std::unique_ptr<ITownWindow> FriendsScreens::MakeGiftWindow(Session& /*session*/, bool /*oneFriend*/,
                                                            Closed closed, GiftChosen chosen,
                                                            Closed /*other*/) {
    // The window keeps its other button hidden: `other` is never asked for.
    return std::make_unique<CSelectGiftGui>(m_freeGifts ? m_freeGifts() : CSelectGiftGui::Gifts(),
                                            std::move(closed), std::move(chosen));
}

std::unique_ptr<ITownWindow> FriendsScreens::MakeFriendWindow(Session& session, Closed closed,
                                                              FriendsChosen chosen) {
    return std::make_unique<CSelectFriendGui>(session, std::move(closed), std::move(chosen));
}

}  // namespace game::sns
