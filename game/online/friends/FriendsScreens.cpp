#include "game/online/layer/FriendsScreens.h"

#include <utility>

#include "game/online/layer/InviteFriendGui.h"
#include "game/online/layer/SelectFriendGui.h"
#include "game/online/layer/SelectGiftGui.h"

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
