/*
 * Hands out one shared, constant answer without maps. GetVisitMode is not overridden, so it gives
 * the base's 2.
 */
#include "game/contracts/MapQueries.h"

namespace game {

namespace {

class NoMaps : public IMapQueries {
public:
    bool HasTownMap() const override { return false; }
    bool HasWorldGrid() const override { return false; }
};

}  // namespace

const IMapQueries& NullMapQueries() {
    static const NoMaps maps;
    return maps;
}

}  // namespace game
