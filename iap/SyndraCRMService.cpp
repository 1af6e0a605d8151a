/*
 * Fetches the content list as one request type plugged into the partner-service frame. The
 * constructor hands m_settings to the frame, and OtherSetting can replace the token in it later,
 * so a request uses the token found when Prepare runs. Prepare builds the URL and notes the time;
 * ProcessReply measures the wait from that time and takes over the body, so the two must run in
 * this order on the same object.
 */
#include "iap/SyndraCRMService.h"

#include <cstring>

#include "iap/Logger.h"
#include "iap/RecordLog.h"
#include "iap/Redact.h"
#include "webtools/Codecs.h"
#include "webtools/Log.h"

namespace iap {

namespace {

constexpr const char* kContentList = "get_contentlist";
constexpr const char* kContentListPath = "configs/users/me/iap";

constexpr PartnerChain kChain = {"SyndraCRMService", "/locate/config", true,
                                 " Could not get content list response"};

constexpr PartnerResult::Names kResultNames = {"SyndraCRMService::ResultSyndra", "syndra_error",
                                               "m_syndraError", "syndra_error_string", "m_syndraErrorString"};

}  // namespace

SyndraCRMService::ResultSyndra::ResultSyndra() : PartnerResult(kResultNames) {}

Code SyndraCRMService::CreationSettings::read(const ovwebtools::JsonReader& reader) {
    using ovwebtools::JsonReader;
    Code code = reader >> JsonReader::ByName("access_token", m_accessToken);
    const char* step = "reader >> ovwebtools::JsonReader::ByName(\"access_token\", m_accessToken)";
    if (code == kOk) {
        // A required local makes a missing client_id fail the read, and m_clientId is assigned
        // only once the value is there.
        ovwebtools::RequiredArgument<std::string> clientId;
        code = reader >> JsonReader::ByName("client_id", clientId);
        step = "reader >> ovwebtools::JsonReader::ByName(\"client_id\", m_clientId)";
        if (code == kOk) m_clientId = clientId.Get();
    }
    if (code != kOk) {
        LogParseFailure("SyndraCRMService::CreationSettings", code, step);
        clear();
    }
    return code;
}

void SyndraCRMService::CreationSettings::clear() {
    // Both steps count: Prepare goes by IsSet(), and emptying the text drops the old token itself.
    m_accessToken.Get().clear();
    m_accessToken.Unset();
    m_clientId.clear();
}

Code SyndraCRMService::GetContentListRequest::Prepare(ovwebtools::UrlRequest& request) {
    // The cast relies on Settings() being the CreationSettings object that the service passes to
    // its base.
    const auto& settings = static_cast<const CreationSettings&>(Settings());
    if (!settings.m_accessToken.IsSet()) {
        const std::string message = Tag() + " Cannot start request wihtout access token";
        m_result.m_errorString.Set(message);
        Logger::GetInstance().Log(Logger::kLevelError, Logger::kKindError, "[SyndraCRMService] %s",
                                  message.c_str());
        return kNoAccessToken;
    }
    // The token becomes part of a query string, where a raw "&" or "=" in it would be taken for a
    // separator.
    std::string token;
    ovwebtools::UrlEncode(settings.m_accessToken.Get(), token);
    request.AddData("access_token", token.c_str());
    request.SetUrlFromParts(ovwebtools::UrlRequest::kHttps, GetServiceAddress().c_str(), kContentListPath, 0);
    request.SetMethod(ovwebtools::UrlRequest::kGet);
    Logger& logger = Logger::GetInstance();
    m_preparedMs = logger.GetTimeMs();
    std::string record;
    logger.FormatRequest(record, "https://" + GetServiceAddress() + "/" + kContentListPath,
                         RedactSecrets("access_token=" + token), "GET", "", kContentList);
    logger.Log(Logger::kLevelRecord, Logger::kKindRequest, record.c_str());
    return kOk;
}

Code SyndraCRMService::GetContentListRequest::ProcessReply(std::string& body) {
    Logger& logger = Logger::GetInstance();
    std::string record;
    logger.FormatResponse(record, std::to_string(body.size()) + " bytes", kContentList);
    logger.Log(Logger::kLevelRecord, Logger::kKindReply, record.c_str());
    m_processedMs = logger.GetTimeMs();
    // The division by 1000.0 keeps the fraction: prepared at 1000 ms and processed at 2500 ms
    // gives 1.5 seconds.
    m_waitedSeconds = static_cast<double>(m_processedMs - m_preparedMs) / 1000.0;
    logger.Log(Logger::kLevelNotice, Logger::kKindInfo,
               "[CRM] Waiting time for getting content list from Kelvane : %.3lf seconds", m_waitedSeconds);
    // The move leaves the caller's string with unspecified content, so anything that needs the
    // body, like the size logged above, must come before it.
    m_outputData = std::move(body);
    return kOk;
}

// The base is constructed before m_settings, so its constructor may keep the reference but must
// not read the settings through it.
SyndraCRMService::SyndraCRMService(PartnerSetup setup)
    : PartnerService(kChain, std::move(setup), m_settings) {}

// Shutdown() is called here while m_settings and this class's overrides still exist; by the time
// the base destructor runs, both are gone.
SyndraCRMService::~SyndraCRMService() {
    Shutdown();
}

bool SyndraCRMService::IsRequestSupported(const char* request) const {
    return request != nullptr && std::strcmp(request, kContentList) == 0;
}

// The name can be ignored because IsRequestSupported accepts a single one. No pointer is kept
// here, so the new object is the caller's to release.
PartnerRequest* SyndraCRMService::MakeRequest(const char*, const PartnerRequest::Origin& origin) {
    return new GetContentListRequest(origin);
}

void SyndraCRMService::OtherSetting(const ovwebtools::CustomAttribute& attribute) {
    if (attribute.key() == "access_token") m_settings.m_accessToken.Set(attribute.value().GetText());
}

}  // namespace iap
