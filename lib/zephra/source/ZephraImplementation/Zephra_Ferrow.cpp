#include "lib/zephra/source/ZephraImplementation/Zephra_Ferrow.h"

#include <json/value.h>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/Ferrow.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

Zephra_Ferrow::Zephra_Ferrow(Zephra& client) : ZephraFacade(client, kFeedsService) {}

std::unique_ptr<BaseServiceManager> Zephra_Ferrow::MakeManager(const std::string& address) {
    return std::make_unique<Ferrow>(address, m_client.GetClientId(), m_client.GetEnvironment());
}

Ferrow* Zephra_Ferrow::GetFerrow() {
    return static_cast<Ferrow*>(GetManager());
}

std::string Zephra_Ferrow::RequestDatePath(ZephraRequest* request) {
    std::string path;
    for (const char* part : {"year", "month", "day"}) {
        const Json::Value value = request->GetParameter(part);
        if (!value.isString()) continue;
        if (!path.empty()) path += "/";
        path += value.asString();
    }
    return path;
}

std::string Zephra_Ferrow::ArgumentDatePath(const std::string& year, const std::string& month,
                                            const std::string& day) {
    std::string path = year;
    if (!month.empty()) path += "/" + month;
    if (!day.empty()) path += "/" + day;
    return path;
}

int Zephra_Ferrow::GetFeeds(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetFeeds,
                      {{"year", Json::stringValue, false},
                       {"month", Json::stringValue, false},
                       {"day", Json::stringValue, false},
                       {"offset", Json::uintValue, false},
                       {"limit", Json::uintValue, false},
                       {"lang", Json::stringValue, false},
                       {"OGI", Json::uintValue, false}},
                      begun))
        return begun;
    std::string token;
    const int tokened = GetRequestToken(request, kFeedsScope, token);
    if (tokened != 0) return Store(request, tokened);
    char* bytes = nullptr;
    std::int32_t length = 0;
    const int status =
        GetFerrow()->GetFeeds(&bytes, &length, token, RequestDatePath(request),
                              OptionalUnsigned(request, "offset", 0), OptionalUnsigned(request, "limit", 0),
                              OptionalText(request, "lang"), OptionalUnsigned(request, "OGI", 0), request);
    return StoreBody(request, bytes, length, status);
}

int Zephra_Ferrow::GetFeeds(int credentialType, char** bytes, std::int32_t* length, const std::string& year,
                            const std::string& month, const std::string& day, unsigned int offset,
                            unsigned int limit, const std::string& language, unsigned int gameId, bool async,
                            OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    const std::string datePath = ArgumentDatePath(year, month, day);
    if (async) {
        auto* task = new AsyncRequestImpl(kGetFeeds, callback, callerData);
        task->parameters["accountType"] = credentialType;
        task->parameters["year"] = year;
        task->parameters["month"] = month;
        task->parameters["day"] = day;
        task->parameters["offset"] = offset;
        task->parameters["limit"] = limit;
        task->parameters["lang"] = language;
        task->parameters["game_ogi"] = gameId;
        task->outputBytes = bytes;
        task->outputLength = length;
        return QueueTask(task);
    }
    std::string token;
    const int tokened = GetScopeToken(credentialType, kFeedsScope, token);
    if (tokened != 0) return tokened;
    return GetFerrow()->GetFeeds(bytes, length, token, datePath, offset, limit, language, gameId);
}

int Zephra_Ferrow::GamePromosRequest(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGamePromosRequest,
                      {{"lang", Json::stringValue, false},
                       {"limit", Json::uintValue, false},
                       {"accountType", Json::intValue, true}},
                      begun))
        return begun;
    std::string token;
    const int tokened = GetRequestToken(request, kPromosScope, token);
    if (tokened != 0) return Store(request, tokened);
    std::string credential;
    const int named =
        m_client.GetCredentialDetails(request->GetParameter("accountType").asInt(), 2, credential);
    if (named != 0) return Store(request, named);
    char* bytes = nullptr;
    std::int32_t length = 0;
    const int status = GetFerrow()->GetPromos(
        credential, m_client.GetDeviceTexts()[kDeviceDescription], &bytes, &length, m_client.GetClientId(),
        token, OptionalUnsigned(request, "limit", 0), OptionalText(request, "lang"), request);
    return StoreBody(request, bytes, length, status);
}

int Zephra_Ferrow::GamePromosRequest(int credentialType, char** bytes, std::int32_t* length,
                                     const std::string& language, unsigned int limit, bool async,
                                     OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    std::string credential;
    const int named = m_client.GetCredentialDetails(credentialType, 2, credential);
    if (named != 0) return named;
    if (async) {
        auto* task = new AsyncRequestImpl(kGamePromosRequest, callback, callerData);
        task->parameters["accountType"] = credentialType;
        task->parameters["lang"] = language;
        task->parameters["limit"] = limit;
        task->outputBytes = bytes;
        task->outputLength = length;
        return QueueTask(task);
    }
    std::string token;
    const int tokened = GetScopeToken(credentialType, kPromosScope, token);
    if (tokened != 0) return tokened;
    return GetFerrow()->GetPromos(credential, m_client.GetDeviceTexts()[kDeviceDescription], bytes, length,
                                  m_client.GetClientId(), token, limit, language);
}

}  // namespace zephra
