#include "lib/zephra/source/DeviceIdentity.h"

namespace zephra {

void SettableDeviceIdentity::Set(const DeviceIdBytes& id, const std::string& password) {
    m_lock.Lock();
    m_id = id;
    m_password = password;
    m_set = true;
    m_lock.Unlock();
}

bool SettableDeviceIdentity::RetrieveDeviceIdentity(DeviceIdBytes& id, std::string& password) {
    m_lock.Lock();
    const bool set = m_set;
    if (set) {
        id = m_id;
        password = m_password;
    }
    m_lock.Unlock();
    return set;
}

}  // namespace zephra
