#include "larkhollow/TrackingOnline.h"

#include <utility>

#include "lib/zephra/source/Zephra.h"

namespace ovot {

bool ZephraTrackingServices::IsInitialized() {
    return m_client.IsInitialized();
}

int ZephraTrackingServices::RequestServiceUrl(const std::string& service, ServiceUrlReply reply) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_locateReply) return zephra::Zephra::kInitializing;
        m_locateReply = std::move(reply);
        m_located.clear();
    }
    const int queued = m_client.GetServiceUrl(service, &m_located, true, &LocateDone, this);
    if (queued != 0) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_locateReply = nullptr;
    }
    return queued;
}

void ZephraTrackingServices::LocateDone(int, const std::string&, int result, void* self) {
    auto* services = static_cast<ZephraTrackingServices*>(self);
    ServiceUrlReply reply;
    std::string located;
    {
        std::lock_guard<std::mutex> hold(services->m_lock);
        reply = std::move(services->m_locateReply);
        services->m_locateReply = nullptr;
        located = std::move(services->m_located);
    }
    // The locator names a host, which the client's services reach over HTTPS.
    if (!located.empty() && located.find("://") == std::string::npos) located = "https://" + located;
    if (reply) reply(result, result == 0 ? located : std::string());
}

int ZephraTrackingServices::GetCredentialDetails(int credentialType, int form, std::string& out) {
    return m_client.GetCredentialDetails(credentialType, form, out);
}

int ZephraTrackingServices::RequestServerTime(ServerTimeReply reply) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_reply) return zephra::Zephra::kInitializing;
        m_reply = std::move(reply);
        m_serverTime = -1;
    }
    const int queued = m_client.GetServerTime(&m_serverTime, true, &ServerTimeDone, this);
    if (queued != 0) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_reply = nullptr;
    }
    return queued;
}

void ZephraTrackingServices::ServerTimeDone(int operation, const std::string&, int result, void* self) {
    auto* services = static_cast<ZephraTrackingServices*>(self);
    ServerTimeReply reply;
    std::int32_t time = -1;
    {
        std::lock_guard<std::mutex> hold(services->m_lock);
        reply = std::move(services->m_reply);
        services->m_reply = nullptr;
        time = services->m_serverTime;
    }
    if (reply) reply(operation, result, result == 0 ? time : -1);
}

}  // namespace ovot
