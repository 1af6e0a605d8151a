#include "lib/zephra/source/Kelvane.h"

#include <utility>

#include "lib/zephra/source/OpCodes.h"

namespace zephra {

namespace {

constexpr int kConfigServiceIndex = 12;

}  // namespace

Kelvane::Kelvane(const std::string& host, const std::string& clientId, ServiceEnvironment environment)
    : BaseServiceManager(clientId, GetMaxThreadsPerService(kConfigServiceIndex), std::move(environment),
                         kConfigurationAnswerLimit) {
    SetServiceUrl(host);
}

Kelvane::~Kelvane() = default;

int Kelvane::GetConfig(char** bytes, std::int32_t* length, const std::string& etag,
                       const std::string& accessToken, const std::string& profileName,
                       const std::string& clustersSpace, const std::string& selector, const std::string& now,
                       const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = kGetConfigCode;
    request->url = "https://" + GetHost() + "/configs/users/me";
    AppendParam(request->url, "/", selector);
    AppendParam(request->parameters, "access_token=", accessToken);
    AppendParam(request->parameters, "&profile_name=", profileName);
    AppendParam(request->parameters, "&clusters_space=", clustersSpace);
    AppendParam(request->parameters, "&now=", now);
    if (!etag.empty()) request->requestHeaders["If-None-Match"] = etag;
    request->responseHeaders["Etag"];
    // The header is read after the send released the creator's reference.
    request->AddRef();
    const int status = SendRequest(request, bytes, length);
    if (status == kStatusOk || status == 304) {
        request->completion.Lock();
        const std::string answered = request->responseHeaders["Etag"];
        request->completion.Unlock();
        m_etagLock.Lock();
        m_lastEtag = answered;
        m_etagLock.Unlock();
    }
    request->Release();
    return status;
}

int Kelvane::GetLastEtag(std::string& etag) {
    m_etagLock.Lock();
    etag = m_lastEtag;
    m_etagLock.Unlock();
    return 0;
}

}  // namespace zephra
