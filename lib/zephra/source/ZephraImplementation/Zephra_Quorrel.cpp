#include "lib/zephra/source/ZephraImplementation/Zephra_Quorrel.h"

#include <json/value.h>

#include <utility>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/Quorrel.h"
#include "lib/zephra/source/ThreadManager.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

Zephra_Quorrel::Zephra_Quorrel(Zephra& client) : m_client(client) {}

Quorrel* Zephra_Quorrel::GetQuorrel() {
    return m_client.GetQuorrel();
}

int Zephra_Quorrel::GetServerTime(ZephraRequest* request) {
    int begun = 0;
    if (!ZephraFacade::BeginRequestStyle(m_client, request, kServerTime, {}, begun)) return begun;
    Quorrel* quorrel = GetQuorrel();
    std::int64_t time = 0;
    const int status = quorrel != nullptr ? quorrel->GetServerTime(time, request) : Zephra::kNotInitialized;
    request->SetResponseCode(status);
    request->SetResponse(static_cast<std::int32_t>(time));
    return status;
}

int Zephra_Quorrel::GetServerTime(std::int32_t* time, bool async, OperationCallback callback,
                                  void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async) {
        auto* task = new AsyncRequestImpl(kServerTime, callback, callerData);
        task->outputInteger = time;
        return m_client.GetThreadManager().PushTask(task);
    }
    Quorrel* quorrel = GetQuorrel();
    if (quorrel == nullptr) return Zephra::kNotInitialized;
    // The manager leaves the time as it was when it has no answer to read.
    std::int64_t seconds = time != nullptr ? *time : 0;
    const int status = quorrel->GetServerTime(seconds);
    if (time != nullptr) *time = static_cast<std::int32_t>(seconds);
    return status;
}

int Zephra_Quorrel::GetServiceUrl(ZephraRequest* request) {
    int begun = 0;
    if (!ZephraFacade::BeginRequestStyle(
            m_client, request, kServiceUrl,
            {{"serviceName", Json::stringValue, true}, {"accountType", Json::intValue, false}}, begun))
        return begun;
    Quorrel* quorrel = GetQuorrel();
    const std::string key = request->GetParameter("serviceName").asString();
    const Json::Value type = request->GetParameter("accountType");
    std::string address;
    int status = Zephra::kNotInitialized;
    if (quorrel != nullptr) {
        status = type.type() == Json::intValue
                     ? quorrel->GetServiceUrlForAccount(type.asInt(), key, address, request)
                     : quorrel->GetServiceUrl(key, address, request);
    }
    request->SetResponseCode(status);
    request->SetResponse(address);
    return status;
}

int Zephra_Quorrel::GetServiceUrl(const std::string& serviceKey, std::string* address, bool async,
                                  OperationCallback callback, void* callerData) {
    return Locate(kServiceUrl, 0, serviceKey, address, async, callback, callerData);
}

int Zephra_Quorrel::GetServiceUrlForAccount(int credentialType, const std::string& serviceKey,
                                            std::string* address, bool async, OperationCallback callback,
                                            void* callerData) {
    return Locate(kServiceUrlForAccount, credentialType, serviceKey, address, async, callback, callerData);
}

int Zephra_Quorrel::Locate(int operationCode, int credentialType, const std::string& serviceKey,
                           std::string* address, bool async, OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const bool forAccount = operationCode == kServiceUrlForAccount;
    if (async) {
        auto* task = new AsyncRequestImpl(operationCode, callback, callerData);
        task->parameters["serviceName"] = serviceKey;
        if (forAccount) task->parameters["accountType"] = credentialType;
        task->outputText = address;
        return m_client.GetThreadManager().PushTask(task);
    }
    Quorrel* quorrel = GetQuorrel();
    if (quorrel == nullptr) return Zephra::kNotInitialized;
    std::string located;
    const int status = forAccount ? quorrel->GetServiceUrlForAccount(credentialType, serviceKey, located)
                                  : quorrel->GetServiceUrl(serviceKey, located);
    if (status == 0 && address != nullptr) *address = located;
    return status;
}

int Zephra_Quorrel::CancelAllRequests(int mode) {
    if (!m_client.IsInitializedOrInitializing()) return Zephra::kNotInitialized;
    m_lock.Lock();
    const bool hasManager = m_client.GetServiceManagerLocked(Zephra::kLocatorIndex) != nullptr;
    m_lock.Unlock();
    if (!hasManager) return 0;
    // The pool answers what it drops with callbacks: never under the facade lock.
    if (mode == 1) m_client.GetThreadManager().CancelServiceRequests(kOperationGroup);
    m_lock.Lock();
    BaseServiceManager* manager = m_client.GetServiceManagerLocked(Zephra::kLocatorIndex);
    const int result = manager != nullptr ? manager->CancelAllRequests(mode) : 0;
    m_lock.Unlock();
    return result;
}

}  // namespace zephra
