#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"

#include <utility>

#include "lib/zephra/source/Corvale.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

constexpr int kServiceIndex = ZephraFacade::kAuthService.index;

}  // namespace

Zephra_Corvale::Zephra_Corvale(Zephra& client) : ZephraFacade(client, kAuthService) {}

std::unique_ptr<BaseServiceManager> Zephra_Corvale::MakeManager(const std::string& address) {
    return std::make_unique<Corvale>(address, m_client.GetClientId(), m_client.GetEnvironment(),
                                     &m_client.GetCredentialLock());
}

Corvale* Zephra_Corvale::GetCorvale() {
    return static_cast<Corvale*>(GetManager());
}

int Zephra_Corvale::AuthorizeType(int credentialType, const std::string& scope,
                                  const std::string& forUserName, int forCredentialType,
                                  const ZephraRequest* bound) {
    Zephra::LoginCredentials_struct login;
    // Logged out since the caller's check.
    if (!m_client.GetLogin(credentialType, login)) return Zephra::kNotLoggedIn;
    Corvale* manager = GetCorvale();
    if (manager == nullptr) return -1;
    return manager->Authorize(login.userName, login.password, login.credentialType, scope,
                              m_client.GetDeviceTexts()[kDeviceDescription], false, forUserName,
                              forCredentialType, bound);
}

int Zephra_Corvale::Login(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kLogin,
                      {{"accountType", Json::intValue, true},
                       {"username", Json::stringValue, true},
                       {"password", Json::stringValue, true}},
                      begun))
        return begun;
    Zephra::LoginCredentials_struct login;
    login.credentialType = request->GetParameter("accountType").asInt();
    login.userName = request->GetParameter("username").asString();
    login.password = request->GetParameter("password").asString();
    Corvale* manager = GetCorvale();
    const int result = manager->Authenticate(login.userName, login.password, login.credentialType);
    if (result == 0) m_client.SetLogin(login);
    return Store(request, result);
}

int Zephra_Corvale::Login(int credentialType, const std::string& userName, const std::string& password,
                          bool async, OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (HasLoginCredentials(credentialType)) Logout(credentialType);
    if (async) {
        Json::Value parameters(Json::objectValue);
        parameters["accountType"] = credentialType;
        parameters["username"] = userName;
        parameters["password"] = password;
        return QueueTask(kLogin, std::move(parameters), callback, callerData);
    }
    const int result = Authenticate(userName, password, credentialType, false, nullptr, nullptr);
    if (result == 0) m_client.SetLogin({credentialType, userName, password});
    return result;
}

bool Zephra_Corvale::BeginAuthorization(ZephraRequest* request, int operationCode,
                                        Zephra::LoginCredentials_struct& login, std::string& forUserName,
                                        int& forCredentialType, int& result) {
    if (!BeginRequest(request, operationCode,
                      {{"accountType", Json::intValue, true},
                       {"scope", Json::stringValue, true},
                       {"for_username", Json::stringValue, false},
                       {"for_credential_type", Json::intValue, false}},
                      result))
        return false;
    const int type = request->GetParameter("accountType").asInt();
    result = m_client.IsLoggedIn(type);
    // Logged out since the check: the same code.
    if (result == 0 && !m_client.GetLogin(type, login)) result = Zephra::kNotLoggedIn;
    if (result != 0) {
        Store(request, result);
        return false;
    }
    const Json::Value forUser = request->GetParameter("for_username");
    const Json::Value forType = request->GetParameter("for_credential_type");
    forUserName = forUser.isNull() ? std::string() : forUser.asString();
    forCredentialType = forType.isNull() ? BaseServiceManager::kDevice : forType.asInt();
    return true;
}

int Zephra_Corvale::Authorize(ZephraRequest* request) {
    Zephra::LoginCredentials_struct login;
    std::string forUser;
    int forType = 0;
    int result = 0;
    if (!BeginAuthorization(request, kAuthorize, login, forUser, forType, result)) return result;
    Corvale* manager = GetCorvale();
    if (manager == nullptr) return Store(request, -1);
    return Store(request, manager->Authorize(login.userName, login.password, login.credentialType,
                                             request->GetParameter("scope").asString(),
                                             m_client.GetDeviceTexts()[kDeviceDescription], false, forUser,
                                             forType, request));
}

int Zephra_Corvale::WithRequestToken(ZephraRequest* request, const char* scope, const ManagerCall& call) {
    std::string token;
    const int tokened = GetRequestToken(request, scope, token);
    if (tokened != 0) return Store(request, tokened);
    Corvale* manager = GetCorvale();
    if (manager == nullptr) return Store(request, -1);
    return Store(request, call(*manager, token));
}

int Zephra_Corvale::WithScopeToken(int credentialType, const char* scope, const ManagerCall& call) {
    std::string token;
    const int tokened = GetScopeToken(credentialType, scope, token);
    if (tokened != 0) return tokened;
    Corvale* manager = GetCorvale();
    if (manager == nullptr) return -1;
    return call(*manager, token);
}

int Zephra_Corvale::WithManager(const ManagerCall& call) {
    const int started = StartService();
    if (started != 0) return started;
    Corvale* manager = GetCorvale();
    if (manager == nullptr) return -1;
    return call(*manager, std::string());
}

int Zephra_Corvale::Authorize(const std::string& scope, int credentialType, bool async,
                              OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async) {
        Json::Value parameters(Json::objectValue);
        parameters["serviceName"] = scope;
        parameters["accountType"] = credentialType;
        return QueueTask(kAuthorize, std::move(parameters), callback, callerData);
    }
    const int started = StartService();
    if (started != 0) return started;
    return AuthorizeType(credentialType, scope, std::string(), BaseServiceManager::kDevice, nullptr);
}

int Zephra_Corvale::Authenticate(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kAuthenticate,
                      {{"username", Json::stringValue, true},
                       {"password", Json::stringValue, true},
                       {"credential_type", Json::intValue, true}},
                      begun))
        return begun;
    return Store(request,
                 GetCorvale()->Authenticate(request->GetParameter("username").asString(),
                                            request->GetParameter("password").asString(),
                                            request->GetParameter("credential_type").asInt(), request));
}

int Zephra_Corvale::Authenticate(const std::string& userName, const std::string& password, int credentialType,
                                 bool async, OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async) {
        Json::Value parameters(Json::objectValue);
        parameters["credentialType"] = credentialType;
        parameters["username"] = userName;
        parameters["password"] = password;
        return QueueTask(kAuthenticate, std::move(parameters), callback, callerData);
    }
    const int started = StartService();
    if (started != 0) return started;
    return GetCorvale()->Authenticate(userName, password, credentialType);
}

std::string Zephra_Corvale::GetCorvaleToken(int credentialType) {
    if (!m_client.IsInitialized()) return kNotInitializedText;
    std::string token = Corvale::kTokenNotAvailable;
    GetCachedToken(credentialType, token);
    return token;
}

int Zephra_Corvale::GetCachedToken(int credentialType, std::string& token) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    GetLock().Lock();
    auto* manager = static_cast<Corvale*>(m_client.GetServiceManagerLocked(kServiceIndex));
    const int result = manager != nullptr ? manager->GetCachedToken(credentialType, token) : kNoManager;
    GetLock().Unlock();
    return result;
}

bool Zephra_Corvale::HasLoginCredentials(int credentialType) {
    return credentialType == BaseServiceManager::kDevice || m_client.HasLogin(credentialType);
}

void Zephra_Corvale::Logout(int credentialType) {
    m_client.RemoveLogin(credentialType);
    if (Corvale* manager = GetCorvale()) manager->RemoveToken(credentialType);
}

}  // namespace zephra
