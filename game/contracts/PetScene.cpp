#include "game/contracts/PetScene.h"

namespace game {

namespace {

class NoPetScene : public IPetScene {
public:
    bool Show(const std::string& /*fileName*/) override { return false; }
    void Hide() override {}
    bool IsShown() const override { return false; }
    void Render() override {}
};

}  // namespace

IPetScene& NullPetScene() {
    static NoPetScene scene;
    return scene;
}

}  // namespace game
