/*
 * Links the map element kinds into the element factory through one explicit call, by running the
 * registration function of each kind in turn.
 */
#include "game/map/TownElementKinds.h"

#include "game/map/Bakery.h"
#include "game/map/CommunityBuilding.h"
#include "game/map/Creature.h"
#include "game/map/Decoration.h"
#include "game/map/FashionHouse.h"
#include "game/map/House.h"
#include "game/map/JewelTower.h"
#include "game/map/PathElement.h"
#include "game/map/PetBuilding.h"
#include "game/map/SpecialElement.h"
#include "game/map/TimeBasedBuilding.h"
#include "game/map/Treasure.h"
#include "game/map/WildElement.h"
#include "game/map/Wonder.h"
#include "game/map/WorkerBuildingKinds.h"

namespace game {

// The order matters only if two kinds claim the same code, since the first maker stays. Return
// values are dropped, so a repeated run passes silently.
void RegisterTownElementKinds() {
    CHouse::Register();
    CJewelTower::Register();
    CFashionHouse::Register();
    CBakery::Register();
    CCommunityBuilding::Register();
    TimeBasedBuilding::Register();
    RegisterWorkerBuildingKinds();
    CCreature::Register();
    CTreasure::Register();
    CWildElement::Register();
    CSpecialElement::Register();
    CDecoration::Register();
    CWonder::Register();
    CPathElement::Register();
    CPetBuilding::Register();
}

}  // namespace game
