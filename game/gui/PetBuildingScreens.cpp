#include "game/gui/PetBuildingScreens.h"

#include "game/gui/GUIStack.h"
#include "game/gui/PetUpgradeGui.h"

namespace game {

void CPetBuildingScreens::OpenUpgradeWindow(CPetBuilding& building) {
    auto* window = new CPetUpgradeGui(building);
    // Nobody else keeps it: it goes whenever it leaves the stack.
    window->SetOwnership(WindowOwnership::kStack);
    GUIStack::GetInstance()->AddGui(window);
}

}  // namespace game
