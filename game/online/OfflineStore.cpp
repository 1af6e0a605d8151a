/*
 * Holds one unowned store pointer; callers must handle null while none is set.
 */
#include "game/online/OfflineStore.h"

namespace game {

namespace {
IOfflineStore* g_store = nullptr;
}  // namespace

IOfflineStore* GetOfflineStore() {
    return g_store;
}

void SetOfflineStore(IOfflineStore* store) {
    g_store = store;
}

}  // namespace game
