/*
 * Creates services by name through the controller's factories, hands them out and destroys them,
 * keeping a reference to the factory table, which must therefore outlive the registry.
 */
#include "iap/ServiceRegistry.h"

namespace iap {

Code ServiceRegistry::GetService(const char* name, Service*& out) const {
    if (name == nullptr || *name == '\0') return kBadArgument;
    const auto found = m_services.find(std::string_view(name));
    if (found == m_services.end()) return kBadArgument;
    out = found->second;
    return kOk;
}

bool ServiceRegistry::HasService(const char* name) const {
    return name != nullptr && m_services.find(std::string_view(name)) != m_services.end();
}

bool ServiceRegistry::HasFactory(const char* name) const {
    return name != nullptr && m_factories.find(std::string_view(name)) != m_factories.end();
}

Code ServiceRegistry::AddService(const char* name) {
    if (name == nullptr || *name == '\0') return kBadArgument;
    // A second call for a name keeps the service already made, so pointers from GetService stay
    // valid.
    if (HasService(name)) return kOk;
    const auto factory = m_factories.find(std::string_view(name));
    if (factory == m_factories.end()) return kBadArgument;
    Service* service = nullptr;
    const Code code = factory->second->Create(service);
    if (code != kOk) return code;
    // A factory that answers kOk without a service must not put a null in the table, as DestroyAll
    // calls through each pointer.
    if (service == nullptr) return kNoMemory;
    m_services.emplace(name, service);
    return kOk;
}

void ServiceRegistry::DestroyAll() {
    for (auto& [name, service] : m_services) {
        service->Shutdown();
        const auto factory = m_factories.find(name);
        if (factory != m_factories.end()) factory->second->Destroy(service);
    }
    m_services.clear();
}

}  // namespace iap
