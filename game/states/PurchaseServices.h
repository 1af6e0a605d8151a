#pragma once
// What a purchase in the shop tells the marketing-action engine: the
// "purchase" pointcut with its JSON parameters. The game object registers
// its online client's pointcuts; the null form sends nothing.

#include <string>

namespace game {

class IPurchaseServices {
public:
    virtual ~IPurchaseServices() = default;
    virtual void TriggerPointcut(const std::string& name, const std::string& json) = 0;
};

// The registered answer, or the null form.
IPurchaseServices& GetPurchaseServices();
// `services` (not owned) answer from now on; null restores the null form.
void SetPurchaseServices(IPurchaseServices* services);

}  // namespace game
