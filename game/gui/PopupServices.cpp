/*
 * Hands callers the installed popup services, or a do-nothing fallback whose shop never opens, so
 * they need no null check.
 */
#include "game/gui/PopupServices.h"

namespace game {

namespace {

class NullPopupServices : public IPopupServices {
public:
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int, const std::vector<std::int64_t>&) override {}
};

NullPopupServices g_nullServices;
IPopupServices* g_services = nullptr;

}  // namespace

IPopupServices& GetPopupServices() {
    return g_services != nullptr ? *g_services : g_nullServices;
}

// Null brings the fallback back; the object is not owned here.
void SetPopupServices(IPopupServices* services) {
    g_services = services;
}

}  // namespace game
