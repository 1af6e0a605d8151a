#pragma once
// What every purchase-partner service keeps and does alike, whatever its
// request frame R (PartnerRequest.h; OVEcommCRMService::EcommRequest): its
// name, a web tools instance of its own without update thread and with one
// transfer worker (pumped by its Update), its requests and their "result"
// events (RequestList.h), the next request id, and the Service operations
// that only move those. R supplies GetResult() and m_outputData.
//
// Where discovery starts (PartnerSetup) is the program's: the game's server
// address, given to the factory that makes the services.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "iap/Event.h"
#include "iap/RequestList.h"
#include "iap/Service.h"
#include "webtools/JsonReader.h"
#include "webtools/Log.h"
#include "webtools/OvWebTools.h"
#include "webtools/ServiceUrl.h"

namespace iap {

struct PartnerSetup {
    // The bootstrap server: "https://HOST[:PORT]", or "http://" for a
    // loopback host only; its "/config/{client id}" names the partner.
    std::string serverUrl;
    // The web tools instance's clock (queue time-outs); empty: the steady clock.
    std::function<std::int64_t()> clock;
    // The program's count of outstanding requests each transfer holds a
    // ticket of (webtools/RequestsInFlight.h); null: none counted.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
};

// The web tools settings of every partner service's own instance.
ovwebtools::OvWebTools::CreationSettings PartnerWebSettings(const PartnerSetup& setup);

template <class R>
class PartnerServiceCore : public Service {
public:
    ~PartnerServiceCore() override { Shutdown(); }
    PartnerServiceCore(const PartnerServiceCore&) = delete;
    PartnerServiceCore& operator=(const PartnerServiceCore&) = delete;

    // 0x80000002 for a null argument or a server address that is not
    // allowed (plain http to a host that is not loopback); 0x80000003 when
    // initialised; the settings' parse or read error; the web tools' error.
    Code Initialize(const char* name, const char* settings) override {
        if (name == nullptr || settings == nullptr) return kBadArgument;
        if (m_initialized) return kWrongState;
        if (!ovwebtools::IsAllowedServiceUrl(m_setup.serverUrl)) {
            ovwebtools::Log(ovwebtools::kLogFatal,
                            "[%s] The server address must be https (http only on loopback)", m_serviceName);
            return kBadArgument;
        }
        ovwebtools::JsonReader reader;
        Code code = reader.parse(settings);
        if (code == kOk) code = ReadSettings(reader);
        if (code != kOk) return code;
        code = m_web.Initialize(PartnerWebSettings(m_setup));
        if (code != kOk) {
            WebToolsFailed(code);
            return code;
        }
        m_name = name;
        m_initialized = true;
        return kOk;
    }
    // Drops every request (no event) and event, cancels the transfers and
    // ends the web tools instance; 0.
    Code Shutdown() override {
        if (!m_initialized) return kOk;
        m_work.Clear();
        m_web.CancelAll();
        m_web.Shutdown();
        m_initialized = false;
        return kOk;
    }
    bool IsInitialized() const override { return m_initialized; }
    Code CancelRequest(std::uint32_t requestId) override {
        if (!m_initialized) return kWrongState;
        return m_work.Cancel(requestId);
    }
    bool HasRequest(std::uint32_t requestId) const override { return m_initialized && m_work.Has(requestId); }
    // Pumps the instance, steps every request once, posts the finished ones'
    // events (and hands each to Finished) and drops the cancelled ones.
    void Update() override {
        if (!m_initialized) return;
        m_web.Update();
        m_work.Step([this](R& request) {
            m_work.Post(request.GetId(), request.GetRequesterId(), m_name, request.GetResult(),
                        request.m_outputData);
            Finished(request);
        });
    }
    bool HasEvent() const override { return m_initialized && m_work.HasEvent(); }
    Code PopEvent(EventHandle& out) override {
        if (!m_initialized) return kWrongState;
        return m_work.Pop(out);
    }

protected:
    PartnerServiceCore(const char* serviceName, PartnerSetup setup)
        : m_serviceName(serviceName), m_setup(std::move(setup)) {}

    // The settings from the creation settings' JSON: 0 or the failure.
    virtual Code ReadSettings(const ovwebtools::JsonReader& reader) = 0;
    // The web tools refused to start: the service's log lines.
    virtual void WebToolsFailed(Code code) = 0;
    // A finished request, its event posted, before it is deleted.
    virtual void Finished(R& request) = 0;

    // Takes a request made with the next id: its id out, 0; 0x80000005 for none.
    Code Adopt(R* made, std::uint32_t& requestId) {
        if (made == nullptr) return kNoMemory;
        ++m_nextRequestId;
        requestId = made->GetId();
        m_work.Add(made);
        return kOk;
    }

    const char* const m_serviceName;
    const PartnerSetup m_setup;
    std::string m_name;
    ovwebtools::OvWebTools m_web;
    RequestList<R> m_work;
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
