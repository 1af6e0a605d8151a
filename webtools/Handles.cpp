// The handles over the shared cores: requests, connections, responses.

#include <cstring>

#include "webtools/ErrorCodes.h"
#include "webtools/OvWebTools.h"
#include "webtools/ResponseHead.h"
#include "webtools/UrlConnection.h"
#include "webtools/UrlRequest.h"
#include "webtools/UrlResponse.h"
#include "webtools/WebToolsCore.h"

namespace ovwebtools {

// ---- requests ----

std::uint32_t UrlRequest::Release() {
    if (!m_core) return kErrorInvalidHandle;
    m_core.reset();
    return kOk;
}

std::uint32_t UrlRequest::SetUrl(const char* url, int port) {
    if (!m_core) return kErrorInvalidHandle;
    if (url == nullptr) return kErrorBadArgument;
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (m_core->sent) return kErrorTooLate;
    m_core->url = url;
    m_core->port = port;
    return kOk;
}

std::uint32_t UrlRequest::SetUrl(const std::string& host, const std::string& path, int port) {
    return SetUrlFromParts(kHttps, host.c_str(), path.c_str(), port);
}

std::uint32_t UrlRequest::SetUrlFromParts(int scheme, const char* host, const char* path, int port) {
    if (!m_core) return kErrorInvalidHandle;
    if ((scheme != kHttp && scheme != kHttps) || host == nullptr || *host == '\0') return kErrorBadArgument;
    std::string url = scheme == kHttps ? "https://" : "http://";
    url += host;
    if (path != nullptr) {
        // One "/" between host and path, also when the path brings its own.
        if (*path != '/') url += '/';
        url += path;
    }
    return SetUrl(url.c_str(), port);
}

std::uint32_t UrlRequest::SetMethod(int method) {
    if (!m_core) return kErrorInvalidHandle;
    if (method < kGet || method > kDelete) return kErrorBadArgument;
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (m_core->sent) return kErrorTooLate;
    m_core->method = method;
    return kOk;
}

std::uint32_t UrlRequest::SetData(const std::string& data) {
    if (!m_core) return kErrorInvalidHandle;
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (m_core->sent) return kErrorTooLate;
    m_core->data = data;
    return kOk;
}

std::uint32_t UrlRequest::AddData(const char* name, const char* value) {
    if (!m_core) return kErrorInvalidHandle;
    if (name == nullptr || value == nullptr) return kErrorBadArgument;
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (m_core->sent) return kErrorTooLate;
    if (!m_core->data.empty()) m_core->data += '&';
    m_core->data.append(name).append("=").append(value);
    return kOk;
}

std::uint32_t UrlRequest::AddHeader(const char* name, const char* value) {
    if (!m_core) return kErrorInvalidHandle;
    if (name == nullptr || value == nullptr || *name == '\0') return kErrorBadArgument;
    // A line end in a header would start another header or the body.
    if (std::strpbrk(name, "\r\n:") != nullptr || std::strpbrk(value, "\r\n") != nullptr)
        return kErrorBadArgument;
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (m_core->sent) return kErrorTooLate;
    for (auto& header : m_core->headers) {
        if (SameHeaderName(header.first, name)) {
            header.second = value;
            return kOk;
        }
    }
    m_core->headers.emplace_back(name, value);
    return kOk;
}

// ---- connections ----

UrlConnection::CreationSettings::CreationSettings()
    : taskGroup(kDefaultTaskGroup),
      priority(kPriorityNormal),
      connectTimeoutMs(30000),
      noProgressTimeoutMs(60000),
      transferTimeoutMs(0),
      queueTimeoutMs(1000),
      acceptEncoding("gzip, deflate"),
      followRedirects(false),
      bodyLimit(64u << 20) {}

std::uint32_t UrlConnection::Release() {
    if (!m_core) return kErrorInvalidHandle;
    m_core.reset();
    return kOk;
}

int UrlConnection::GetState() const {
    if (!m_core) return kStateNone;
    std::shared_ptr<InstanceCore> instance = m_core->instance.lock();
    if (!instance) return m_core->state;  // no thread changes it any more
    std::lock_guard<std::mutex> lock(instance->mutex);
    return m_core->state;
}

bool UrlConnection::IsRunning() const {
    const int state = GetState();
    return state == kStateAttached || state == kStateRunning;
}

bool UrlConnection::IsError() const {
    const int state = GetState();
    return state == kStateError || state == kStateNone;
}

std::uint32_t UrlConnection::GetLastError() const {
    if (!m_core) return kErrorInvalidHandle;
    std::shared_ptr<InstanceCore> instance = m_core->instance.lock();
    if (!instance) return m_core->lastError;
    std::lock_guard<std::mutex> lock(instance->mutex);
    return m_core->lastError;
}

std::uint32_t UrlConnection::StartRequest(const UrlRequest& request) {
    if (!m_core) return kErrorInvalidHandle;
    if (!request.m_core) return kErrorBadArgument;
    std::shared_ptr<InstanceCore> instance = m_core->instance.lock();
    if (!instance) return kErrorInvalidHandle;
    {
        std::lock_guard<std::mutex> requestLock(request.m_core->mutex);
        if (request.m_core->url.empty()) return kErrorBadArgument;
    }
    std::lock_guard<std::mutex> lock(instance->mutex);
    if (instance->stopping) return kErrorInvalidHandle;
    if (m_core->state == kStateAttached || m_core->state == kStateRunning || m_core->taken ||
        m_core->finished)
        return kErrorWrongState;
    {
        std::lock_guard<std::mutex> requestLock(request.m_core->mutex);
        request.m_core->sent = true;
    }
    m_core->request = request.m_core;
    m_core->cancel = false;
    const std::uint32_t queued = instance->Enqueue(m_core);
    if (queued != kOk) {
        m_core->request.reset();
        return queued;
    }
    m_core->inFlight = InFlightTicket(instance->settings.inFlight);
    m_core->state = kStateAttached;
    m_core->lastError = kOk;
    m_core->hasResponse = false;
    m_core->response = TransferResult();
    m_core->brokenStatus = 0;
    m_core->brokenBodyBytes = 0;
    return kOk;
}

std::uint32_t UrlConnection::CancelRequest() {
    if (!m_core) return kErrorInvalidHandle;
    std::shared_ptr<InstanceCore> instance = m_core->instance.lock();
    if (!instance) return kErrorInvalidHandle;
    std::lock_guard<std::mutex> lock(instance->mutex);
    if (m_core->queued) {
        for (auto& entry : instance->groups) {
            auto& queue = entry.second->queue;
            for (auto it = queue.begin(); it != queue.end(); ++it) {
                if (it->get() == m_core.get()) {
                    queue.erase(it);
                    break;
                }
            }
        }
        m_core->queued = false;
        instance->EndInError(*m_core, kErrorCancelled);
        return kOk;
    }
    if (m_core->taken || m_core->finished) {
        // Published as cancelled by the pump.
        m_core->cancel = true;
        if (m_core->taken) WakeTransfer(*m_core);
        return kOk;
    }
    return kErrorWrongState;
}

void UrlConnection::GetBrokenAnswer(int& status, std::size_t& bodyBytes) const {
    status = 0;
    bodyBytes = 0;
    if (!m_core) return;
    std::shared_ptr<InstanceCore> instance = m_core->instance.lock();
    std::unique_lock<std::mutex> lock;
    if (instance) lock = std::unique_lock<std::mutex>(instance->mutex);
    status = m_core->brokenStatus;
    bodyBytes = m_core->brokenBodyBytes;
}

UrlResponse UrlConnection::GetUrlResponse() const {
    return UrlResponse(m_core);
}

// ---- responses ----

namespace {

// Runs `read` on the published answer under the instance lock; false when there is none.
template <class Read>
bool WithAnswer(const std::shared_ptr<ConnectionCore>& core, Read read) {
    if (!core) return false;
    std::shared_ptr<InstanceCore> instance = core->instance.lock();
    std::unique_lock<std::mutex> lock;
    if (instance) lock = std::unique_lock<std::mutex>(instance->mutex);
    if (!core->hasResponse) return false;
    read(core->response);
    return true;
}

}  // namespace

int UrlResponse::GetResponseCode() const {
    int status = 0;
    WithAnswer(m_core, [&status](const TransferResult& answer) { status = answer.head.status; });
    return status;
}

bool UrlResponse::IsHTTPError() const {
    return GetResponseCode() >= 400;
}

std::uint32_t UrlResponse::GetData(const char*& data, std::size_t& size) const {
    data = nullptr;
    size = 0;
    if (!m_core) return kErrorInvalidHandle;
    const bool answered = WithAnswer(m_core, [&](const TransferResult& answer) {
        data = answer.body.data();
        size = answer.body.size();
    });
    if (!answered) return kErrorWrongState;
    if (size == 0) {
        data = nullptr;
        return kErrorNoMemory;
    }
    return kOk;
}

std::uint32_t UrlResponse::GetDataAsString(std::string& text) const {
    const char* data = nullptr;
    std::size_t size = 0;
    const std::uint32_t code = GetData(data, size);
    if (code == kOk) text.append(data, size);
    return code;
}

std::vector<std::pair<std::string, std::string>> UrlResponse::GetHeaders() const {
    std::vector<std::pair<std::string, std::string>> headers;
    WithAnswer(m_core, [&](const TransferResult& answer) { headers = answer.head.headers; });
    return headers;
}

bool UrlResponse::GetHeader(const std::string& name, std::string& value) const {
    value.clear();
    bool found = false;
    WithAnswer(m_core, [&](const TransferResult& answer) { found = FindHeader(answer.head, name, value); });
    return found;
}

}  // namespace ovwebtools
