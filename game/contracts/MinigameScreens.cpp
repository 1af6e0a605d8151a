/*
 * Supplies a shared object that refuses the pond; the inherited OpenPondFromShop forwards to the
 * empty OpenPond and so does nothing either.
 */
#include "game/contracts/MinigameScreens.h"

namespace game {

namespace {

class NoMinigameScreens final : public IMinigameScreens {
public:
    bool CanOpenPond() const override { return false; }
    void OpenPond(CWorker&, int, int, int) override {}
};

}  // namespace

IMinigameScreens& NullMinigameScreens() {
    static NoMinigameScreens screens;
    return screens;
}

}  // namespace game
