#pragma once
// The inventory window a program run shows: the one of the inventory state
// over the own town, or null while there is none.

#include "game/application/Game.h"
#include "game/states/GS_Inventory.h"
#include "game/states/GS_Shire.h"
#include "game/states/InventoryGui.h"

namespace larktest {

inline game::CInventoryGui* ShownInventory(Game& game) {
    auto* town = dynamic_cast<game::GS_Shire*>(game.GetCurrentState());
    auto* inventory =
        town != nullptr ? dynamic_cast<game::GS_Inventory*>(town->GetCurrentSubState()) : nullptr;
    return inventory != nullptr ? dynamic_cast<game::CInventoryGui*>(inventory->GetWindow()) : nullptr;
}

}  // namespace larktest
