#include "iap/PartnerService.h"

#include <cstdio>

#include "iap/Logger.h"
#include "webtools/JsonReader.h"
#include "webtools/Log.h"
#include "webtools/ServiceUrl.h"

namespace iap {

namespace {

// Transfers run one after another on the one worker, which ends after 5 s
// without work; the service's Update pumps the instance.
ovwebtools::OvWebTools::CreationSettings WebSettings(const PartnerSetup& setup) {
    ovwebtools::OvWebTools::CreationSettings settings;
    settings.ownUpdateThread = false;
    settings.updatePeriodMs = 100;
    settings.defaultTaskGroup.startedWorkers = 0;
    settings.defaultTaskGroup.maxWorkers = 1;
    settings.defaultTaskGroup.idleExitMs = 5000;
    settings.clock = setup.clock;
    return settings;
}

}  // namespace

PartnerService::PartnerService(const PartnerChain& chain, PartnerSetup setup, PartnerSettings& settings)
    : m_chain(chain), m_setup(std::move(setup)), m_settings(settings) {}

PartnerService::~PartnerService() {
    Shutdown();
}

void PartnerService::Trace(int level, int kind, const std::string& text) const {
    if (m_chain.traced) Logger::GetInstance().Log(level, kind, "[%s] %s", m_chain.serviceName, text.c_str());
}

Code PartnerService::Initialize(const char* name, const char* settings) {
    if (name == nullptr || settings == nullptr) return kBadArgument;
    if (m_initialized) return kWrongState;
    if (!ovwebtools::IsAllowedServiceUrl(m_setup.serverUrl)) {
        ovwebtools::Log(ovwebtools::kLogFatal,
                        "[%s] The server address must be https (http only on loopback)", m_chain.serviceName);
        return kBadArgument;
    }
    ovwebtools::JsonReader reader;
    Code code = reader.parse(settings);
    if (code != kOk) return code;
    code = m_settings.read(reader);
    if (code != kOk) return code;
    code = m_web.Initialize(WebSettings(m_setup));
    if (code != kOk) {
        char line[96];
        std::snprintf(line, sizeof line, "Could not initialize ovwebtools with error : 0x%8x", code);
        ovwebtools::Log(ovwebtools::kLogFatal, "[%s] %s", m_chain.serviceName, line);
        Trace(Logger::kLevelStartFailure, Logger::kKindError, line);
        return code;
    }
    m_name = name;
    m_initialized = true;
    return kOk;
}

Code PartnerService::Shutdown() {
    if (!m_initialized) return kOk;
    m_work.Clear();
    m_web.CancelAll();
    m_web.Shutdown();
    m_initialized = false;
    return kOk;
}

Code PartnerService::UpdateSettings(const ovwebtools::CustomAttribute& attribute) {
    if (attribute.key() == "client_id") {
        m_settings.m_clientId = attribute.value().GetText();
        m_quorrel.clear();
    } else {
        OtherSetting(attribute);
    }
    return kOk;
}

Code PartnerService::RunRequest(const char* request, const char* data, std::uint32_t requesterId,
                                std::uint32_t& requestId) {
    if (!m_initialized) return kWrongState;
    if (request == nullptr) return kBadArgument;
    if (!IsRequestSupported(request)) {
        ovwebtools::Log(ovwebtools::kLogMinor, "Request %s not found", request);
        Trace(Logger::kLevelNotice, Logger::kKindInfo, std::string("Request ") + request + " not found");
        m_work.Post(requestId, requesterId, m_name,
                    Result(static_cast<int>(kBadArgument), "Invalid request name"), "");
        return kBadArgument;
    }
    PartnerRequest::Origin origin;
    origin.id = m_nextRequestId;
    origin.requesterId = requesterId;
    origin.chain = &m_chain;
    origin.web = &m_web;
    origin.serverUrl = m_setup.serverUrl;
    origin.quorrel = m_quorrel;
    origin.settings = &m_settings;
    origin.input = data;
    PartnerRequest* made = MakeRequest(request, origin);
    if (made == nullptr) return kNoMemory;
    ++m_nextRequestId;
    requestId = made->GetId();
    m_work.Add(made);
    return kOk;
}

Code PartnerService::CancelRequest(std::uint32_t requestId) {
    if (!m_initialized) return kWrongState;
    return m_work.Cancel(requestId);
}

bool PartnerService::HasRequest(std::uint32_t requestId) const {
    return m_initialized && m_work.Has(requestId);
}

void PartnerService::Update() {
    if (!m_initialized) return;
    m_web.Update();
    m_work.Step([this](PartnerRequest& request) {
        m_work.Post(request.GetId(), request.GetRequesterId(), m_name, request.GetResult(),
                    request.m_outputData);
        if (m_quorrel.empty()) m_quorrel = request.GetQuorrelAddress();
    });
}

Code PartnerService::PopEvent(EventHandle& out) {
    if (!m_initialized) return kWrongState;
    return m_work.Pop(out);
}

}  // namespace iap
