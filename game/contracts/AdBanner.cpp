/*
 * Supplies a shared banner object that overrides just the pure methods; showing and querying fall
 * back on the interface's defaults.
 */
#include "game/contracts/AdBanner.h"

namespace game {

namespace {

class NoBanner : public IAdBanner {
public:
    void HideBanner() override {}
    void Update() override {}
};

}  // namespace

IAdBanner& NullAdBanner() {
    static NoBanner banner;
    return banner;
}

}  // namespace game
