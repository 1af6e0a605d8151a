#pragma once
// What windows and map objects ask of the maps, answered by the maps the
// loadings made: without it every town would count as a sample town and
// its elements would ignore taps.

#include "game/contracts/MapQueries.h"

class GameMapQueries final : public game::IMapQueries {
public:
    bool HasTownMap() const override;
    bool HasWorldGrid() const override;
    int GetVisitMode() const override;
};
