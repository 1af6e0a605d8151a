#include "lib/zephra/source/Corvale.h"

#include <algorithm>
#include <utility>

#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/OpCodes.h"

namespace zephra {

namespace {

constexpr const char* kAuthCredentialScope = "auth_credential";

}  // namespace

void Corvale::CorvaleToken::UpdateScopeList(std::int64_t now) {
    for (auto it = activeScopes.begin(); it != activeScopes.end();) {
        const std::int64_t lifetime =
            it->first == kAuthCredentialScope ? kAuthCredentialLifetime : kScopeLifetime;
        if (now - it->second > lifetime) {
            expiredScopes[it->first] = 0;
            it = activeScopes.erase(it);
        } else {
            ++it;
        }
    }
}

Corvale::Corvale(const std::string& host, const std::string& clientId, ServiceEnvironment environment,
                 ovwebtools::Mutex* recordLock)
    : BaseServiceManager(clientId, GetMaxThreadsPerService(10), std::move(environment),
                         kAuthenticationAnswerLimit),
      m_recordLock(recordLock != nullptr ? *recordLock : m_ownRecordLock) {
    SetServiceUrl(host);
}

void Corvale::ExpireScopes() {
    const std::int64_t now = Now();
    m_recordLock.Lock();
    for (auto& [type, record] : m_tokens) record.UpdateScopeList(now);
    m_recordLock.Unlock();
}

bool Corvale::PlanScopes(const CorvaleToken* record, const std::string& scope, std::vector<std::string>& list,
                         std::string& text) {
    list.clear();
    text.clear();
    for (std::size_t start = 0; start <= scope.size();) {
        std::size_t end = scope.find(' ', start);
        if (end == std::string::npos) end = scope.size();
        if (end > start) {
            list.push_back(scope.substr(start, end - start));
            text += (text.empty() ? "" : " ") + list.back();
        }
        start = end + 1;
    }
    if (record == nullptr) return false;
    if (std::all_of(list.begin(), list.end(),
                    [&](const std::string& piece) { return record->activeScopes.count(piece) != 0; }))
        return true;
    // The new token must carry every scope the type held before; an active
    // scope asked for again is listed twice, as the service has always seen it.
    for (const auto& [name, time] : record->activeScopes) {
        list.push_back(name);
        text += " " + name;
    }
    for (const auto& [name, zero] : record->expiredScopes) {
        if (std::find(list.begin(), list.end(), name) != list.end()) continue;
        list.push_back(name);
        text += " " + name;
    }
    return false;
}

bool Corvale::ReadAuthorizationAnswer(const std::string& body, CorvaleToken& token) {
    Json::Value answer;
    if (!ReadJsonAnswer(body.data(), body.size(), JsonStrictness::kLenient, answer) || !answer.isObject())
        return false;
    const auto text = [&](const char* name) {
        const Json::Value& value = answer[name];
        return value.isString() ? value.asString() : std::string();
    };
    token.accessToken = text("access_token");
    token.tokenType = text("token_type");
    if (answer["refresh_token"].isString()) token.refreshToken = answer["refresh_token"].asString();
    if (answer["approvals"].isObject()) {
        token.approvals = BaseJSONServiceResponse(answer["approvals"]);
    } else {
        token.approvals.reset();
    }
    return true;
}

std::string Corvale::AuthorizationParameters(const std::string& userName, const std::string& password,
                                             int credentialType, const std::string& scope,
                                             const std::string& deviceDescription, bool tokenOnly,
                                             const std::string& forUserName, int forCredentialType) const {
    std::string parameters;
    AppendParam(parameters, "client_id=", GetClientId());
    AppendParam(parameters, "&username=", CredentialsToString(credentialType) + ":" + userName);
    AppendParam(parameters, "&password=", password);
    AppendParam(parameters, "&grant_type=", "password");
    AppendParam(parameters, "&scope=", scope);
    AppendParam(parameters, "&device_id=", deviceDescription);
    if (!forUserName.empty()) {
        AppendParam(parameters, "&for_username=", forUserName);
        AppendParam(parameters, "&for_credential_type=", CredentialsToString(forCredentialType));
    }
    if (tokenOnly) parameters += "&access_token_only=1";
    return parameters;
}

int Corvale::Authorize(const std::string& userName, const std::string& password, int credentialType,
                       const std::string& scope, const std::string& deviceDescription, bool tokenOnly,
                       const std::string& forUserName, int forCredentialType, const ZephraRequest* bound) {
    m_exchangeLock.Lock();
    ExpireScopes();
    std::optional<CorvaleToken> record;
    m_recordLock.Lock();
    if (const auto found = m_tokens.find(credentialType); found != m_tokens.end()) record = found->second;
    m_recordLock.Unlock();
    std::vector<std::string> list;
    std::string text;
    if (PlanScopes(record ? &*record : nullptr, scope, list, text)) {
        m_exchangeLock.Unlock();
        return kStatusOk;
    }

    auto* request = new ServiceRequest(bound);
    request->method = static_cast<int>(ServiceMethod::kPost);
    request->operationCode = kAuthorizeCode;
    request->url = "https://" + GetHost() + "/authorize";
    request->parameters = AuthorizationParameters(userName, password, credentialType, text, deviceDescription,
                                                  tokenOnly, forUserName, forCredentialType);
    std::string answer;
    const int status = SendRequestText(request, answer);
    if (status != kStatusOk) {
        Log(3, "authorization of credential type %d: %d", credentialType, status);
        m_exchangeLock.Unlock();
        return status;
    }
    CorvaleToken read;
    if (!tokenOnly && !ReadAuthorizationAnswer(answer, read)) {
        Log(2, "the authorization answer for credential type %d is not JSON", credentialType);
        m_exchangeLock.Unlock();
        return kNotJson;
    }
    const std::int64_t now = Now();
    m_recordLock.Lock();
    const auto [it, made] = m_tokens.try_emplace(credentialType);
    CorvaleToken& stored = it->second;
    stored.credentialType = credentialType;
    if (tokenOnly) {
        stored.accessToken = answer;
    } else {
        stored.accessToken = std::move(read.accessToken);
        stored.tokenType = std::move(read.tokenType);
        stored.refreshToken = std::move(read.refreshToken);
        stored.approvals = std::move(read.approvals);
    }
    for (const std::string& name : list) stored.activeScopes[name] = now;
    m_recordLock.Unlock();
    Log(4, "credential type %d authorized (%s)", credentialType, made ? "new token" : "renewed");
    m_exchangeLock.Unlock();
    return kStatusOk;
}

int Corvale::RequestAccessToken(std::string& out, const std::string& userName, const std::string& password,
                                int credentialType, const std::string& scope,
                                const std::string& deviceDescription, bool tokenOnly,
                                const std::string& forUserName, int forCredentialType,
                                const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->method = static_cast<int>(ServiceMethod::kPost);
    request->operationCode = kRequestAccessTokenCode;
    request->url = "https://" + GetHost() + "/authorize";
    request->parameters =
        AuthorizationParameters(userName, password, credentialType, scope, deviceDescription, tokenOnly,
                                forUserName, forCredentialType);
    return SendRequestText(request, out);
}

std::string Corvale::GetToken(int credentialType) {
    std::string token = kTokenNotAvailable;
    GetCachedToken(credentialType, token);
    return token;
}

int Corvale::GetCachedToken(int credentialType, std::string& token) {
    m_recordLock.Lock();
    const auto found = m_tokens.find(credentialType);
    const bool has = found != m_tokens.end();
    if (has) token = found->second.accessToken;
    m_recordLock.Unlock();
    return has ? static_cast<int>(kStatusOk) : static_cast<int>(kNoRecord);
}

void Corvale::RemoveToken(int credentialType) {
    m_recordLock.Lock();
    m_tokens.erase(credentialType);
    m_recordLock.Unlock();
}

bool Corvale::GetRecord(int credentialType, CorvaleToken& record) {
    m_recordLock.Lock();
    const auto found = m_tokens.find(credentialType);
    const bool has = found != m_tokens.end();
    if (has) record = found->second;
    m_recordLock.Unlock();
    return has;
}

int Corvale::Authenticate(const std::string& userName, const std::string& password, int credentialType,
                          const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = kAuthenticateCode;
    request->url = "https://" + GetHost() + CredentialPath(credentialType, userName) + "/authenticate";
    AppendParam(request->parameters, "password=", password);
    AppendParam(request->parameters, "&client_id=", GetClientId());
    return SendRequestNoBody(request);
}

}  // namespace zephra
