/*
 * Supplies a shared object whose per-frame call does nothing, so the caller needs no null check.
 */
#include "game/contracts/PendingTownPopups.h"

namespace game {

namespace {

class NoPopups : public IPendingTownPopups {
public:
    void ShowPendingTownPopups() override {}
};

}  // namespace

IPendingTownPopups& NullPendingTownPopups() {
    static NoPopups popups;
    return popups;
}

}  // namespace game
