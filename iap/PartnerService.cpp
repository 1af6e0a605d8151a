#include "iap/PartnerService.h"

#include <cstdio>

#include "iap/Logger.h"
#include "webtools/JsonReader.h"
#include "webtools/Log.h"
#include "webtools/ServiceUrl.h"

namespace iap {

// Transfers run one after another on the one worker, which ends after 5 s
// without work; the service's Update pumps the instance.
ovwebtools::OvWebTools::CreationSettings PartnerWebSettings(const PartnerSetup& setup) {
    ovwebtools::OvWebTools::CreationSettings settings;
    settings.ownUpdateThread = false;
    settings.updatePeriodMs = 100;
    settings.defaultTaskGroup.startedWorkers = 0;
    settings.defaultTaskGroup.maxWorkers = 1;
    settings.defaultTaskGroup.idleExitMs = 5000;
    settings.clock = setup.clock;
    settings.inFlight = setup.inFlight;
    return settings;
}

PartnerService::PartnerService(const PartnerChain& chain, PartnerSetup setup, PartnerSettings& settings)
    : PartnerServiceCore(chain.serviceName, std::move(setup)), m_chain(chain), m_settings(settings) {}

PartnerService::~PartnerService() {
    Shutdown();
}

void PartnerService::Trace(int level, int kind, const std::string& text) const {
    if (m_chain.traced) Logger::GetInstance().Log(level, kind, "[%s] %s", m_chain.serviceName, text.c_str());
}

Code PartnerService::ReadSettings(const ovwebtools::JsonReader& reader) {
    return m_settings.read(reader);
}

void PartnerService::WebToolsFailed(Code code) {
    char line[96];
    std::snprintf(line, sizeof line, "Could not initialize ovwebtools with error : 0x%8x", code);
    ovwebtools::Log(ovwebtools::kLogFatal, "[%s] %s", m_chain.serviceName, line);
    Trace(Logger::kLevelStartFailure, Logger::kKindError, line);
}

void PartnerService::Finished(PartnerRequest& request) {
    if (m_quorrel.empty()) m_quorrel = request.GetQuorrelAddress();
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
    return Adopt(MakeRequest(request, origin), requestId);
}

}  // namespace iap
