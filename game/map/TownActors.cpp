/*
 * Holds the current town actors as an unowned pointer and answers with a shared null object while
 * it is unset.
 */
#include "game/map/TownActors.h"

#include "game/map/Worker.h"

namespace game {

namespace {

NullTownActors g_null;
ITownActors* g_actors = nullptr;

}  // namespace

ITownActors& GetTownActors() {
    return g_actors != nullptr ? *g_actors : g_null;
}

void SetTownActors(ITownActors* actors) {
    g_actors = actors;
}

}  // namespace game
