/*
 * Holds one unowned progress pointer; the getter falls back to g_null while that pointer is null.
 */
#include "game/player/TownProgress.h"

namespace game {

namespace {

NullTownProgress g_null;
ITownProgress* g_progress = nullptr;

}  // namespace

ITownProgress& GetTownProgress() {
    return g_progress != nullptr ? *g_progress : g_null;
}

void SetTownProgress(ITownProgress* progress) {
    g_progress = progress;
}

}  // namespace game
