#include "game/states/TownNeighbours.h"

#include "game/contracts/TownNeighbours.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_DefaultToolState.h"

namespace game {

namespace {

// The idle tool and the shop are the town's own; the other states have no
// maker yet.
class OwnTownStateMakers : public NoTownStateMakers {
public:
    GameState* MakeDefaultTool() override { return new GS_DefaultToolState(); }
    GameState* MakeShop(int origin) override { return new GS_BuyElementState(0, 0, 0, origin, 0, false); }
};

}  // namespace

ITownStateMakers& TownOwnStateMakers() {
    static OwnTownStateMakers makers;
    return makers;
}

}  // namespace game
