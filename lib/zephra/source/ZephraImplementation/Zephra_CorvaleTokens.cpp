// The authentication facade's tokens outside the cache: asked for, refreshed
// and encrypted (Zephra_Corvale.h).
#include <cstdint>

#include "lib/zephra/source/Corvale.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

// The only grant the refresh sends, whatever the caller names.
constexpr const char* kRefreshGrant = "refresh_token";
constexpr int kInvalid = ZephraRequest::kInvalidParameter;

// A bare token for `scope` with this login, into `token` when given.
int BareToken(Corvale& manager, const Zephra::LoginCredentials_struct& login, const std::string& scope,
              const std::string& deviceDescription, std::string* token) {
    std::string answer;
    const int result =
        manager.RequestAccessToken(answer, login.userName, login.password, login.credentialType, scope,
                                   deviceDescription, true, std::string(), BaseServiceManager::kDevice);
    if (token != nullptr) *token = answer;
    return result;
}

}  // namespace

int Zephra_Corvale::RequestAccessToken(ZephraRequest* request) {
    Zephra::LoginCredentials_struct login;
    std::string forUser;
    int forType = 0;
    int result = 0;
    if (!BeginAuthorization(request, kRequestAccessToken, login, forUser, forType, result)) return result;
    Corvale* manager = GetCorvale();
    if (manager == nullptr) return Store(request, -1);
    std::string token;
    result = manager->RequestAccessToken(token, login.userName, login.password, login.credentialType,
                                         request->GetParameter("scope").asString(),
                                         m_client.GetDeviceTexts()[kDeviceDescription], true, forUser,
                                         forType, request);
    request->SetResponse(token);
    return Store(request, result);
}

int Zephra_Corvale::RequestAccessToken(std::string* token, const std::string& scope, int credentialType,
                                       bool async, OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueTask(kRequestAccessToken,
                         TaskParameters({{"scope", scope}, {"accountType", credentialType}}), callback,
                         callerData, TaskOutputs{.text = token});
    if (token != nullptr) token->clear();
    return WithManager([&](Corvale& manager, const std::string&) {
        Zephra::LoginCredentials_struct login;
        if (!m_client.GetLogin(credentialType, login)) return static_cast<int>(Zephra::kNotLoggedIn);
        return BareToken(manager, login, scope, m_client.GetDeviceTexts()[kDeviceDescription], token);
    });
}

int Zephra_Corvale::RequestAccessTokenForCredentials(std::string* token, const std::string& scope,
                                                     int credentialType, const std::string& userName,
                                                     const std::string& password, bool async,
                                                     OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (userName.empty() || password.empty() || scope.empty()) return kInvalid;
    if (async)
        return QueueTask(kRequestAccessTokenForCredentials,
                         TaskParameters({{"scope", scope},
                                         {"accountType", credentialType},
                                         {"username", userName},
                                         {"password", password}}),
                         callback, callerData, TaskOutputs{.text = token});
    if (token != nullptr) token->clear();
    return WithManager([&](Corvale& manager, const std::string&) {
        return BareToken(manager, {credentialType, userName, password}, scope,
                         m_client.GetDeviceTexts()[kDeviceDescription], token);
    });
}

int Zephra_Corvale::RefreshAccessToken(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kRefreshAccessToken,
                      {{"refresh_token", Json::stringValue, true}, {"scope", Json::stringValue, false}},
                      begun))
        return begun;
    std::string answer;
    const int result = GetCorvale()->RefreshAccessToken(answer, kRefreshGrant,
                                                        request->GetParameter("refresh_token").asString(),
                                                        OptionalText(request, "scope"), request);
    request->SetResponse(answer);
    return Store(request, result);
}

int Zephra_Corvale::RefreshAccessToken(std::string* answer, const std::string& grantType,
                                       const std::string& refreshToken, const std::string& scope, bool async,
                                       OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async)
        return QueueTask(
            kRefreshAccessToken,
            TaskParameters({{"grant_type", grantType}, {"refresh_token", refreshToken}, {"scope", scope}}),
            callback, callerData, TaskOutputs{.text = answer});
    return WithManager([&](Corvale& manager, const std::string&) {
        std::string text;
        const int result = manager.RefreshAccessToken(text, kRefreshGrant, refreshToken, scope);
        if (answer != nullptr) *answer = text;
        return result;
    });
}

int Zephra_Corvale::EncryptToken(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kEncryptToken,
                      {{"access_token", Json::stringValue, true}, {"nonce", Json::stringValue, false}},
                      begun))
        return begun;
    char* bytes = nullptr;
    std::int32_t length = 0;
    const int result = GetCorvale()->EncryptToken(request->GetParameter("access_token").asString(),
                                                  OptionalText(request, "nonce"), &bytes, &length, request);
    return StoreBody(request, bytes, length, result);
}

int Zephra_Corvale::EncryptToken(const std::string& token, const std::string& nonce, char** bytes,
                                 int* length, bool async, OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    // The body has nowhere to go.
    if (bytes == nullptr || length == nullptr) return kInvalid;
    if (async)
        return QueueTask(kEncryptToken, TaskParameters({{"token", token}, {"nonce", nonce}}), callback,
                         callerData, bytes, length);
    return WithManager([&](Corvale& manager, const std::string&) {
        return manager.EncryptToken(token, nonce, bytes, length);
    });
}

}  // namespace zephra
