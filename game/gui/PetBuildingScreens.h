#pragma once
// CPetBuildingScreens: the windows' answer to what a pet building asks of
// them (contracts/PetBuildingScreens.h): its upgrade window on the stack,
// which the stack deletes whenever it leaves. The game's session holds one.
// Main thread only.

#include "game/contracts/PetBuildingScreens.h"

namespace game {

class CPetBuildingScreens : public IPetBuildingScreens {
public:
    void OpenUpgradeWindow(CPetBuilding& building) override;
};

}  // namespace game
