#pragma once
// What the game asks of the online-services client: cancelling the requests
// of its configuration service, the marketing-action manager and its
// pointcuts. The null form stands in until the client exists: it holds no
// requests and no marketing actions, so it does nothing. ZephraOnlineClient
// answers it from a client and a marketing-action manager.

#include <string>

namespace zephra {

class CrmManager;
class Zephra;

class IOnlineClient {
public:
    virtual ~IOnlineClient() = default;
    // Cancels every queued and running request of the configuration service.
    virtual void CancelConfigurationRequests() = 0;
    // Makes the marketing-action manager unless it exists.
    virtual void CreateMarketingManager() = 0;
    // Triggers the marketing pointcut `name` with its data (a JSON object).
    virtual void TriggerPointcut(const std::string& name, const std::string& jsonData) = 0;
    // The marketing actions were loaded; the null form never has them.
    virtual bool IsMarketingReady() const { return false; }
};

class NullOnlineClient : public IOnlineClient {
public:
    void CancelConfigurationRequests() override;
    void CreateMarketingManager() override;
    void TriggerPointcut(const std::string& name, const std::string& jsonData) override;
};

// The client's configuration facade cancels (mode 1: its queued
// operations too); the manager, the process's unless one is given, takes
// the pointcuts.
class ZephraOnlineClient : public IOnlineClient {
public:
    explicit ZephraOnlineClient(Zephra& client, CrmManager* crm = nullptr);
    void CancelConfigurationRequests() override;
    void CreateMarketingManager() override;
    void TriggerPointcut(const std::string& name, const std::string& jsonData) override;
    bool IsMarketingReady() const override;

private:
    CrmManager& Crm();

    Zephra& m_client;
    CrmManager* m_crm;
};

}  // namespace zephra
