/*
 * Provides a shared screen maker without screens. The HUD is a real object the caller owns, with a
 * null window, while the invite state is a plain null to check before pushing.
 */
#include "game/contracts/WorldScreens.h"

namespace game {

namespace {

class NoHudWindow : public ITownWindow {
public:
    CGui* GetWindow() override { return nullptr; }
};

class NoWorldScreens : public IWorldScreens {
public:
    std::unique_ptr<ITownWindow> MakeWorldHud(Session&, WorldHudActions) override {
        return std::make_unique<NoHudWindow>();
    }
    GameState* MakeInviteFriends() override { return nullptr; }
};

}  // namespace

IWorldScreens& NullWorldScreens() {
    static NoWorldScreens screens;
    return screens;
}

}  // namespace game
