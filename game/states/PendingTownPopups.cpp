/*
 * Keeps one shared pointer to whoever answers for the popups, with a do-nothing object standing in
 * while none is registered.
 */
#include "game/states/PendingTownPopups.h"

namespace game {

namespace {

class NullPendingTownPopups : public IPendingTownPopups {
public:
    void ShowPendingTownPopups() override {}
};

NullPendingTownPopups g_null;
IPendingTownPopups* g_popups = nullptr;

}  // namespace

IPendingTownPopups& GetPendingTownPopups() {
    return g_popups != nullptr ? *g_popups : g_null;
}

void SetPendingTownPopups(IPendingTownPopups* popups) {
    g_popups = popups;
}

}  // namespace game
