/*
 * A single stateless object, created on first use, refuses the shop with false and drops tracking
 * events along with their values.
 */
#include "game/contracts/PopupServices.h"

namespace game {

namespace {

class NoCurrentState : public IPopupServices {
public:
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int, const std::vector<std::int64_t>&) override {}
};

}  // namespace

IPopupServices& NullPopupServices() {
    static NoCurrentState services;
    return services;
}

}  // namespace game
