#pragma once
// A purchase's pointcut, through the online client.

#include <string>

#include "game/contracts/PurchaseServices.h"

namespace zephra {
class IOnlineClient;
}

class GamePurchaseServices : public game::IPurchaseServices {
public:
    void TriggerPointcut(const std::string& name, const std::string& json) override;
    zephra::IOnlineClient* client = nullptr;
};
