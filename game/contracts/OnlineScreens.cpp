/*
 * Defines the refusing answers of a base class whose methods a derived class can override one by
 * one, and shares one plain instance of it.
 */
#include "game/contracts/OnlineScreens.h"

namespace game {

// Both callbacks are dropped uncalled, so the null result is the caller's one sign that no window
// will come.
std::unique_ptr<ITownWindow> NoOnlineScreens::MakeInviteWindow(Session&, InviteFinished, Closed) {
    return nullptr;
}

std::unique_ptr<ITownWindow> NoOnlineScreens::MakeGiftWindow(Session&, bool, Closed, GiftChosen, Closed) {
    return nullptr;
}

std::unique_ptr<ITownWindow> NoOnlineScreens::MakeFriendWindow(Session&, Closed, FriendsChosen) {
    return nullptr;
}

bool NoOnlineScreens::OpenSendGift(Session&, const std::string&) {
    return false;
}

IOnlineScreens& NullOnlineScreens() {
    static NoOnlineScreens screens;
    return screens;
}

}  // namespace game
