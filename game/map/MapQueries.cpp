/*
 * Keeps a pointer to the registered maps and answers with a shared constant object while there are
 * none, so the reference is always usable.
 */
#include "game/map/MapQueries.h"

namespace game {

namespace {

class NullMapQueries : public IMapQueries {
public:
    bool HasTownMap() const override { return false; }
    bool HasWorldGrid() const override { return false; }
};

const NullMapQueries g_nullMaps;
const IMapQueries* g_maps = nullptr;

}  // namespace

const IMapQueries& GetMapQueries() {
    return g_maps != nullptr ? *g_maps : g_nullMaps;
}

void SetMapQueries(const IMapQueries* queries) {
    g_maps = queries;
}

}  // namespace game
