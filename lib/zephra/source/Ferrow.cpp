#include "lib/zephra/source/Ferrow.h"

#include <utility>

#include "lib/zephra/source/OpCodes.h"

namespace zephra {

namespace {

constexpr int kFeedsServiceIndex = 3;

}  // namespace

Ferrow::Ferrow(const std::string& host, const std::string& clientId, ServiceEnvironment environment)
    : BaseServiceManager(clientId, GetMaxThreadsPerService(kFeedsServiceIndex), std::move(environment),
                         kFeedsAnswerLimit) {
    SetServiceUrl(host);
}

int Ferrow::GetFeeds(char** bytes, std::int32_t* length, const std::string& accessToken,
                     const std::string& datePath, unsigned int offset, unsigned int limit,
                     const std::string& language, unsigned int gameId, const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = kFeedsCode;
    request->url = "https://" + GetHost() + "/feeds";
    if (!datePath.empty()) request->url += "/" + datePath;
    AppendParam(request->parameters, "access_token=", accessToken);
    AppendParam(request->parameters, "&lang=", language);
    AppendUnsignedParam(request->parameters, "&offset=", offset, false);
    AppendUnsignedParam(request->parameters, "&limit=", limit, false);
    AppendUnsignedParam(request->parameters, "&ogi=", gameId, false);
    return SendRequest(request, bytes, length);
}

int Ferrow::GetPromos(const std::string& credential, const std::string& endpoint, char** bytes,
                      std::int32_t* length, const std::string& clientId, const std::string& accessToken,
                      unsigned int limit, const std::string& language, const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = kPromosCode;
    request->url = "https://" + GetHost() + "/promos";
    AppendParam(request->parameters, "access_token=", accessToken);
    AppendParam(request->parameters, "&client_id=", clientId);
    AppendParam(request->parameters, "&credential=", credential);
    AppendParam(request->parameters, "&endpoint=", endpoint);
    AppendParam(request->parameters, "&lang=", language);
    AppendUnsignedParam(request->parameters, "&limit=", limit, false);
    return SendRequest(request, bytes, length);
}

}  // namespace zephra
