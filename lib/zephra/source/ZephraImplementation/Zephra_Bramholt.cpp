#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"

#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "lib/zephra/source/Bramholt.h"
#include "lib/zephra/source/UserProfile.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

constexpr int kInvalid = Bramholt::kInvalidArgument;
constexpr int kNoManager = -1;

}  // namespace

Zephra_Bramholt::Zephra_Bramholt(Zephra& client) : ZephraFacade(client, kStorageService) {}

Zephra_Bramholt::~Zephra_Bramholt() = default;

std::unique_ptr<BaseServiceManager> Zephra_Bramholt::MakeManager(const std::string& address) {
    return std::make_unique<Bramholt>(address, m_client.GetClientId(), m_client.GetEnvironment());
}

Bramholt* Zephra_Bramholt::GetBramholt() {
    return static_cast<Bramholt*>(GetManager());
}

std::string Zephra_Bramholt::BuildOwner(int forCredentials, const std::string& forUsername) {
    if (forUsername.empty() || forUsername == "me") return "me";
    return BaseServiceManager::CredentialsToString(forCredentials) + ":" + forUsername;
}

int Zephra_Bramholt::SetData(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequestStyle(m_client, request, kSetData,
                           {{"key", Json::stringValue, true},
                            {"data", Json::stringValue, true},
                            {"credential", Json::stringValue, true},
                            {"visibility", Json::intValue, true}},
                           begun))
        return begun;
    return Write(request, false);
}

int Zephra_Bramholt::SetDataWithETag(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequestStyle(m_client, request, kSetDataWithETag,
                           {{"key", Json::stringValue, true},
                            {"data", Json::stringValue, true},
                            {"credential", Json::stringValue, true},
                            {"e-tag", Json::stringValue, true},
                            {"visibility", Json::intValue, true}},
                           begun))
        return begun;
    return Write(request, true);
}

int Zephra_Bramholt::Write(ZephraRequest* request, bool tagged) {
    const int visibility = request->GetParameter("visibility").asInt();
    // Refused before the start step, so nothing is sent.
    if (!Bramholt::IsVisibility(visibility)) return Store(request, kInvalid);
    const int started = StartService();
    if (started != 0) return Store(request, started);
    std::string token;
    const int tokened = GetRequestToken(request, kScope, token);
    if (tokened != 0) return Store(request, tokened);
    Bramholt* manager = GetBramholt();
    if (manager == nullptr) return Store(request, kNoManager);
    const std::string etag = tagged ? request->GetParameter("e-tag").asString() : std::string();
    // The answer's text goes on the request: its caller judges whether it reads.
    std::string answer;
    const int result = manager->SetDataWithETag(
        token, request->GetParameter("key").asString(), etag, request->GetParameter("data").asString(),
        request->GetParameter("credential").asString(), visibility, request, &answer);
    if (result == 0) request->SetResponse(answer);
    return Store(request, result);
}

int Zephra_Bramholt::GetData(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetData,
                      {{"key", Json::stringValue, true}, {"credential", Json::stringValue, true}}, begun))
        return begun;
    return Read(request, false);
}

int Zephra_Bramholt::GetDataWithETag(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetDataWithETag,
                      {{"key", Json::stringValue, true},
                       {"credential", Json::stringValue, true},
                       {"e-tag", Json::stringValue, true}},
                      begun))
        return begun;
    return Read(request, true);
}

int Zephra_Bramholt::Read(ZephraRequest* request, bool tagged) {
    std::string token;
    const int tokened = GetRequestToken(request, kScope, token);
    if (tokened != 0) return Store(request, tokened);
    Bramholt* manager = GetBramholt();
    if (manager == nullptr) return Store(request, kNoManager);
    char* body = nullptr;
    int length = 0;
    const std::string etag = tagged ? request->GetParameter("e-tag").asString() : std::string();
    const int result =
        manager->GetDataWithETag(token, request->GetParameter("key").asString(), etag, &body, &length,
                                 request->GetParameter("credential").asString(), request);
    // Kept whatever the status: an error's digits, nothing for a 304.
    if (tagged) {
        request->SetResponse(body, length);
    } else {
        request->SetResponse(std::string(body != nullptr ? body : "", static_cast<std::size_t>(length)));
    }
    std::free(body);
    return Store(request, result);
}

int Zephra_Bramholt::DeleteData(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kDeleteData, {{"key", Json::stringValue, true}}, begun)) return begun;
    std::string token;
    const int tokened = GetRequestToken(request, kScope, token);
    if (tokened != 0) return Store(request, tokened);
    Bramholt* manager = GetBramholt();
    if (manager == nullptr) return Store(request, kNoManager);
    return Store(request, manager->DeleteData(token, request->GetParameter("key").asString(), request));
}

int Zephra_Bramholt::SetData(const std::string& key, const std::string& data, int credentialType,
                             int forCredentials, const std::string& forUsername, int visibility, bool async,
                             OperationCallback callback, void* callerData) {
    return WriteData(kSetData, key, std::string(), data, credentialType, forCredentials, forUsername,
                     visibility, async, callback, callerData);
}

int Zephra_Bramholt::SetDataWithETag(const std::string& key, const std::string& etag, const std::string& data,
                                     int credentialType, int forCredentials, const std::string& forUsername,
                                     int visibility, bool async, OperationCallback callback,
                                     void* callerData) {
    return WriteData(kSetDataWithETag, key, etag, data, credentialType, forCredentials, forUsername,
                     visibility, async, callback, callerData);
}

int Zephra_Bramholt::WriteData(int operationCode, const std::string& key, const std::string& etag,
                               const std::string& data, int credentialType, int forCredentials,
                               const std::string& forUsername, int visibility, bool async,
                               OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (key.empty() || data.empty() || !Bramholt::IsVisibility(visibility)) return kInvalid;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async) {
        Json::Value parameters = TaskParameters({{"key", key},
                                                 {"data", data},
                                                 {"accountType", credentialType},
                                                 {"forCredentials", forCredentials},
                                                 {"forUsername", forUsername},
                                                 {"visibility", visibility}});
        if (operationCode == kSetDataWithETag) parameters["Etag"] = etag;
        return QueueTask(operationCode, std::move(parameters), callback, callerData);
    }
    std::string token;
    const int tokened = GetScopeToken(credentialType, kScope, token);
    if (tokened != 0) return tokened;
    Bramholt* manager = GetBramholt();
    if (manager == nullptr) return kNoManager;
    return manager->SetDataWithETag(token, key, etag, data, BuildOwner(forCredentials, forUsername),
                                    visibility);
}

int Zephra_Bramholt::GetData(const std::string& key, const std::string& accessToken, char** body, int* length,
                             bool async, OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (key.empty() || body == nullptr || length == nullptr) return kInvalid;
    if (async)
        return QueueTask(kGetData, TaskParameters({{"key", key}, {"corvaleToken", accessToken}}), callback,
                         callerData, body, length);
    // The caller's token: no login, no authorization.
    const int started = StartService();
    if (started != 0) return started;
    Bramholt* manager = GetBramholt();
    if (manager == nullptr) return kNoManager;
    return manager->GetData(accessToken, key, body, length, "me");
}

int Zephra_Bramholt::GetUserData(const std::string& key, char** body, int* length, int credentialType,
                                 int forCredentials, const std::string& forUsername, bool async,
                                 OperationCallback callback, void* callerData) {
    return ReadData(kGetUserData, key, std::string(), body, length, credentialType, forCredentials,
                    forUsername, async, callback, callerData);
}

int Zephra_Bramholt::GetDataWithETag(const std::string& key, const std::string& etag, char** body,
                                     int* length, int credentialType, int forCredentials,
                                     const std::string& forUsername, bool async, OperationCallback callback,
                                     void* callerData) {
    return ReadData(kGetDataWithETag, key, etag, body, length, credentialType, forCredentials, forUsername,
                    async, callback, callerData);
}

int Zephra_Bramholt::ReadData(int operationCode, const std::string& key, const std::string& etag, char** body,
                              int* length, int credentialType, int forCredentials,
                              const std::string& forUsername, bool async, OperationCallback callback,
                              void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    // The entity-tag read checks no key.
    if ((key.empty() && operationCode != kGetDataWithETag) || body == nullptr || length == nullptr)
        return kInvalid;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async) {
        Json::Value parameters = TaskParameters({{"key", key},
                                                 {"accountType", credentialType},
                                                 {"forUsername", forUsername},
                                                 {"forCredentials", forCredentials}});
        if (operationCode == kGetDataWithETag) parameters["Etag"] = etag;
        return QueueTask(operationCode, std::move(parameters), callback, callerData, body, length);
    }
    std::string token;
    const int tokened = GetScopeToken(credentialType, kScope, token);
    if (tokened != 0) return tokened;
    Bramholt* manager = GetBramholt();
    if (manager == nullptr) return kNoManager;
    return manager->GetDataWithETag(token, key, etag, body, length, BuildOwner(forCredentials, forUsername));
}

int Zephra_Bramholt::DeleteData(const std::string& key, int credentialType, bool async,
                                OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (key.empty()) return kInvalid;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueTask(kDeleteData, TaskParameters({{"accountType", credentialType}, {"key", key}}),
                         callback, callerData);
    std::string token;
    const int tokened = GetScopeToken(credentialType, kScope, token);
    if (tokened != 0) return tokened;
    Bramholt* manager = GetBramholt();
    if (manager == nullptr) return kNoManager;
    return manager->DeleteData(token, key);
}

}  // namespace zephra
