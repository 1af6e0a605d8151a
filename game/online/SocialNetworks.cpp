#include "game/online/SocialNetworks.h"

namespace game {

namespace {

class NoNetworks : public ISocialNetworks {
public:
    bool IsSupported(int) const override { return false; }
    bool IsLoggedIn(int) const override { return false; }
    bool Login(int) override { return false; }
    void ShareTemplate(int, int) override {}
    void ShareCustom(int, const std::array<std::string, 5>&, int) override {}
};

}  // namespace

ISocialNetworks& NullSocialNetworks() {
    static NoNetworks networks;
    return networks;
}

}  // namespace game
