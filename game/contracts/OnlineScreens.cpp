#include "game/contracts/OnlineScreens.h"

namespace game {

namespace {

class NoOnlineScreens : public IOnlineScreens {
public:
    std::unique_ptr<ITownWindow> MakeInviteWindow(Session&, InviteFinished, Closed) override {
        return nullptr;
    }
    std::unique_ptr<ITownWindow> MakeGiftWindow(Session&, bool, Closed, GiftChosen, Closed) override {
        return nullptr;
    }
    std::unique_ptr<ITownWindow> MakeFriendWindow(Session&, Closed, FriendsChosen) override {
        return nullptr;
    }
    bool OpenSendGift(Session&, const std::string&) override { return false; }
};

}  // namespace

IOnlineScreens& NullOnlineScreens() {
    static NoOnlineScreens screens;
    return screens;
}

}  // namespace game
