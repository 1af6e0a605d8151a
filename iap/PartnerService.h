#pragma once
// What the purchase partners' services share: a web tools instance of the
// service's own, without update thread and with one transfer worker, which
// the service's Update pumps; the cached service-locator address; the
// pending requests (PartnerRequest.h), stepped in creation order by every
// Update; and one "result" event per finished request. A service says its
// request names, its settings and its chain; the rest is here.
//
// Where discovery starts (PartnerSetup) is the program's: the game's server
// address, given to the factory that makes the services.
//
// No lock: the store calls it one call at a time, on one thread.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "iap/Event.h"
#include "iap/PartnerRequest.h"
#include "iap/RequestList.h"
#include "iap/Service.h"
#include "webtools/OvWebTools.h"

namespace iap {

struct PartnerSetup {
    // The bootstrap server: "https://HOST[:PORT]", or "http://" for a
    // loopback host only; its "/config/{client id}" names the locator.
    std::string serverUrl;
    // The web tools instance's clock (queue time-outs); empty: the steady clock.
    std::function<std::int64_t()> clock;
};

class PartnerService : public Service {
public:
    ~PartnerService() override;
    PartnerService(const PartnerService&) = delete;
    PartnerService& operator=(const PartnerService&) = delete;

    // 0x80000002 for a null argument or a server address that is not
    // allowed (plain http to a host that is not loopback); 0x80000003 when
    // initialised; the settings' parse or read error; the web tools' error.
    Code Initialize(const char* name, const char* settings) override;
    // Drops every request (no event) and event, cancels the transfers and
    // ends the web tools instance; 0.
    Code Shutdown() override;
    bool IsInitialized() const override { return m_initialized; }
    // "client_id" replaces the client id and forgets the locator's address;
    // other names go to the service's OtherSetting. Any state; 0.
    Code UpdateSettings(const ovwebtools::CustomAttribute& attribute) override;
    // An unknown name queues its failure event at once (0x80000002,
    // "Invalid request name", the caller's request id as it was) and
    // answers 0x80000002; nothing is sent before the next Update.
    Code RunRequest(const char* request, const char* data, std::uint32_t requesterId,
                    std::uint32_t& requestId) override;
    Code CancelRequest(std::uint32_t requestId) override;
    bool HasRequest(std::uint32_t requestId) const override;
    void Update() override;
    bool HasEvent() const override { return m_initialized && m_work.HasEvent(); }
    Code PopEvent(EventHandle& out) override;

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
    void Trace(int level, int kind, const std::string& text) const;

    const PartnerChain& m_chain;
    const PartnerSetup m_setup;
    std::string m_name;
    ovwebtools::OvWebTools m_web;
    std::string m_quorrel;
    PartnerSettings& m_settings;
    RequestList<PartnerRequest> m_work;
    std::uint32_t m_nextRequestId = 1;
    bool m_initialized = false;
};

// The factory the program registers for a partner service (StoreProviders),
// with where its discovery starts.
template <class T>
class PartnerServiceFactory : public ServiceFactory {
public:
    explicit PartnerServiceFactory(PartnerSetup setup) : m_setup(std::move(setup)) {}
    Code Create(Service*& out) override {
        out = new T(m_setup);
        return out != nullptr ? kOk : kNoMemory;
    }
    Code Destroy(Service*& service) override {
        delete service;
        service = nullptr;
        return kOk;
    }

private:
    PartnerSetup m_setup;
};

}  // namespace iap
