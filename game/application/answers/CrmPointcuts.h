#pragma once
// The profile's pointcuts go where the game's own go.

#include <string>

#include "lib/zephra/source/CrmPointcuts.h"

namespace zephra {
class IOnlineClient;
}

class ClientPointcuts final : public zephra::ICrmPointcuts {
public:
    explicit ClientPointcuts(zephra::IOnlineClient& client) : m_client(client) {}
    void TriggerPointcut(const std::string& name, const std::string& data) override;

private:
    zephra::IOnlineClient& m_client;
};
