#pragma once
// The controller's table of created services by name, made through the
// controller's factories.

#include <functional>
#include <map>
#include <string>

#include "iap/Codes.h"
#include "iap/HookAllocated.h"
#include "iap/Service.h"

namespace iap {

using FactoryTable = std::map<std::string, ServiceFactory*, std::less<>,
                              IapAllocator<std::pair<const std::string, ServiceFactory*>>>;
using ServiceTable =
    std::map<std::string, Service*, std::less<>, IapAllocator<std::pair<const std::string, Service*>>>;

class ServiceRegistry {
public:
    explicit ServiceRegistry(const FactoryTable& factories) : m_factories(factories) {}
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // 0, or 0x80000002 for a null or empty name or one without a service.
    Code GetService(const char* name, Service*& out) const;
    bool HasService(const char* name) const;
    bool HasFactory(const char* name) const;
    // Creates the service through its factory: 0 when made or already
    // there; 0x80000002 for an empty name or no factory; the factory's code.
    Code AddService(const char* name);

    // In name order.
    const ServiceTable& GetServices() const { return m_services; }
    // Shuts every service down and destroys it through its factory.
    void DestroyAll();

private:
    const FactoryTable& m_factories;
    ServiceTable m_services;
};

}  // namespace iap
