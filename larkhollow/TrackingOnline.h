#pragma once
// The online-services client as the tracking client asks it: readiness, the
// located service addresses ("ets" among them), the device login's name and
// the server's clock, all answered by the program's client, the locate and
// the clock asked in the background. A located host without a scheme is
// answered as its "https://" address.

#include <cstdint>
#include <mutex>
#include <string>

#include "lib/ovot/src/OnlineServices.h"

namespace zephra {
class Zephra;
}

namespace ovot {

// Must outlive every request it queued: the program destroys the client
// (which ends its worker) first.
class ZephraTrackingServices : public OnlineServices {
public:
    explicit ZephraTrackingServices(zephra::Zephra& client) : m_client(client) {}
    // The program keeps its client for its whole run: nothing to count.
    void AddUser() override {}
    bool IsInitialized() override;
    // One locate at a time: another while one waits answers -23.
    int RequestServiceUrl(const std::string& service, ServiceUrlReply reply) override;
    int GetCredentialDetails(int credentialType, int form, std::string& out) override;
    // One request at a time: another while one waits answers -23.
    int RequestServerTime(ServerTimeReply reply) override;

private:
    static void ServerTimeDone(int operation, const std::string& response, int result, void* self);
    static void LocateDone(int operation, const std::string& response, int result, void* self);

    zephra::Zephra& m_client;
    std::mutex m_lock;
    ServerTimeReply m_reply;
    std::int32_t m_serverTime = -1;
    ServiceUrlReply m_locateReply;
    std::string m_located;  // the client writes it before the locate's callback
};

}  // namespace ovot
