/*
 * Answers the shop's host calls with one shared, stateless object that reports the network as
 * unreachable.
 */
#include "game/contracts/ShopHost.h"

namespace game {

namespace {

class NoShopHost : public IShopHost {
public:
    bool IsNetworkReachable() const override { return false; }
    void SaveGame() override {}
};

}  // namespace

IShopHost& NullShopHost() {
    static NoShopHost host;
    return host;
}

}  // namespace game
