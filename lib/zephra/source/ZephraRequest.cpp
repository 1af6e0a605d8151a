#include "lib/zephra/source/ZephraRequest.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/PlinketBaseMessage.h"
#include "webtools/Mutex.h"

namespace zephra {

// The record and the cells every copy of a request shares, in one block.
struct ZephraRequestData {
    ovwebtools::Mutex lock;  // guards the reference count
    std::int32_t references = 1;
    // Read by the worker pool's thread while the caller may set them.
    std::atomic<bool> cancelled{false};
    std::atomic<std::int32_t> priority{50};
    std::int64_t id = 0;
    bool valid = true;
    std::int32_t responseState = ZephraRequest::kNoResponse;

    Json::Value parameters;
    std::map<std::string, std::string> additionalParameters;
    std::int32_t responseCode = ZephraRequest::kNotRun;
    std::string accessToken;
    std::unique_ptr<PlinketBaseMessage> message;
    std::int32_t operationCode = 0;
    bool asynchronous = false;
    void* callerData = nullptr;
    // From the C allocator, as the services hand their bodies over.
    char* responseBytes = nullptr;
    std::int32_t responseLength = 0;
    std::int32_t integerResponse = 0;
    std::string textResponse;
    std::vector<BaseJSONServiceResponse> responseList;

    ~ZephraRequestData() { std::free(responseBytes); }
};

namespace {

ovwebtools::Mutex& IdLock() {
    static ovwebtools::Mutex lock;
    return lock;
}
std::int64_t g_lastRequestId = 0;

std::int64_t NextRequestId() {
    IdLock().Lock();
    const std::int64_t id = ++g_lastRequestId;
    IdLock().Unlock();
    return id;
}

}  // namespace

ZephraRequest::ZephraRequest() : m_data(new ZephraRequestData) {
    m_data->id = NextRequestId();
}

ZephraRequest::ZephraRequest(const ZephraRequest& other)
    : m_data(other.m_data),
      m_requestCallback(other.m_requestCallback),
      m_operationCallback(other.m_operationCallback),
      m_listDestination(other.m_listDestination) {
    m_data->lock.Lock();
    ++m_data->references;
    m_data->lock.Unlock();
}

ZephraRequest& ZephraRequest::operator=(const ZephraRequest& other) {
    if (this == &other) {
        return *this;
    }
    // Taking the new reference first keeps a shared record alive when both
    // handles are its last two.
    other.m_data->lock.Lock();
    ++other.m_data->references;
    other.m_data->lock.Unlock();
    Release();
    m_data = other.m_data;
    m_requestCallback = other.m_requestCallback;
    m_operationCallback = other.m_operationCallback;
    m_listDestination = other.m_listDestination;
    return *this;
}

ZephraRequest::~ZephraRequest() {
    Release();
}

void ZephraRequest::Release() {
    m_data->lock.Lock();
    const bool last = m_data->references > 0 && --m_data->references == 0;
    m_data->lock.Unlock();
    if (last) {
        delete m_data;
    }
    m_data = nullptr;
}

Json::Value& ZephraRequest::operator[](const std::string& name) {
    return m_data->parameters[name];
}

Json::Value ZephraRequest::GetParameter(const char* name) {
    return m_data->parameters[name];
}

int ZephraRequest::ValidateMandatoryParam(const std::string& name, int jsonType) {
    const Json::Value& value = (*this)[name];
    if (!value.isNull() && value.type() == jsonType) {
        return 0;
    }
    m_data->valid = false;
    m_data->responseCode = kInvalidParameter;
    return kInvalidParameter;
}

int ZephraRequest::ValidateOptionalParam(const std::string& name, int jsonType) {
    if ((*this)[name].isNull()) {
        return 0;
    }
    return ValidateMandatoryParam(name, jsonType);
}

bool ZephraRequest::IsValid() const {
    return m_data->valid;
}

void ZephraRequest::SetAdditionalParameters(const std::map<std::string, std::string>& fields) {
    m_data->additionalParameters = fields;
}

void ZephraRequest::GetAdditionalParameters(std::map<std::string, std::string>& fields) const {
    fields = m_data->additionalParameters;
}

void ZephraRequest::SetMessage(const PlinketBaseMessage& message) {
    m_data->message = std::make_unique<PlinketBaseMessage>(message);
}

PlinketBaseMessage* ZephraRequest::GetMessage() const {
    return m_data->message.get();
}

std::string ZephraRequest::GetAccessToken() const {
    return m_data->accessToken;
}

void ZephraRequest::SetAccessToken(const std::string& token) {
    m_data->accessToken = token;
}

void ZephraRequest::SetRunAsynchronous(RequestCallback callback, void* callerData) {
    m_data->asynchronous = true;
    m_requestCallback = std::move(callback);
    m_data->callerData = callerData;
}

void ZephraRequest::SetRunAsynchronous(OperationCallback callback, void* callerData) {
    m_data->asynchronous = true;
    m_operationCallback = callback;
    m_data->callerData = callerData;
}

void ZephraRequest::SetRunAsynchronous(std::nullptr_t, void* callerData) {
    m_data->asynchronous = true;
    m_requestCallback = nullptr;
    m_operationCallback = nullptr;
    m_data->callerData = callerData;
}

void ZephraRequest::SetAsynchronous(bool asynchronous) {
    m_data->asynchronous = asynchronous;
}

bool ZephraRequest::IsAsynchronous() const {
    return m_data->asynchronous;
}

void* ZephraRequest::GetCallerData() const {
    return m_data->callerData;
}

void ZephraRequest::SetOperationCode(std::int32_t operationCode) {
    m_data->operationCode = operationCode;
}

std::int32_t ZephraRequest::GetOperationCode() const {
    return m_data->operationCode;
}

std::int64_t ZephraRequest::GetRequestId() const {
    return m_data->id;
}

std::string ZephraRequest::GetRequestIdString() const {
    char text[64];
    std::snprintf(text, sizeof text, "%lld_%p", static_cast<long long>(m_data->id),
                  static_cast<const void*>(&m_data->id));
    return text;
}

std::int32_t ZephraRequest::GetPriority() const {
    return m_data->priority;
}

void ZephraRequest::SetPriority(std::int32_t priority) {
    m_data->priority = priority;
}

bool ZephraRequest::IsCancelled() const {
    return m_data->cancelled;
}

void ZephraRequest::Cancel() {
    m_data->cancelled = true;
}

int ZephraRequest::TriggerCallback() {
    if (m_operationCallback != nullptr) {
        m_operationCallback(m_data->operationCode, std::string(), m_data->responseCode, m_data->callerData);
        return 0;
    }
    if (m_data->cancelled.exchange(false)) {
        m_data->responseCode = kCancelled;
    }
    if (!m_requestCallback) {
        return kNoCallback;
    }
    // The callback may keep its copy beyond every other handle.
    m_requestCallback(ZephraRequest(*this));
    return 0;
}

void ZephraRequest::SetResponseCode(std::int32_t code) {
    m_data->responseCode = code;
}

std::int32_t ZephraRequest::GetResponseCode() const {
    return m_data->responseCode;
}

void ZephraRequest::SetResponse(const void* bytes, const std::int32_t& length) {
    const std::int32_t kept = bytes != nullptr && length > 0 ? length : 0;
    char* copy = nullptr;
    if (kept > 0) {
        copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(kept)));
        if (copy == nullptr) {
            return;  // no memory: the earlier response stays
        }
        std::memcpy(copy, bytes, static_cast<std::size_t>(kept));
    }
    std::free(m_data->responseBytes);
    m_data->responseBytes = copy;
    m_data->responseLength = kept;
    m_data->responseState = kResponseBytes;
}

void ZephraRequest::SetResponse(const std::string& text) {
    m_data->textResponse = text;
    m_data->responseState = kResponseText;
}

void ZephraRequest::SetResponse(const std::vector<BaseJSONServiceResponse>& list) {
    if (m_listDestination != nullptr) {
        *m_listDestination = list;
    }
    m_data->responseList = list;
    m_data->responseState = kResponseList;
}

void ZephraRequest::SetResponse(std::int32_t value) {
    m_data->integerResponse = value;
    m_data->responseState = kResponseInteger;
}

void ZephraRequest::SetResponseListDestination(std::vector<BaseJSONServiceResponse>* destination) {
    m_listDestination = destination;
}

std::int32_t ZephraRequest::GetResponseState() const {
    return m_data->responseState;
}

int ZephraRequest::GetResponseText(std::string& text) const {
    if (m_data->responseState == kResponseText) {
        text = m_data->textResponse;
        return 0;
    }
    if (m_data->responseState == kResponseBytes) {
        text.assign(m_data->responseBytes != nullptr ? m_data->responseBytes : "",
                    static_cast<std::size_t>(m_data->responseLength));
        return 0;
    }
    return kNoSuchResponse;
}

int ZephraRequest::GetResponseBytes(const char*& bytes, std::int32_t& length) const {
    if (m_data->responseState != kResponseBytes) {
        return kNoSuchResponse;
    }
    bytes = m_data->responseBytes;
    length = m_data->responseLength;
    return 0;
}

int ZephraRequest::GetResponseList(std::vector<BaseJSONServiceResponse>& list) const {
    if (m_data->responseState != kResponseList) {
        return kNoSuchResponse;
    }
    list = m_data->responseList;
    return 0;
}

std::int32_t ZephraRequest::GetIntegerResponse() const {
    return m_data->integerResponse;
}

void ZephraRequest::ResetRequestIdsForTests() {
    IdLock().Lock();
    g_lastRequestId = 0;
    IdLock().Unlock();
}

}  // namespace zephra
