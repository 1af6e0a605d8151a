/*
 * Supplies a shared fairy manager that ignores added fairies and inherits the interface's defaults
 * for the rest.
 */
#include "game/contracts/FairyManager.h"

namespace game {

namespace {

class NoFairies : public IFairyManager {
public:
    void AddFairies(int /*n*/, bool /*blond*/) override {}
};

}  // namespace

IFairyManager& NullFairyManager() {
    static NoFairies fairies;
    return fairies;
}

}  // namespace game
