/*
 * Hands out one shared maker whose answer is null for every worker type, so callers must check the
 * result before using it.
 */
#include "game/contracts/HomeWorkers.h"

namespace game {

namespace {

class NoResidents : public IHomeWorkers {
public:
    CWorker* CreateHomeWorker(int /*workerType*/, const CMapElement& /*home*/) override { return nullptr; }
};

}  // namespace

IHomeWorkers& NullHomeWorkers() {
    static NoResidents workers;
    return workers;
}

}  // namespace game
