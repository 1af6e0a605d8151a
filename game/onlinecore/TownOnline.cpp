/*
 * Supplies an online layer that ignores what it is told and finds no friend, leaving the caller's
 * friendId unchanged.
 */
#include "game/onlinecore/TownOnline.h"

namespace game {

namespace {

class NoOnline : public ITownOnline {
public:
    void SetPurchaseLocation(int) override {}
    void RefreshUpdateNotifications() override {}
    bool GetRandomCachedFriend(std::string&) override { return false; }
};

}  // namespace

ITownOnline& NullTownOnline() {
    static NoOnline online;
    return online;
}

}  // namespace game
