#include "lib/ovsociallib/src/SocialLibrary.h"

#include <utility>

#include "webtools/Log.h"

namespace sociallib {

void NullSocialLibrary::InitNetwork(int) {}

bool NullSocialLibrary::IsNetworkSupported(int) const {
    return false;
}

void NullSocialLibrary::CreateCommunityAdapter() {}

bool NullSocialLibrary::GetMinimumVersion(std::string&) const {
    return false;
}

bool NullSocialLibrary::GetLatestVersion(std::string&) const {
    return false;
}

ClientSocialLibrary::ClientSocialLibrary(ClientSNSInterface::Settings settings)
    : m_client(std::make_unique<ClientSNSInterface>(std::move(settings))) {}

void ClientSocialLibrary::InitNetwork(int network) {
    m_client->initSNS(network);
}

bool ClientSocialLibrary::IsNetworkSupported(int network) const {
    return m_client->isSNSSupported(network) && m_client->isSNSInitialized(network);
}

void ClientSocialLibrary::CreateCommunityAdapter() {}

bool ClientSocialLibrary::GetMinimumVersion(std::string&) const {
    return false;
}

bool ClientSocialLibrary::GetLatestVersion(std::string&) const {
    return false;
}

void ClientSocialLibrary::Pump() {
    if (!m_client->update()) return;
    const SNSRequestState* done = m_client->getCurrentActiveRequestState();
    const int network = done->m_snsType;
    const std::string type = RequestTypeDisplayText(done->m_requestType);
    if (done->m_state == SNS_REQUEST_STATE_SUCCESS) {
        m_client->removeCurrentRequestIfDone();
        ovwebtools::Log(ovwebtools::kLogInfo, "sociallib: %s of network %d done (%zu queued)", type.c_str(),
                        network, m_client->queueSize());
        return;
    }
    // Error texts are the library's own; answers may hold user data and are not logged.
    std::string text = done->m_resultString;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    m_client->removeCurrentRequestIfDone();
    ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: %s of network %d failed: %s (%zu queued)",
                    type.c_str(), network, text.c_str(), m_client->queueSize());
}

}  // namespace sociallib
