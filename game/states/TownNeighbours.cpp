/*
 * Makes the town's neighbouring states, a new object on each call, and hands out their maker as
 * one shared object.
 */
#include "game/states/TownNeighbours.h"

#include "game/contracts/TownNeighbours.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Connection.h"
#include "game/states/GS_DefaultToolState.h"
#include "game/states/GS_EnterName.h"
#include "game/states/GS_Inventory.h"

namespace game {

namespace {

// The idle tool, the shop, the name entry, the inventory and the
// connection are the town's own.
class OwnTownStateMakers : public NoTownStateMakers {
public:
    GameState* MakeDefaultTool() override { return new GS_DefaultToolState(); }
    // The caller chooses only the origin and the category; the state's other arguments are fixed
    // here.
    GameState* MakeShop(int origin, int category) override {
        return new GS_BuyElementState(0, category, 0, origin, 0, false);
    }
    GameState* MakeEnterName(const std::string& defaultName) override {
        return new GS_EnterName(defaultName);
    }
    GameState* MakeInventory(int tab) override { return new GS_Inventory(0, tab); }
    GameState* MakeConnection(const std::string& friendId) override {
        return new GS_Connection(friendId, false);
    }
};

}  // namespace

ITownStateMakers& TownOwnStateMakers() {
    // Built on the first call and shared by the later ones, so callers may keep the reference
    // while the program runs.
    static OwnTownStateMakers makers;
    return makers;
}

}  // namespace game
