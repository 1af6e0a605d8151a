#pragma once
// What the content-list and assets services share over the core every
// partner service has (PartnerServiceCore.h): the locator chain of
// PartnerRequest.h and its cached service-locator address. A service says
// its request names, its settings and its chain; the rest is here.
//
// No lock: the store calls it one call at a time, on one thread.

#include <cstdint>
#include <string>
#include <utility>

#include "iap/PartnerRequest.h"
#include "iap/PartnerServiceCore.h"
#include "iap/Service.h"

namespace iap {

class PartnerService : public PartnerServiceCore<PartnerRequest> {
public:
    ~PartnerService() override;

    // "client_id" replaces the client id and forgets the locator's address;
    // other names go to the service's OtherSetting. Any state; 0.
    Code UpdateSettings(const ovwebtools::CustomAttribute& attribute) override;
    // An unknown name queues its failure event at once (0x80000002,
    // "Invalid request name", the caller's request id as it was) and
    // answers 0x80000002; nothing is sent before the next Update.
    Code RunRequest(const char* request, const char* data, std::uint32_t requesterId,
                    std::uint32_t& requestId) override;

    // The locator's address learned by the first request that finished
    // after finding it; empty at first and after a "client_id" change.
    const std::string& GetQuorrelAddress() const { return m_quorrel; }

protected:
    PartnerService(const PartnerChain& chain, PartnerSetup setup, PartnerSettings& settings);

    // The request of that supported name; null without memory.
    virtual PartnerRequest* MakeRequest(const char* name, const PartnerRequest::Origin& origin) = 0;
    // A setting other than "client_id"; nothing by default.
    virtual void OtherSetting(const ovwebtools::CustomAttribute&) {}

private:
    Code ReadSettings(const ovwebtools::JsonReader& reader) override;
    void WebToolsFailed(Code code) override;
    void Finished(PartnerRequest& request) override;
    void Trace(int level, int kind, const std::string& text) const;

    const PartnerChain& m_chain;
    std::string m_quorrel;
    PartnerSettings& m_settings;
};

}  // namespace iap
