#include "lib/zephra/source/OnlineClient.h"

namespace zephra {

void NullOnlineClient::CancelConfigurationRequests() {}
void NullOnlineClient::CreateMarketingManager() {}
void NullOnlineClient::TriggerPointcut(const std::string&, const std::string&) {}

}  // namespace zephra
