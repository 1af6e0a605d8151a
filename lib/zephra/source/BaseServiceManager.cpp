#include "lib/zephra/source/BaseServiceManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/Log.h"
#include "webtools/Codecs.h"
#include "webtools/ErrorCodes.h"
#include "webtools/MainLoop.h"
#include "webtools/ServiceUrl.h"
#include "webtools/UrlRequest.h"
#include "webtools/UrlResponse.h"

namespace zephra {

namespace {

constexpr const char* kCredentialNames[] = {
    "facebook", "google",    "msnlive", "xboxlive", "kakao",   "tango", "ovlive",
    "corvale",  "gree",      "twitter", "game",     "ldap",    "weibo", "gamecenter",
    "renren",   "vkontakte", "iphone",  "android",  "corvale", "dev",
};

const char* MethodName(int method) {
    static const char* const kNames[] = {"GET", "POST", "DELETE", "HEAD"};
    return method >= 0 && method < 4 ? kNames[method] : "?";
}

}  // namespace

BaseServiceManager::BaseServiceManager(const std::string& clientId, int maxConnections,
                                       ServiceEnvironment environment, std::size_t answerLimit)
    : m_clientId(clientId),
      m_maxConnections(maxConnections < 1 ? 1 : maxConnections),
      m_environment(std::move(environment)) {
    m_environment.connection.bodyLimit = std::min(m_environment.connection.bodyLimit, answerLimit);
    m_refreshTime = Now();
    m_slots.emplace_back();
    m_slots[0].connection = m_environment.web.CreateUrlConnection(m_environment.connection);
}

BaseServiceManager::~BaseServiceManager() {
    Close();
    m_lock.Lock();
    for (Slot& slot : m_slots) {
        if (slot.connection.IsRunning()) slot.connection.CancelRequest();
        slot.connection.Release();
    }
    m_lock.Unlock();
}

std::int64_t BaseServiceManager::Now() const {
    return m_environment.clockSeconds ? m_environment.clockSeconds()
                                      : static_cast<std::int64_t>(std::time(nullptr));
}

ServiceRequest* BaseServiceManager::NewTokenRequest(int operationCode, ServiceMethod method,
                                                    const std::string& path, const std::string& token,
                                                    const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = operationCode;
    request->method = static_cast<int>(method);
    request->url = "https://" + GetHost() + path;
    AppendParam(request->parameters, "access_token=", token);
    return request;
}

void BaseServiceManager::Update() {
    m_lock.Lock();
    const std::int64_t now = Now();
    if (m_environment.refreshLinks &&
        (m_startedRequests >= kRefreshAfterRequests ||
         (m_startedRequests > 0 && now - m_refreshTime >= kRefreshAfterSeconds))) {
        m_needsRefresh = true;
    }
    for (Slot& slot : m_slots) {
        if (slot.running == nullptr) continue;
        if (slot.running->IsCancelled()) {
            AbortRunning(slot);
        } else if (GetConnectionState(slot) != kConnectionRunning) {
            ServiceRequest* done = std::exchange(slot.running, nullptr);
            CompleteRequest(slot, done);
            done->Release();
        }
    }
    while (!m_queue.empty()) {
        ServiceRequest* next = m_queue.front();
        if (next->IsCancelled()) {
            m_queue.pop_front();
            FinishQueued(next);
            continue;
        }
        Slot* free = nullptr;
        for (Slot& slot : m_slots) {
            if (slot.running == nullptr && GetConnectionState(slot) != kConnectionRunning) {
                free = &slot;
                break;
            }
        }
        if (free == nullptr && static_cast<int>(m_slots.size()) < m_maxConnections) {
            m_slots.emplace_back();
            free = &m_slots.back();
        }
        if (free == nullptr) break;
        m_queue.pop_front();
        ++m_startedRequests;
        if (StartRequest(*free, next)) {
            free->running = next;
        } else {
            const int code =
                static_cast<int>(free->connection.IsHandleValid() ? free->connection.GetLastError()
                                                                  : ovwebtools::kErrorInvalidHandle);
            Log(2, "request %d not started: %s", next->operationCode, UrlForLog(*next).c_str());
            next->Finish(code == 0 ? static_cast<int>(ovwebtools::kErrorTransferFailed) : code, "");
            next->Release();
        }
    }
    // Idle connections beyond the first go.
    while (m_slots.size() > 1 && m_slots.back().running == nullptr &&
           GetConnectionState(m_slots.back()) != kConnectionRunning) {
        m_slots.back().connection.Release();
        m_slots.pop_back();
    }
    m_lock.Unlock();
}

bool BaseServiceManager::NeedsLinkRefreshing() {
    m_lock.Lock();
    const bool needed = m_needsRefresh;
    m_lock.Unlock();
    return needed;
}

void BaseServiceManager::SetServerDate(const std::string&) {}

std::string BaseServiceManager::GetServerDate() {
    return {};
}

void BaseServiceManager::OnResponse(int, const std::string&, const ServiceRequest&) {}

void BaseServiceManager::SetServiceUrl(const std::string& host) {
    m_lock.Lock();
    m_host = host;
    m_lock.Unlock();
    ResetLinkRefresh();
}

void BaseServiceManager::ResetLinkRefresh() {
    m_lock.Lock();
    m_startedRequests = 0;
    m_refreshTime = Now();
    m_needsRefresh = false;
    m_lock.Unlock();
}

std::string BaseServiceManager::GetHost() {
    m_lock.Lock();
    std::string host = m_host;
    m_lock.Unlock();
    return host;
}

int BaseServiceManager::GetStartedRequestCount() {
    m_lock.Lock();
    const int count = m_startedRequests;
    m_lock.Unlock();
    return count;
}

void BaseServiceManager::FinishQueued(ServiceRequest* request) {
    request->Finish(kStatusCancelled, "606");
    request->Release();
}

void BaseServiceManager::AbortRunning(Slot& slot) {
    ServiceRequest* request = std::exchange(slot.running, nullptr);
    if (request == nullptr) return;
    // The connection winds down on its own; it takes no new request before.
    slot.connection.CancelRequest();
    request->Finish(kStatusCancelled, "606");
    request->Release();
}

int BaseServiceManager::CancelRequest(int operationCode) {
    m_lock.Lock();
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if ((*it)->operationCode == operationCode) {
            FinishQueued(*it);
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    for (Slot& slot : m_slots) {
        if (slot.running != nullptr && slot.running->operationCode == operationCode) AbortRunning(slot);
    }
    m_lock.Unlock();
    return 0;
}

int BaseServiceManager::CancelAllRequests(int mode) {
    m_lock.Lock();
    if (mode == 1) {
        for (ServiceRequest* request : m_queue) FinishQueued(request);
        m_queue.clear();
    }
    for (Slot& slot : m_slots) AbortRunning(slot);
    m_lock.Unlock();
    return 0;
}

void BaseServiceManager::Close() {
    m_lock.Lock();
    m_closed = true;
    m_lock.Unlock();
    CancelAllRequests(1);
}

int BaseServiceManager::GetConnectionState(const Slot& slot) const {
    switch (slot.connection.GetState()) {
        case ovwebtools::UrlConnection::kStateAttached:
        case ovwebtools::UrlConnection::kStateRunning:
            return kConnectionRunning;
        case ovwebtools::UrlConnection::kStateReady:
            return kConnectionFinished;
        default:
            return kConnectionFailed;
    }
}

bool BaseServiceManager::StartRequest(Slot& slot, ServiceRequest* request) {
    if (!slot.connection.IsHandleValid() ||
        !slot.settings.ConnectionIsCompatible(request->connectionSettings)) {
        slot.connection.Release();
        ovwebtools::UrlConnection::CreationSettings settings = m_environment.connection;
        settings.followRedirects = request->connectionSettings.followRedirects;
        slot.connection = m_environment.web.CreateUrlConnection(settings);
        slot.settings = request->connectionSettings;
    }
    ovwebtools::UrlRequest http = m_environment.web.CreateUrlRequest();
    bool built = http.SetUrl(request->url.c_str()) == ovwebtools::kOk &&
                 http.SetMethod(ToWebToolsMethod(request->method)) == ovwebtools::kOk;
    if (built && !request->parameters.empty()) built = http.SetData(request->parameters) == ovwebtools::kOk;
    for (const auto& [name, value] : request->requestHeaders) {
        if (built) built = http.AddHeader(name.c_str(), value.c_str()) == ovwebtools::kOk;
    }
    if (!built || slot.connection.StartRequest(http) != ovwebtools::kOk) return false;
    request->completion.Lock();
    request->state = ServiceRequest::kRunning;
    request->startedAt = std::chrono::steady_clock::now();
    request->completion.Unlock();
    Log(4, "request %d: %s %s", request->operationCode, MethodName(request->method),
        UrlForLog(*request).c_str());
    return true;
}

void BaseServiceManager::CompleteRequest(Slot& slot, ServiceRequest* request) {
    const ovwebtools::UrlResponse answer = slot.connection.GetUrlResponse();
    const int http = answer.GetResponseCode();
    request->httpStatus = http;
    if (http == 0) {
        const std::uint32_t code = slot.connection.GetLastError();
        const int status =
            static_cast<int>(code == ovwebtools::kOk ? ovwebtools::kErrorTransferFailed : code);
        Log(3, "request %d failed: 0x%08X", request->operationCode, static_cast<unsigned>(status));
        OnResponse(status, std::string(), *request);
        request->Finish(status, "");
        return;
    }
    if (http >= 400) {
        Log(3, "request %d answered %d", request->operationCode, http);
        OnResponse(http, std::string(), *request);
        request->Finish(http, std::to_string(http));
        return;
    }
    std::string body;
    answer.GetDataAsString(body);
    for (auto& [name, value] : request->responseHeaders) {
        answer.GetHeader(name, value);
    }
    std::string date;
    if (answer.GetHeader("Date", date)) SetServerDate(date);
    const int status = http == 200 || http == 202 ? kStatusOk : http;
    OnResponse(status, body, *request);
    request->Finish(status, body);
}

int BaseServiceManager::Send(ServiceRequest* request, const char* caller) {
    const std::string waiter = "zephra " + std::string(caller != nullptr ? caller : "?") + " (operation " +
                               std::to_string(request->operationCode) + ", " + UrlForLog(*request) + ")";
    ovwebtools::CheckNetworkWaitAllowed(waiter.c_str());
    if (!IsUrlAllowed(request->url)) {
        Log(2, "request %d refused: %s is not https", request->operationCode, UrlForLog(*request).c_str());
        request->Finish(kStatusNoAddress, "");
        return kStatusNoAddress;
    }
    m_lock.Lock();
    if (m_closed) {
        m_lock.Unlock();
        request->Finish(kStatusCancelled, "606");
        return kStatusCancelled;
    }
    request->AddRef();
    request->queuedAt = std::chrono::steady_clock::now();
    m_queue.push_back(request);
    m_lock.Unlock();
    request->WaitDone();
    request->completion.Lock();
    request->collected = true;
    const int status = request->status;
    request->completion.Unlock();
    return status;
}

int BaseServiceManager::SendRequest(ServiceRequest* request, char** bytes, std::int32_t* length,
                                    const char* caller) {
    *bytes = nullptr;
    *length = 0;
    const int status = Send(request, caller);
    if (!request->response.empty()) {
        *bytes = static_cast<char*>(std::malloc(request->response.size()));
        if (*bytes != nullptr) {
            std::memcpy(*bytes, request->response.data(), request->response.size());
            *length = static_cast<std::int32_t>(request->response.size());
        }
    }
    request->completion.Lock();
    request->state = ServiceRequest::kCollected;
    request->completion.Unlock();
    request->Release();
    return status;
}

int BaseServiceManager::SendRequestText(ServiceRequest* request, std::string& text, const char* caller) {
    const int status = Send(request, caller);
    text.assign(request->response.c_str());
    request->completion.Lock();
    request->state = ServiceRequest::kCollected;
    request->completion.Unlock();
    request->Release();
    return status;
}

int BaseServiceManager::SendRequestNoBody(ServiceRequest* request, const char* caller) {
    const int status = Send(request, caller);
    request->completion.Lock();
    request->state = ServiceRequest::kCollected;
    request->completion.Unlock();
    request->Release();
    return status;
}

void BaseServiceManager::AppendParam(std::string& target, const std::string& key, const std::string& value) {
    if (key.empty() || value.empty()) return;
    target += key;
    ovwebtools::UrlEncode(value, target);
}

void BaseServiceManager::AppendIntParam(std::string& target, const std::string& key, std::int32_t value,
                                        bool allowZero) {
    if (value > 0 || (value == 0 && allowZero)) AppendParam(target, key, std::to_string(value));
}

void BaseServiceManager::AppendUnsignedParam(std::string& target, const std::string& key, std::uint32_t value,
                                             bool allowZero) {
    if (value != 0 || allowZero) AppendParam(target, key, std::to_string(value));
}

void BaseServiceManager::AppendExtraFields(std::string& target,
                                           const std::map<std::string, std::string>* fields) {
    if (fields == nullptr) return;
    for (const auto& [name, value] : *fields) {
        AppendParam(target, "&", name);
        AppendParam(target, "=", value);
    }
}

int BaseServiceManager::ParseMessages(const char* text, std::size_t length,
                                      std::vector<BaseJSONServiceResponse>& out, std::int32_t responseType) {
    Json::Value root;
    if (!ReadJsonAnswer(text, length, JsonStrictness::kStrict, root) ||
        !(root.isArray() || root.isObject())) {
        return -12;
    }
    if (root.isArray()) {
        for (const Json::Value& item : root) out.emplace_back(item, responseType);
    } else {
        out.emplace_back(root, responseType);
    }
    return 0;
}

std::string BaseServiceManager::CredentialsToString(int credentialType) {
    if (credentialType < 0 || credentialType >= static_cast<int>(std::size(kCredentialNames))) return {};
    return kCredentialNames[credentialType];
}

bool BaseServiceManager::IsUrlAllowed(const std::string& url) {
    return ovwebtools::IsAllowedServiceUrl(url);
}

std::string BaseServiceManager::UrlForLog(const ServiceRequest& request) {
    return request.logUrl.empty() ? UrlForLog(request.url) : request.logUrl;
}

std::string BaseServiceManager::UrlForLog(const std::string& url) {
    return url.substr(0, url.find('?'));
}

}  // namespace zephra
