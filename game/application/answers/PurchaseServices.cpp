/*
 * Hands the pointcut to the client set from outside; while there is none, it is dropped.
 */
#include "game/application/answers/PurchaseServices.h"

#include <string>

#include "lib/zephra/source/OnlineClient.h"

void GamePurchaseServices::TriggerPointcut(const std::string& name, const std::string& json) {
    if (client != nullptr) client->TriggerPointcut(name, json);
}
