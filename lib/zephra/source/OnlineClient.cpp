#include "lib/zephra/source/OnlineClient.h"

#include "lib/zephra/source/CrmManager.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"

namespace zephra {

void NullOnlineClient::CancelConfigurationRequests() {}
void NullOnlineClient::CreateMarketingManager() {}
void NullOnlineClient::TriggerPointcut(const std::string&, const std::string&) {}

ZephraOnlineClient::ZephraOnlineClient(Zephra& client, CrmManager* crm) : m_client(client), m_crm(crm) {}

CrmManager& ZephraOnlineClient::Crm() {
    if (m_crm == nullptr) m_crm = CrmManager::GetInstance();
    return *m_crm;
}

void ZephraOnlineClient::CancelConfigurationRequests() {
    m_client.GetZephraKelvane().CancelAllRequests(1);
}

void ZephraOnlineClient::CreateMarketingManager() {
    Crm();
}

void ZephraOnlineClient::TriggerPointcut(const std::string& name, const std::string& jsonData) {
    Crm().TriggerPointcut(name, jsonData);
}

bool ZephraOnlineClient::IsMarketingReady() const {
    const CrmManager* crm = m_crm != nullptr ? m_crm : CrmManager::GetInstance();
    return crm->IsReady();
}

}  // namespace zephra
