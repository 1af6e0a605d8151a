#pragma once
// What the store front's tests register for the purchase partners'
// services: a stand-in answering the e-commerce requests the built-in rule
// set sends (on its next update, as a transfer would), for the cases a
// real partner cannot be made to show (refused starts, unsupported names),
// a billing service that records and can refuse its requests, and
// the store's providers with both and the content-list and assets services.
// Each test scripts them through one Script.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "iap/AssetsCRMService.h"
#include "iap/Event.h"
#include "iap/IOSBilling.h"
#include "iap/OVEcommCRMService.h"
#include "iap/Result.h"
#include "iap/Service.h"
#include "iap/Store.h"
#include "iap/SyndraCRMService.h"
#include "iap/TransactionInfo.h"
#include "webtools/JsonReader.h"

namespace iap_test {

// What a test scripts and what the services saw, shared by every service
// the providers make.
struct Script {
    // "check_limitations" answers {"enabled": this}.
    bool limitationsEnabled = false;
    // Whether the partner accepts the report of a receipt ("end_transaction"
    // of a settled purchase); null accepts every one.
    std::function<bool(const std::string& receipt)> acceptReport;
    // Request names whose next start is refused (RunRequest fails), once each.
    std::multiset<std::string> refuseOnce;
    // Request names the partner stand-in does not answer to.
    std::set<std::string> unsupported;
    // The partner stand-in's Initialize code.
    iap::Code partnerInitialize = iap::kOk;

    // Every RunRequest: "<service>.<request>" and its data, refused ones too.
    std::vector<std::pair<std::string, std::string>> calls;
    // Every Initialize's settings and every UpdateSettings, by service.
    std::map<std::string, std::string> settings;
    std::vector<std::pair<std::string, std::string>> settingChanges;  // "<service>.<key>", value

    bool Refuses(const std::string& request) {
        const auto found = refuseOnce.find(request);
        if (found == refuseOnce.end()) return false;
        refuseOnce.erase(found);
        return true;
    }
    std::size_t Count(const std::string& call) const {
        std::size_t n = 0;
        for (const auto& [name, data] : calls) n += name == call ? 1 : 0;
        return n;
    }
};

// The e-commerce requests as the built-in rule set needs them: the
// pre-purchase registration passes its data on, the limits check answers
// the scripted flag, the reprocessing settles transaction_state from
// payment_state, and the end of a transaction reports a settled purchase's
// receipt (a refusal: 0x80001002 with the record at transaction_state -3);
// failed (negative) and restored (2) ones need no report.
class PartnerStandIn : public iap::Service {
public:
    explicit PartnerStandIn(Script& script) : m_script(script) {}

    iap::Code Initialize(const char* name, const char* settings) override {
        m_name = name;
        m_script.settings[m_name] = settings;
        m_initialized = !iap::IsFailure(m_script.partnerInitialize);
        return m_script.partnerInitialize;
    }
    iap::Code Shutdown() override {
        m_initialized = false;
        return iap::kOk;
    }
    bool IsInitialized() const override { return m_initialized; }
    iap::Code UpdateSettings(const ovwebtools::CustomAttribute& attribute) override {
        m_script.settingChanges.emplace_back(m_name + "." + attribute.key(), attribute.value().GetText());
        return iap::kOk;
    }
    iap::Code RunRequest(const char* request, const char* data, std::uint32_t requester,
                         std::uint32_t& requestId) override {
        m_script.calls.emplace_back(m_name + "." + request, data);
        if (!IsRequestSupported(request) || m_script.Refuses(request)) return iap::kBusy;
        requestId = ++m_lastId;
        m_pending.push_back({requestId, requester, request, data});
        return iap::kOk;
    }
    iap::Code CancelRequest(std::uint32_t) override { return iap::kBadArgument; }
    bool IsRequestSupported(const char* request) const override {
        static const std::set<std::string> kRequests = {"pre_buy_registration", "check_limitations",
                                                        "reprocess_transaction", "end_transaction"};
        return kRequests.count(request) != 0 && m_script.unsupported.count(request) == 0;
    }
    bool HasRequest(std::uint32_t id) const override {
        for (const Pending& pending : m_pending)
            if (pending.id == id) return true;
        return false;
    }
    void Update() override {
        for (const Pending& pending : m_pending) Answer(pending);
        m_pending.clear();
    }
    bool HasEvent() const override { return !m_events.empty(); }
    iap::Code PopEvent(iap::EventHandle& out) override {
        if (m_events.empty()) return iap::kWrongState;
        out = std::move(m_events.front());
        m_events.erase(m_events.begin());
        return iap::kOk;
    }

private:
    struct Pending {
        std::uint32_t id;
        std::uint32_t requester;
        std::string request;
        std::string data;
    };

    void Answer(const Pending& pending) {
        iap::Result result(0, nullptr);
        std::string data = pending.data;
        const ovwebtools::JsonReader input(pending.data);
        if (pending.request == "check_limitations") {
            data = std::string("{\"enabled\":") + (m_script.limitationsEnabled ? "true" : "false") + "}";
        } else if (pending.request == "reprocess_transaction") {
            data = iap::Reprocessed(pending.data);
        } else if (pending.request == "end_transaction") {
            int state = 0;
            input.read("transaction_state", state);
            std::string receipt;
            input.read("transaction_receipt", receipt);
            if (state >= 0 && state != 2 && m_script.acceptReport && !m_script.acceptReport(receipt)) {
                iap::TransactionInfoExtended record;
                record.read(input);
                ++record.process_count;
                record.error = 409;
                record.error_string = "receipt refused";
                record.transaction_state = -3;
                record.ToString(data);
                result = iap::Result(static_cast<int>(0x80001002), "receipt refused");
            }
        }
        auto* event = static_cast<iap::ResultEvent*>(iap::Event::Create(iap::ResultEvent::kType));
        event->m_requestId = pending.id;
        event->m_requesterId = pending.requester;
        event->m_serviceName = m_name;
        event->m_result = result.ToText();
        event->m_data = data;
        m_events.emplace_back(event);
    }

    Script& m_script;
    std::string m_name;
    bool m_initialized = false;
    std::uint32_t m_lastId = 0;
    std::vector<Pending> m_pending;
    std::vector<iap::EventHandle> m_events;
};

// The device-store service, recording its requests and refusing those the
// script names.
class RecordingBilling : public iap::IOSBilling {
public:
    explicit RecordingBilling(Script& script) : m_script(script) {}
    iap::Code RunRequest(const char* request, const char* data, std::uint32_t requester,
                         std::uint32_t& requestId) override {
        m_script.calls.emplace_back(std::string("IOSBilling.") + request, data != nullptr ? data : "");
        if (m_script.Refuses(request)) return iap::kNoMemory;
        return iap::IOSBilling::RunRequest(request, data, requester, requestId);
    }

private:
    Script& m_script;
};

template <class T>
class ScriptedFactory : public iap::ServiceFactory {
public:
    explicit ScriptedFactory(Script& script) : m_script(script) {}
    iap::Code Create(iap::Service*& out) override {
        out = new T(m_script);
        return iap::kOk;
    }
    iap::Code Destroy(iap::Service*& service) override {
        delete service;
        service = nullptr;
        return iap::kOk;
    }

private:
    Script& m_script;
};

// The store's providers: the e-commerce stand-in, the recording billing
// service, the content-list and assets services (no rule of the built-in
// set names them, so they never start), and the two identifiers.
inline iap::StoreProviders Providers(Script& script) {
    iap::StoreProviders providers;
    providers.factories["OVEcommCRMService"] = [&script] {
        return new ScriptedFactory<PartnerStandIn>(script);
    };
    const iap::PartnerSetup nowhere{"https://127.0.0.1:1", {}};
    providers.factories["SyndraCRMService"] = [nowhere] {
        return new iap::PartnerServiceFactory<iap::SyndraCRMService>(nowhere);
    };
    providers.factories["AssetsCRMService"] = [nowhere] {
        return new iap::PartnerServiceFactory<iap::AssetsCRMService>(nowhere);
    };
    providers.factories["IOSBilling"] = [&script] { return new ScriptedFactory<RecordingBilling>(script); };
    providers.advertisingIdentifier = [] { return std::string(); };
    providers.vendorIdentifier = [] { return std::string("6F9619FF-8B86-D011-B42D-00C04FC964FF"); };
    return providers;
}

}  // namespace iap_test
