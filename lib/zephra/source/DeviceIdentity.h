#pragma once
// Where the client's initialisation takes the device identity from: 16
// identifier bytes and a password, which become the anonymous device login.
// The settable form holds what its owner set; until then it has none.

#include <array>
#include <cstdint>
#include <string>

#include "webtools/Mutex.h"

namespace zephra {

using DeviceIdBytes = std::array<std::uint8_t, 16>;

class IDeviceIdentityProvider {
public:
    virtual ~IDeviceIdentityProvider() = default;
    // False when there is no identity.
    virtual bool RetrieveDeviceIdentity(DeviceIdBytes& id, std::string& password) = 0;
};

class SettableDeviceIdentity : public IDeviceIdentityProvider {
public:
    void Set(const DeviceIdBytes& id, const std::string& password);
    bool RetrieveDeviceIdentity(DeviceIdBytes& id, std::string& password) override;

private:
    ovwebtools::Mutex m_lock;
    bool m_set = false;
    DeviceIdBytes m_id{};
    std::string m_password;
};

}  // namespace zephra
