/*
 * Keeps one shared, unowned pointer to the registered service and falls back to a static
 * do-nothing object, so callers need no null check.
 */
#include "game/states/PurchaseServices.h"

namespace game {

namespace {

class NullPurchaseServices : public IPurchaseServices {
public:
    void TriggerPointcut(const std::string&, const std::string&) override {}
};

NullPurchaseServices g_null;
IPurchaseServices* g_services = nullptr;

}  // namespace

IPurchaseServices& GetPurchaseServices() {
    return g_services != nullptr ? *g_services : g_null;
}

void SetPurchaseServices(IPurchaseServices* services) {
    g_services = services;
}

}  // namespace game
