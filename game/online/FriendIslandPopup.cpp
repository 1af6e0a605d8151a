/*
 * Routes popup requests to one registered maker, which must outlive its registration, or to the
 * null maker when none is set.
 */
#include "game/online/FriendIslandPopup.h"

namespace game {

namespace {

NullFriendIslandPopupMaker g_null;
IFriendIslandPopupMaker* g_maker = nullptr;

}  // namespace

IFriendIslandPopupMaker& GetFriendIslandPopupMaker() {
    return g_maker != nullptr ? *g_maker : g_null;
}

void SetFriendIslandPopupMaker(IFriendIslandPopupMaker* maker) {
    g_maker = maker;
}

}  // namespace game
