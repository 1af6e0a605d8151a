/*
 * Supplies a shared scene whose loading fails: IsShown stays false after Show, and animation and
 * toy requests fail as they do without a pet actor.
 */
#include "game/contracts/PetScene.h"

namespace game {

namespace {

class NoPetScene : public IPetScene {
public:
    bool Show(const std::string& /*fileName*/) override { return false; }
    // Holds nothing to unload, so calling it twice or without a successful Show is harmless.
    void Hide() override {}
    bool IsShown() const override { return false; }
    void Render() override {}
    bool PlayPetAnimation(const std::string&, int, bool) override { return false; }
    bool GivePetToy(const std::string&, const std::string&) override { return false; }
    void TakePetToy() override {}
};

}  // namespace

IPetScene& NullPetScene() {
    static NoPetScene scene;
    return scene;
}

}  // namespace game
