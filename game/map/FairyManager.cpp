/*
 * Holds a pointer to the registered fairy manager and falls back to one that ignores every count,
 * so callers need no null check.
 */
#include "game/map/FairyManager.h"

namespace game {

namespace {

class NullFairyManager : public IFairyManager {
public:
    void AddFairies(int /*n*/, bool /*blond*/) override {}
};

NullFairyManager g_nullFairies;
IFairyManager* g_fairies = nullptr;

}  // namespace

IFairyManager& GetFairyManager() {
    return g_fairies != nullptr ? *g_fairies : g_nullFairies;
}

void SetFairyManager(IFairyManager* fairies) {
    g_fairies = fairies;
}

}  // namespace game
