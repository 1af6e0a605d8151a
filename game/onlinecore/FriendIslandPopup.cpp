/*
 * Callers share one static maker that answers null, so the result of MakePopup needs a check.
 */
#include "game/onlinecore/FriendIslandPopup.h"

namespace game {

namespace {

class NoPopups : public IFriendIslandPopupMaker {
public:
    std::unique_ptr<IFriendIslandPopup> MakePopup() override { return nullptr; }
};

}  // namespace

IFriendIslandPopupMaker& NullFriendIslandPopupMaker() {
    static NoPopups maker;
    return maker;
}

}  // namespace game
