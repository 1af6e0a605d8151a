/*
 * Hands callers the registered host, or a shared do-nothing object while none is set, so they can
 * use the reference without a null check.
 */
#include "game/map/MapHost.h"

namespace game {

namespace {

class NullMapHost : public IMapHost {
public:
    void SaveGame() override {}
    void ShowTutorialForCurrentLevel() override {}
    void TrackEvent(int /*eventId*/, int /*value1*/, int /*value2*/) override {}
};

NullMapHost g_nullHost;
IMapHost* g_host = nullptr;

}  // namespace

IMapHost& GetMapHost() {
    return g_host != nullptr ? *g_host : g_nullHost;
}

void SetMapHost(IMapHost* host) {
    g_host = host;
}

}  // namespace game
