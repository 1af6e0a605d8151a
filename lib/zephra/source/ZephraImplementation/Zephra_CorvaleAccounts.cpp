// The authentication facade's accounts and credentials (Zephra_Corvale.h).
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

#include "lib/zephra/source/AccountRecords.h"
#include "lib/zephra/source/Corvale.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

constexpr const char* kAuthScope = "auth";
constexpr const char* kCredentialsScope = "auth_credentials";
// The credential types GetDistinctAccounts looks at.
constexpr int kLastDistinctType = BaseServiceManager::kDevice;

std::string Text(ZephraRequest* request, const char* name) {
    return request->GetParameter(name).asString();
}

int Int(ZephraRequest* request, const char* name) {
    return request->GetParameter(name).asInt();
}

}  // namespace

int Zephra_Corvale::CreateAccount(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kCreateAccount,
                      {{"username", Json::stringValue, true},
                       {"password", Json::stringValue, true},
                       {"contact_address", Json::stringValue, true},
                       {"language", Json::stringValue, true},
                       {"credential_type", Json::intValue, true}},
                      begun))
        return begun;
    return Store(request,
                 GetCorvale()->CreateAccount(Text(request, "username"), Int(request, "credential_type"),
                                             Text(request, "password"), Text(request, "contact_address"),
                                             Text(request, "language"), request));
}

int Zephra_Corvale::CreateAccount(const std::string& userName, int credentialType,
                                  const std::string& password, const std::string& contactAddress,
                                  const std::string& language, bool async, OperationCallback callback,
                                  void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async)
        return QueueTask(kCreateAccount,
                         TaskParameters({{"credentialType", credentialType},
                                         {"username", userName},
                                         {"password", password},
                                         {"contact_address", contactAddress},
                                         {"language", language}}),
                         callback, callerData);
    return WithManager([&](Corvale& manager, const std::string&) {
        return manager.CreateAccount(userName, credentialType, password, contactAddress, language);
    });
}

int Zephra_Corvale::ResetPassword(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kResetPassword,
                      {{"username", Json::stringValue, true}, {"accountType", Json::intValue, true}}, begun))
        return begun;
    return Store(request, GetCorvale()->ResetPassword(Text(request, "username"), Int(request, "accountType"),
                                                      request));
}

int Zephra_Corvale::ResetPassword(const std::string& userName, int credentialType, bool async,
                                  OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async)
        return QueueTask(kResetPassword,
                         TaskParameters({{"accountType", credentialType}, {"username", userName}}), callback,
                         callerData);
    return WithManager([&](Corvale& manager, const std::string&) {
        return manager.ResetPassword(userName, credentialType);
    });
}

int Zephra_Corvale::SendCredentialUpdate(ZephraRequest* request, const std::string& password,
                                         const std::string& contactAddress,
                                         const std::string& contactAddressType) {
    return WithRequestToken(request, kCredentialsScope, [&](Corvale& manager, const std::string& token) {
        const int type = Int(request, "accountType");
        // Empty when the request brought its own token for a type not logged in.
        std::string user;
        m_client.GetCredentialDetails(type, 0, user);
        const int result = manager.UpdateCredential(user, type, token, password, contactAddress,
                                                    contactAddressType, request);
        if (result == 0 && !password.empty()) m_client.SetLoginPassword(type, password);
        return result;
    });
}

int Zephra_Corvale::SendCredentialUpdate(int credentialType, const std::string& password,
                                         const std::string& contactAddress,
                                         const std::string& contactAddressType) {
    return WithScopeToken(credentialType, kCredentialsScope, [&](Corvale& manager, const std::string& token) {
        Zephra::LoginCredentials_struct login;
        if (!m_client.GetLogin(credentialType, login)) return static_cast<int>(Zephra::kNotLoggedIn);
        const int result = manager.UpdateCredential(login.userName, login.credentialType, token, password,
                                                    contactAddress, contactAddressType);
        if (result == 0 && !password.empty()) m_client.SetLoginPassword(credentialType, password);
        return result;
    });
}

int Zephra_Corvale::ChangePassword(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kChangePassword,
                      {{"accountType", Json::intValue, true}, {"new_password", Json::stringValue, true}},
                      begun))
        return begun;
    return SendCredentialUpdate(request, Text(request, "new_password"), std::string(), std::string());
}

int Zephra_Corvale::ChangePassword(int credentialType, const std::string& newPassword, bool async,
                                   OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueTask(kChangePassword,
                         TaskParameters({{"accountType", credentialType}, {"new_password", newPassword}}),
                         callback, callerData);
    return SendCredentialUpdate(credentialType, newPassword, std::string(), std::string());
}

int Zephra_Corvale::ChangeContactAddress(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kChangeContactAddress,
                      {{"accountType", Json::intValue, true},
                       {"new_contact_address", Json::stringValue, true},
                       {"new_contact_address_type", Json::stringValue, true}},
                      begun))
        return begun;
    return SendCredentialUpdate(request, std::string(), Text(request, "new_contact_address"),
                                Text(request, "new_contact_address_type"));
}

int Zephra_Corvale::ChangeContactAddress(int credentialType, const std::string& newContactAddress,
                                         const std::string& newContactAddressType, bool async,
                                         OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueTask(kChangeContactAddress,
                         TaskParameters({{"accountType", credentialType},
                                         {"new_contact_address", newContactAddress},
                                         {"new_contact_address_type", newContactAddressType}}),
                         callback, callerData);
    return SendCredentialUpdate(credentialType, std::string(), newContactAddress, newContactAddressType);
}

int Zephra_Corvale::LinkCredential(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kLinkCredential,
                      {{"username", Json::stringValue, true},
                       {"password", Json::stringValue, true},
                       {"credential_type", Json::intValue, true},
                       {"credentialsToLinkTo", Json::intValue, true},
                       {"if_exists", Json::stringValue, true}},
                      begun))
        return begun;
    // The token is that of the account the credential joins.
    (*request)["accountType"] = Int(request, "credentialsToLinkTo");
    return WithRequestToken(request, kAuthScope, [&](Corvale& manager, const std::string& token) {
        return manager.LinkCredential(Text(request, "username"), Text(request, "password"),
                                      Int(request, "credential_type"), token, Text(request, "if_exists"),
                                      request);
    });
}

int Zephra_Corvale::LinkCredential(const std::string& userName, const std::string& password,
                                   int credentialType, int credentialsToLinkTo, const std::string& ifExists,
                                   bool async, OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialsToLinkTo);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueTask(kLinkCredential,
                         TaskParameters({{"credential_type", credentialType},
                                         {"username", userName},
                                         {"password", password},
                                         {"credentialsToLinkTo", credentialsToLinkTo},
                                         {"if_exists", ifExists}}),
                         callback, callerData);
    return WithScopeToken(credentialsToLinkTo, kAuthScope, [&](Corvale& manager, const std::string& token) {
        return manager.LinkCredential(userName, password, credentialType, token, ifExists);
    });
}

int Zephra_Corvale::UnlinkCredential(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kUnlinkCredential,
                      {{"account_type", Json::intValue, true},
                       {"credential_type", Json::intValue, true},
                       {"credential_username", Json::stringValue, true}},
                      begun))
        return begun;
    (*request)["accountType"] = Int(request, "account_type");
    return WithRequestToken(request, kAuthScope, [&](Corvale& manager, const std::string& token) {
        return manager.UnlinkCredential(Int(request, "credential_type"), Text(request, "credential_username"),
                                        token, request);
    });
}

int Zephra_Corvale::UnlinkCredential(int accountType, int credentialType,
                                     const std::string& credentialUserName, bool async,
                                     OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(accountType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueTask(kUnlinkCredential,
                         TaskParameters({{"account_type", accountType},
                                         {"credential_type", credentialType},
                                         {"credential_username", credentialUserName}}),
                         callback, callerData);
    return WithScopeToken(accountType, kAuthScope, [&](Corvale& manager, const std::string& token) {
        return manager.UnlinkCredential(credentialType, credentialUserName, token);
    });
}

int Zephra_Corvale::UserInfoToken(int credentialType, const std::string& userName,
                                  const std::string& password, std::string& token) {
    std::string loggedIn;
    if (m_client.GetCredentialDetails(credentialType, 0, loggedIn) == 0 && loggedIn == userName) {
        const int authorized = AuthorizeScope(credentialType, kAuthScope);
        if (authorized != 0) return authorized;
        return GetCachedToken(credentialType, token);
    }
    // Another user's record: a token of its own, never cached.
    return RequestAccessTokenForCredentials(&token, kAuthScope, credentialType, userName, password, false,
                                            nullptr, nullptr);
}

int Zephra_Corvale::GetUserInfo(int credentialType, const std::string& userName, const std::string& password,
                                ResponseList* list, bool async, OperationCallback callback,
                                void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async)
        return QueueTask(
            kGetUserInfo,
            TaskParameters({{"accountType", credentialType}, {"username", userName}, {"password", password}}),
            callback, callerData, TaskOutputs{.list = list});
    const int started = StartService();
    if (started != 0) return started;
    std::string token;
    const int tokened = UserInfoToken(credentialType, userName, password, token);
    if (tokened != 0) return tokened;
    Corvale* manager = GetCorvale();
    if (manager == nullptr) return -1;
    char* body = nullptr;
    std::int32_t length = 0;
    int result = manager->GetUserInfo(&body, &length, token);
    ResponseList ignored;
    if (result == 0)
        result = BaseServiceManager::ParseMessages(body, static_cast<std::size_t>(length),
                                                   list != nullptr ? *list : ignored,
                                                   AccountRecords::kResponseType);
    std::free(body);
    return result;
}

int Zephra_Corvale::GetDistinctAccounts(ResponseList* list, bool async, OperationCallback callback,
                                        void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async)
        return QueueTask(kGetDistinctAccounts, Json::Value(Json::objectValue), callback, callerData,
                         TaskOutputs{.list = list});
    const int started = StartService();
    if (started != 0) return started;
    std::map<std::string, int> pending;
    for (int type = 0; type <= kLastDistinctType; ++type) {
        std::string name;
        if (HasLoginCredentials(type) && m_client.GetCredentialDetails(type, 2, name) == 0)
            pending[name] = type;
    }
    std::map<int, std::string> distinct;
    const int result = AccountRecords::FindDistinctAccounts(
        std::move(pending),
        [this](int type, ResponseList& record) {
            Zephra::LoginCredentials_struct login;
            if (!m_client.GetLogin(type, login)) return static_cast<int>(Zephra::kNotLoggedIn);
            return GetUserInfo(type, login.userName, login.password, &record, false, nullptr, nullptr);
        },
        distinct);
    if (result != 0) return result;
    if (list != nullptr) list->push_back(AccountRecords::DistinctAccountsItem(distinct));
    return 0;
}

int Zephra_Corvale::GetCredentialConflicts(int credentialType1, int credentialType2,
                                           const std::string& userName2, const std::string& password2,
                                           ResponseList* list, bool async, OperationCallback callback,
                                           void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (!HasLoginCredentials(credentialType1)) return Zephra::kNotLoggedIn;
    if (async)
        return QueueTask(kGetCredentialConflicts,
                         TaskParameters({{"accountType1", credentialType1},
                                         {"accountType2", credentialType2},
                                         {"username2", userName2},
                                         {"password2", password2}}),
                         callback, callerData, TaskOutputs{.list = list});
    std::string userName1, password1;
    int detail = m_client.GetCredentialDetails(credentialType1, 0, userName1);
    if (detail == 0) detail = m_client.GetCredentialDetails(credentialType1, 1, password1);
    if (detail != 0) return detail;
    ResponseList first, second;
    // The first record's code is not looked at: an empty or unread one says enough.
    GetUserInfo(credentialType1, userName1, password1, &first, false, nullptr, nullptr);
    const int secondResult =
        GetUserInfo(credentialType2, userName2, password2, &second, false, nullptr, nullptr);
    ResponseList ignored;
    return AccountRecords::FindCredentialConflicts(first, second, secondResult,
                                                   list != nullptr ? *list : ignored);
}

}  // namespace zephra
