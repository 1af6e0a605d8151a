#pragma once
// What a purchase in the shop tells the marketing-action engine: the
// "purchase" pointcut with its JSON parameters. The session holds the game
// object's answer (its online client's pointcuts); the null form sends
// nothing.

#include <string>

namespace game {

class IPurchaseServices {
public:
    virtual ~IPurchaseServices() = default;
    virtual void TriggerPointcut(const std::string& name, const std::string& json) = 0;
};

// The null form.
IPurchaseServices& NullPurchaseServices();

}  // namespace game
