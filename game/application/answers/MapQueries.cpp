/*
 * Looks the map singletons up on each call and keeps no pointer, so the answers follow the maps as
 * they come and go; without a town map the visit mode is 2.
 */
#include "game/application/answers/MapQueries.h"

#include "game/map/GameMap.h"
#include "game/world/WorldGrid.h"

bool GameMapQueries::HasTownMap() const {
    return game::CGameMap::HasInstance();
}

bool GameMapQueries::HasWorldGrid() const {
    return game::CWorldGrid::HasInstance();
}

int GameMapQueries::GetVisitMode() const {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    return map != nullptr ? map->GetVisitMode() : 2;
}
