/*
 * Passes each pointcut's name and data unchanged to the online client.
 */
#include "game/application/answers/CrmPointcuts.h"

#include <string>

#include "lib/zephra/source/OnlineClient.h"

void ClientPointcuts::TriggerPointcut(const std::string& name, const std::string& data) {
    m_client.TriggerPointcut(name, data);
}
