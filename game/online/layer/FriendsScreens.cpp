#include "game/online/layer/FriendsScreens.h"

#include <utility>

#include "game/online/layer/InviteFriendGui.h"

namespace game::sns {

std::unique_ptr<ITownWindow> FriendsScreens::MakeInviteWindow(Session& session, InviteFinished finished,
                                                              Closed /*noFriends*/) {
    // The window shows an empty list itself when the network has nobody to invite.
    return std::make_unique<CInviteFriendGui>(session, std::move(finished), std::function<void()>());
}

}  // namespace game::sns
