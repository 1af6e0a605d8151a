/*
 * Supplies a shared receiver that discards each pointcut, so a purchase can report without testing
 * for a listener.
 */
#include "game/contracts/PurchaseServices.h"

namespace game {

namespace {

class NoPointcuts : public IPurchaseServices {
public:
    void TriggerPointcut(const std::string&, const std::string&) override {}
};

}  // namespace

IPurchaseServices& NullPurchaseServices() {
    static NoPointcuts services;
    return services;
}

}  // namespace game
