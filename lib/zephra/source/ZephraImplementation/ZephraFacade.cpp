#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"

#include <json/value.h>

#include <cstdlib>
#include <utility>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/Quorrel.h"
#include "lib/zephra/source/ThreadManager.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

ZephraFacade::ZephraFacade(Zephra& client, const Service& service) : m_client(client), m_service(service) {}

BaseServiceManager* ZephraFacade::GetManager() {
    return m_client.GetServiceManager(m_service.index);
}

int ZephraFacade::StartService() {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    ovwebtools::Mutex& start = m_client.GetStartLock(m_service.index);
    start.Lock();
    int result = 0;
    if (GetManager() == nullptr) {
        std::string address;
        const int located = m_client.GetServiceUrl(m_service.key, &address, false, nullptr, nullptr);
        // Installed under the facade lock (the client's lock of this index).
        if (located == 0) m_client.SetServiceManager(m_service.index, MakeManager(address));
        if (GetManager() == nullptr) {
            Log(2, "service \"%s\" not started: %d", m_service.key, located);
            result = -1;
        }
    }
    start.Unlock();
    return result;
}

bool ZephraFacade::BeginRequestStyle(Zephra& client, ZephraRequest* request, int operationCode,
                                     std::initializer_list<Parameter> parameters, int& result) {
    return BeginRequestStyle(client, request, operationCode, std::vector<Parameter>(parameters), result);
}

bool ZephraFacade::BeginRequestStyle(Zephra& client, ZephraRequest* request, int operationCode,
                                     const std::vector<Parameter>& parameters, int& result) {
    if (!client.IsInitialized()) {
        request->SetResponseCode(Zephra::kNotInitialized);
        result = Zephra::kNotInitialized;
        return false;
    }
    // Every check runs, so each wrong parameter is looked at.
    for (const Parameter& parameter : parameters) {
        if (parameter.mandatory) {
            request->ValidateMandatoryParam(parameter.name, parameter.type);
        } else {
            request->ValidateOptionalParam(parameter.name, parameter.type);
        }
    }
    if (!request->IsValid()) {
        result = request->GetResponseCode();
        return false;
    }
    if (request->IsAsynchronous()) {
        request->SetOperationCode(operationCode);
        result = client.QueueRequest(*request);
        return false;
    }
    return true;
}

bool ZephraFacade::BeginRequest(ZephraRequest* request, int operationCode,
                                std::initializer_list<Parameter> parameters, int& result) {
    if (!BeginRequestStyle(m_client, request, operationCode, parameters, result)) return false;
    result = StartService();
    if (result == 0) return true;
    request->SetResponseCode(result);
    return false;
}

int ZephraFacade::AuthorizeScopeRequest(ZephraRequest* request) {
    if (!m_client.IsInitialized()) {
        request->SetResponseCode(Zephra::kNotInitialized);
        return Zephra::kNotInitialized;
    }
    const int started = StartService();
    if (started != 0) return started;
    return m_client.AuthorizeRequest(request);
}

int ZephraFacade::GetRequestToken(ZephraRequest* request, const std::string& scope, std::string& token) {
    if (!m_client.IsInitialized()) {
        request->SetResponseCode(Zephra::kNotInitialized);
        return Zephra::kNotInitialized;
    }
    token = request->GetAccessToken();
    if (!token.empty()) return 0;
    if (request->ValidateMandatoryParam("accountType", Json::intValue) != 0 || !request->IsValid())
        return request->GetResponseCode();
    const int type = request->GetParameter("accountType").asInt();
    const int loggedIn = m_client.IsLoggedIn(type);
    if (loggedIn != 0) {
        request->SetResponseCode(loggedIn);
        return loggedIn;
    }
    (*request)["scope"] = scope;
    const int authorized = AuthorizeScopeRequest(request);
    if (authorized != 0) return authorized;
    return GetAuthorizedToken(type, token);
}

int ZephraFacade::AuthorizeScope(int credentialType, const std::string& scope) {
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    const int started = StartService();
    if (started != 0) return started;
    return m_client.Authorize(scope, credentialType, false, nullptr, nullptr);
}

int ZephraFacade::GetAuthorizedToken(int credentialType, std::string& token) {
    std::string cached;
    const int result = m_client.GetZephraCorvale().GetCachedToken(credentialType, cached);
    if (result == Zephra::kNotInitialized) return result;
    if (result != 0) return Zephra::kNotLoggedIn;
    token = cached;
    return 0;
}

int ZephraFacade::GetScopeToken(int credentialType, const std::string& scope, std::string& token) {
    const int authorized = AuthorizeScope(credentialType, scope);
    if (authorized != 0) return authorized;
    return GetAuthorizedToken(credentialType, token);
}

int ZephraFacade::QueueTask(int operationCode, Json::Value parameters, OperationCallback callback,
                            void* callerData, char** body, std::int32_t* length) {
    return QueueTask(operationCode, std::move(parameters), callback, callerData,
                     TaskOutputs{.bytes = body, .length = length});
}

int ZephraFacade::QueueTask(int operationCode, Json::Value parameters, OperationCallback callback,
                            void* callerData, const TaskOutputs& outputs) {
    auto* task = new AsyncRequestImpl(operationCode, callback, callerData);
    task->parameters = std::move(parameters);
    task->outputList = outputs.list;
    task->outputText = outputs.text;
    task->outputBytes = outputs.bytes;
    task->outputLength = outputs.length;
    return QueueTask(task);
}

int ZephraFacade::QueueTask(AsyncRequestImpl* task) {
    return m_client.GetThreadManager().PushTask(task);
}

Json::Value ZephraFacade::TaskParameters(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value parameters(Json::objectValue);
    for (const auto& [name, value] : members) parameters[name] = value;
    return parameters;
}

int ZephraFacade::Store(ZephraRequest* request, int result) {
    request->SetResponseCode(result);
    return result;
}

int ZephraFacade::StoreBody(ZephraRequest* request, char* bytes, std::int32_t length, int status) {
    request->SetResponse(bytes, length);
    std::free(bytes);
    return Store(request, status);
}

int ZephraFacade::OptionalInt(ZephraRequest* request, const char* name, int absent) {
    const Json::Value value = request->GetParameter(name);
    return value.isInt() ? value.asInt() : absent;
}

unsigned int ZephraFacade::OptionalUnsigned(ZephraRequest* request, const char* name, unsigned int absent) {
    const Json::Value value = request->GetParameter(name);
    return value.isUInt() ? value.asUInt() : absent;
}

bool ZephraFacade::OptionalBool(ZephraRequest* request, const char* name, bool absent) {
    const Json::Value value = request->GetParameter(name);
    return value.isBool() ? value.asBool() : absent;
}

std::string ZephraFacade::OptionalText(ZephraRequest* request, const char* name) {
    const Json::Value value = request->GetParameter(name);
    return value.isString() ? value.asString() : std::string();
}

int ZephraFacade::CancelAllRequests(int mode) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    m_lock.Lock();
    const bool hasManager = m_client.GetServiceManagerLocked(m_service.index) != nullptr;
    if (!hasManager) {
        if (Quorrel* locator = m_client.GetQuorrel()) locator->CancelRequest(m_service.locateCode);
    }
    m_lock.Unlock();
    if (!hasManager) return 0;
    // The pool answers what it drops with callbacks: never under the facade lock.
    if (mode == 1) m_client.GetThreadManager().CancelServiceRequests(m_service.operationGroup);
    m_lock.Lock();
    BaseServiceManager* manager = m_client.GetServiceManagerLocked(m_service.index);
    const int result = manager != nullptr ? manager->CancelAllRequests(mode) : 0;
    m_lock.Unlock();
    return result;
}

}  // namespace zephra
