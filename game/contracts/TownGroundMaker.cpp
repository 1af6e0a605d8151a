/*
 * Supplies a terrain maker that leaves the caller's pointer alone.
 */
#include "game/contracts/TownGroundMaker.h"

namespace game {

namespace {

class NoGround : public ITownGroundMaker {
public:
    // An empty `terrain` stays empty, and one already set keeps its object.
    void Make(const std::string& /*tileMapName*/, std::unique_ptr<ITownGround>& /*terrain*/) override {}
};

}  // namespace

ITownGroundMaker& NullTownGroundMaker() {
    static NoGround ground;
    return ground;
}

}  // namespace game
