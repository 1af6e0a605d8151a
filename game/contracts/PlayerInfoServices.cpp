#include "game/contracts/PlayerInfoServices.h"

namespace game {

namespace {

class NoStates : public IPlayerInfoServices {
public:
    bool IsMapInputActive() const override { return false; }
    void OpenShop(int, int, bool) override {}
    void OpenAvatarInventory() override {}
    void OpenTownNameEntry(const std::string&) override {}
};

}  // namespace

IPlayerInfoServices& NullPlayerInfoServices() {
    static NoStates services;
    return services;
}

}  // namespace game
